#pragma once
#include "Models/ToastMessage.h"

#include <optional>
#include <string>
#include <variant>

namespace doziv {

enum class UploadErrorKind { network, serverError, fileError };
enum class RecordingErrorKind { permissionDenied, deviceError, encodingError };
enum class AuthErrorType { sessionExpired, networkError };

struct UploadErrorType {
    UploadErrorKind kind;
    std::string detail;  // replaces the default message when not empty
    std::string message() const;
};

struct RecordingErrorType {
    RecordingErrorKind kind;
    std::string detail;  // the permission's name, or the message itself
};

// A failure of one of the three application-wide families, with its own texts, icon, severity and
// button, and its toast.
class AppError {
public:
    using Payload = std::variant<UploadErrorType, RecordingErrorType, AuthErrorType>;
    explicit AppError(Payload payload) : payload_(std::move(payload)) {}

    static AppError upload(UploadErrorKind kind, std::string detail = {}) {
        return AppError(UploadErrorType{kind, std::move(detail)});
    }
    static AppError recording(RecordingErrorKind kind, std::string detail) {
        return AppError(RecordingErrorType{kind, std::move(detail)});
    }
    static AppError auth(AuthErrorType type) { return AppError(type); }

    const Payload& payload() const { return payload_; }
    std::string title() const;
    std::string message() const;
    std::string icon() const;
    ToastType severity() const;
    std::optional<ToastAction> action() const;
    std::string errorDescription() const;  // "title: message"

    // With no duration: persistent when the error has an action, else the reading time.
    ToastMessage toToastMessage(std::optional<double> duration = std::nullopt) const;

private:
    Payload payload_;
};

}  // namespace doziv
