#include "Views/Shared/SharePickerButton.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>

#include <algorithm>

namespace doziv {

SharePickerButton::SharePickerButton(QWidget* parent) : QToolButton(parent) {
    connect(this, &QToolButton::clicked, this, &SharePickerButton::present);
}

void SharePickerButton::present() {
    if (preparedItemsProvider_) {
        if (preparing_) return;
        preparing_ = true;
        QPointer<SharePickerButton> self(this);
        preparedItemsProvider_([self](Items items) {
            if (!self) return;
            self->preparing_ = false;
            // The window may have closed while the items were prepared.
            if (!self->isVisible() || !self->window()->isVisible()) return;
            self->showMenu(items);
        });
        return;
    }
    showMenu(itemsProvider_ ? itemsProvider_() : items_);
}

void SharePickerButton::showMenu(const Items& items) {
    if (items.isEmpty()) return;
    if (menu_) menu_->deleteLater();
    menu_ = makeMenu(items, this);
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    menu_->popup(mapToGlobal(QPoint(0, height())));
    emit menuShown(menu_);
}

QMenu* SharePickerButton::makeMenu(const Items& items, QWidget* parent) {
    auto* menu = new QMenu(parent);
    if (items.isEmpty()) return menu;
    const bool files = std::all_of(items.begin(), items.end(), [](const QUrl& u) { return u.isLocalFile(); });
    QAction* copy = menu->addAction(files ? QObject::tr("Copy") : QObject::tr("Copy Link"));
    QObject::connect(copy, &QAction::triggered, menu, [items] {
        auto* data = new QMimeData;
        data->setUrls(items);
        QStringList lines;
        for (const auto& u : items) lines << (u.isLocalFile() ? u.toLocalFile() : u.toString());
        data->setText(lines.join(QLatin1Char('\n')));
        QApplication::clipboard()->setMimeData(data);
    });
    // Only web links and local files are opened: another scheme could start any program that claims it.
    const QUrl item = items.front();
    const bool openable =
        files || item.scheme() == QLatin1String("https") || item.scheme() == QLatin1String("http");
    if (items.size() == 1 && openable) {
        QAction* open = menu->addAction(files ? QObject::tr("Open") : QObject::tr("Open in Browser"));
        QObject::connect(open, &QAction::triggered, menu, [item] { QDesktopServices::openUrl(item); });
        if (files) {
            QAction* reveal = menu->addAction(QObject::tr("Show in Files"));
            QObject::connect(reveal, &QAction::triggered, menu, [item] {
                QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(item.toLocalFile()).absolutePath()));
            });
        }
    }
    return menu;
}

}  // namespace doziv
