#pragma once
#include <QAction>

#include <functional>

namespace doziv {

// A menu entry with a check mark that runs an action when chosen. Choosing it never flips the mark by
// itself: the owner decides the new state and passes it in again.
class MenuCheckItem : public QAction {
    Q_OBJECT
public:
    MenuCheckItem(const QString& text, bool isChecked, std::function<void()> action,
                  QObject* parent = nullptr);

    void setIsChecked(bool isChecked);
    bool isChecked() const { return isChecked_; }

private:
    bool isChecked_;
    std::function<void()> action_;
};

}  // namespace doziv
