#pragma once
#include "Models/ToastAction.h"
#include "Models/ToastType.h"

#include <QUuid>

#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace doziv {

// One toast. Two toasts are equal exactly when their ids are: a toast rebuilt with the same texts is a
// different toast.
class ToastMessage {
public:
    static constexpr double persistent = std::numeric_limits<double>::infinity();

    ToastMessage(std::string title, std::optional<std::string> message, std::string icon, ToastType type,
                 std::optional<ToastAction> action, std::optional<ToastAction> secondaryAction,
                 double duration);

    // The standard time on screen: the type's base, or 0.35 s a word when that is longer.
    static double readingDuration(std::string_view title, const std::optional<std::string>& message,
                                  ToastType type);

    const QUuid& id() const { return id_; }
    const std::string& title() const { return title_; }
    const std::optional<std::string>& message() const { return message_; }
    const std::string& icon() const { return icon_; }
    ToastType type() const { return type_; }
    const std::optional<ToastAction>& action() const { return action_; }
    const std::optional<ToastAction>& secondaryAction() const { return secondaryAction_; }
    double duration() const { return duration_; }
    bool isPersistent() const { return duration_ == persistent; }

    bool operator==(const ToastMessage& other) const { return id_ == other.id_; }

private:
    QUuid id_;
    std::string title_;
    std::optional<std::string> message_;
    std::string icon_;
    ToastType type_;
    std::optional<ToastAction> action_;
    std::optional<ToastAction> secondaryAction_;
    double duration_;
};

}  // namespace doziv
