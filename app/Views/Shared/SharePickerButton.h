#pragma once
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QUrl>

#include <functional>
#include <optional>

namespace doziv {

// A button that opens the share menu under itself. Linux has no system-wide share sheet, so the menu
// offers what every desktop can do with a link or a file: copy it, open it, show it in the file
// manager. Its items are fixed, computed at click time, or prepared asynchronously before it opens;
// while a preparation runs, further clicks are dropped, not queued.
class SharePickerButton : public QToolButton {
    Q_OBJECT
public:
    using Items = QList<QUrl>;
    using ItemsProvider = std::function<Items()>;
    // Calls its argument once with the items, now or later, on the main thread.
    using PreparedItemsProvider = std::function<void(std::function<void(Items)>)>;

    explicit SharePickerButton(QWidget* parent = nullptr);

    void setItems(Items items) { items_ = std::move(items); }
    void setItemsProvider(ItemsProvider provider) { itemsProvider_ = std::move(provider); }
    void setPreparedItemsProvider(PreparedItemsProvider provider) {
        preparedItemsProvider_ = std::move(provider);
    }

    bool isPreparing() const { return preparing_; }
    // The menu currently open, if any (for the owner and for tests).
    QMenu* openMenu() const { return menu_; }

    // The share menu's entries for a list of items; empty for no items.
    static QMenu* makeMenu(const Items& items, QWidget* parent);

signals:
    void menuShown(QMenu* menu);

private:
    void present();
    void showMenu(const Items& items);

    Items items_;
    ItemsProvider itemsProvider_;
    PreparedItemsProvider preparedItemsProvider_;
    bool preparing_ = false;
    QPointer<QMenu> menu_;
};

}  // namespace doziv
