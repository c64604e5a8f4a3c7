#include "Models/AppError.h"

namespace doziv {
namespace {

template <typename... Cases>
struct Visitor : Cases... {
    using Cases::operator()...;
};
template <typename... Cases>
Visitor(Cases...) -> Visitor<Cases...>;

}  // namespace

std::string UploadErrorType::message() const {
    if (!detail.empty()) return detail;
    switch (kind) {
        case UploadErrorKind::network:
            return "Your recording is safe \u2014 we'll retry as soon as you're back online.";
        case UploadErrorKind::serverError:
            return "Your video is safe on this computer \u2014 click Retry when you're ready.";
        case UploadErrorKind::fileError:
            return "The recording may have been moved or deleted.";
    }
    return detail;
}

std::string AppError::title() const {
    return std::visit(Visitor{[](const UploadErrorType& e) -> std::string {
                                  switch (e.kind) {
                                      case UploadErrorKind::network:
                                          return "Connection lost";
                                      case UploadErrorKind::serverError:
                                          return "Upload didn't finish";
                                      case UploadErrorKind::fileError:
                                          return "We couldn't read that file";
                                  }
                                  return {};
                              },
                              [](const RecordingErrorType& e) -> std::string {
                                  switch (e.kind) {
                                      case RecordingErrorKind::permissionDenied:
                                          return "Permission Required";
                                      case RecordingErrorKind::deviceError:
                                          return "Device Error";
                                      case RecordingErrorKind::encodingError:
                                          return "Recording Error";
                                  }
                                  return {};
                              },
                              [](AuthErrorType e) -> std::string {
                                  return e == AuthErrorType::sessionExpired ? "You've been signed out"
                                                                            : "We couldn't reach Doziv";
                              }},
                      payload_);
}

std::string AppError::message() const {
    return std::visit(Visitor{[](const UploadErrorType& e) { return e.message(); },
                              [](const RecordingErrorType& e) -> std::string {
                                  if (e.kind == RecordingErrorKind::permissionDenied) {
                                      return "Please enable " + e.detail + " access in your system settings.";
                                  }
                                  return e.detail;
                              },
                              [](AuthErrorType e) -> std::string {
                                  return e == AuthErrorType::sessionExpired
                                             ? "Sign in again and we'll pick up right where you left off."
                                             : "Check your connection and try again.";
                              }},
                      payload_);
}

std::string AppError::icon() const {
    return std::visit(
        Visitor{[](const UploadErrorType&) -> std::string { return "icloud.slash"; },
                [](const RecordingErrorType&) -> std::string { return "exclamationmark.triangle"; },
                [](AuthErrorType) -> std::string { return "person.crop.circle.badge.exclamationmark"; }},
        payload_);
}

ToastType AppError::severity() const {
    return std::visit(Visitor{[](const UploadErrorType& e) {
                                  return e.kind == UploadErrorKind::fileError ? ToastType::error
                                                                              : ToastType::warning;
                              },
                              [](const RecordingErrorType&) { return ToastType::error; },
                              [](AuthErrorType) { return ToastType::warning; }},
                      payload_);
}

std::optional<ToastAction> AppError::action() const {
    return std::visit(
        Visitor{[](const UploadErrorType& e) -> std::optional<ToastAction> {
                    if (e.kind == UploadErrorKind::fileError) return std::nullopt;
                    return ToastAction::retry();
                },
                [](const RecordingErrorType&) -> std::optional<ToastAction> { return std::nullopt; },
                [](AuthErrorType e) -> std::optional<ToastAction> {
                    if (e == AuthErrorType::sessionExpired) return ToastAction::signIn();
                    return std::nullopt;
                }},
        payload_);
}

std::string AppError::errorDescription() const {
    return title() + ": " + message();
}

ToastMessage AppError::toToastMessage(std::optional<double> duration) const {
    const auto theAction = action();
    const auto text = message();
    double shown = 0;
    if (duration) {
        shown = *duration;
    } else if (theAction) {
        shown = ToastMessage::persistent;
    } else {
        shown = ToastMessage::readingDuration(title(), text, severity());
    }
    return ToastMessage(title(), text, icon(), severity(), theAction, std::nullopt, shown);
}

}  // namespace doziv
