#include "Models/ToastMessage.h"

#include <QString>

#include <algorithm>

namespace doziv {

ToastMessage::ToastMessage(std::string title, std::optional<std::string> message, std::string icon,
                           ToastType type, std::optional<ToastAction> action,
                           std::optional<ToastAction> secondaryAction, double duration)
    : id_(QUuid::createUuid()),
      title_(std::move(title)),
      message_(std::move(message)),
      icon_(std::move(icon)),
      type_(type),
      action_(std::move(action)),
      secondaryAction_(std::move(secondaryAction)),
      duration_(duration) {}

double ToastMessage::readingDuration(std::string_view title, const std::optional<std::string>& message,
                                     ToastType type) {
    const auto joined = std::string(title) + " " + message.value_or("");
    // Unicode white space of every kind separates words; punctuation does not.
    const auto text = QString::fromStdString(joined);
    int words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return std::max(baseDuration(type), words * 0.35);
}

}  // namespace doziv
