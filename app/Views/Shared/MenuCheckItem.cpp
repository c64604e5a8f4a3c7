#include "Views/Shared/MenuCheckItem.h"

namespace doziv {

MenuCheckItem::MenuCheckItem(const QString& text, bool isChecked, std::function<void()> action,
                             QObject* parent)
    : QAction(text, parent), isChecked_(isChecked), action_(std::move(action)) {
    setCheckable(true);
    setChecked(isChecked_);
    connect(this, &QAction::triggered, this, [this] {
        // The platform has already toggled the mark; put back what the owner said until it says otherwise.
        setChecked(isChecked_);
        if (action_) action_();
    });
}

void MenuCheckItem::setIsChecked(bool isChecked) {
    isChecked_ = isChecked;
    setChecked(isChecked);
}

}  // namespace doziv
