#include "Models/AppError.h"

#include <gtest/gtest.h>

#include <vector>

namespace doziv {
namespace {

TEST(ToastMessage, ReadingDurationIsTheBaseOrAThirdOfASecondAWord) {
    struct Case {
        const char* title;
        std::optional<std::string> message;
        ToastType type;
        double seconds;
    };
    const std::string twenty =
        "one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
        "fifteen sixteen seventeen eighteen nineteen";
    const std::vector<Case> cases = {
        {"Saved", std::nullopt, ToastType::success, 4},
        {"Heads", twenty, ToastType::warning, 7},               // 20 words
        {"Heads up", twenty, ToastType::warning, 21 * 0.35},    // 21 words
        {"two  words", std::string("\n"), ToastType::info, 4},  // 2 words
        {"", std::nullopt, ToastType::error, 10},
        {"a — b", std::nullopt, ToastType::info, 4},          // the dash alone is a word: 3
        {"x", std::string(30 - 1, 'w'), ToastType::info, 4},  // 2 words
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ToastMessage::readingDuration(c.title, c.message, c.type), c.seconds) << c.title;
    }
    std::string thirty;
    for (int i = 0; i < 29; ++i) thirty += "w\u2003";  // em spaces separate words too
    EXPECT_DOUBLE_EQ(ToastMessage::readingDuration("t", thirty, ToastType::info), 10.5);
}

TEST(AppError, EveryCaseHasItsTextsIconSeverityAndAction) {
    struct Case {
        AppError error;
        const char* title;
        const char* message;
        const char* icon;
        ToastType severity;
        std::optional<ToastAction> action;
    };
    using U = UploadErrorKind;
    using R = RecordingErrorKind;
    const std::vector<Case> cases = {
        {AppError::upload(U::network), "Connection lost",
         "Your recording is safe \u2014 we'll retry as soon as you're back online.", "icloud.slash",
         ToastType::warning, ToastAction::retry()},
        {AppError::upload(U::network, "The server went away."), "Connection lost", "The server went away.",
         "icloud.slash", ToastType::warning, ToastAction::retry()},
        {AppError::upload(U::serverError), "Upload didn't finish",
         "Your video is safe on this computer \u2014 click Retry when you're ready.", "icloud.slash",
         ToastType::warning, ToastAction::retry()},
        {AppError::upload(U::fileError), "We couldn't read that file",
         "The recording may have been moved or deleted.", "icloud.slash", ToastType::error, std::nullopt},
        {AppError::recording(R::permissionDenied, "Screen Recording"), "Permission Required",
         "Please enable Screen Recording access in your system settings.", "exclamationmark.triangle",
         ToastType::error, std::nullopt},
        {AppError::recording(R::deviceError, ""), "Device Error", "", "exclamationmark.triangle",
         ToastType::error, std::nullopt},
        {AppError::recording(R::encodingError, "The encoder stopped."), "Recording Error",
         "The encoder stopped.", "exclamationmark.triangle", ToastType::error, std::nullopt},
        {AppError::auth(AuthErrorType::sessionExpired), "You've been signed out",
         "Sign in again and we'll pick up right where you left off.",
         "person.crop.circle.badge.exclamationmark", ToastType::warning, ToastAction::signIn()},
        {AppError::auth(AuthErrorType::networkError), "We couldn't reach Doziv",
         "Check your connection and try again.", "person.crop.circle.badge.exclamationmark",
         ToastType::warning, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(c.error.title(), c.title);
        EXPECT_EQ(c.error.message(), c.message);
        EXPECT_EQ(c.error.icon(), c.icon);
        EXPECT_EQ(c.error.severity(), c.severity);
        EXPECT_EQ(c.error.action(), c.action);
        EXPECT_EQ(c.error.errorDescription(), std::string(c.title) + ": " + c.message);

        const auto toast = c.error.toToastMessage();
        EXPECT_EQ(toast.title(), c.title);
        EXPECT_EQ(toast.message(), std::string(c.message));
        EXPECT_EQ(toast.type(), c.severity);
        EXPECT_EQ(toast.action(), c.action);
        EXPECT_EQ(toast.secondaryAction(), std::nullopt);
        // With a button the toast waits for the user; without one it goes after its reading time.
        EXPECT_EQ(toast.isPersistent(), c.action.has_value());
        if (!c.action) {
            EXPECT_DOUBLE_EQ(toast.duration(), ToastMessage::readingDuration(c.title, c.message, c.severity));
        }
        EXPECT_DOUBLE_EQ(c.error.toToastMessage(3).duration(), 3);
    }
    EXPECT_DOUBLE_EQ(AppError::upload(U::fileError).toToastMessage().duration(), 10);
    EXPECT_DOUBLE_EQ(AppError::auth(AuthErrorType::networkError).toToastMessage().duration(), 7);
}

TEST(ToastMessage, IdentityAndActionEquality) {
    const auto error = AppError::auth(AuthErrorType::networkError);
    const auto first = error.toToastMessage();
    const auto second = error.toToastMessage();
    EXPECT_NE(first, second);
    const auto copy = first;
    EXPECT_EQ(copy, first);

    const auto job = QUuid::createUuid();
    EXPECT_NE(ToastAction(ToastAction::CopyAgentPromptAgain{job, "cursor"}),
              ToastAction(ToastAction::CopyAgentPromptAgain{job, "claude"}));
    EXPECT_EQ(ToastAction(ToastAction::CopyAgentPrompt{job}), ToastAction(ToastAction::CopyAgentPrompt{job}));
    EXPECT_NE(ToastAction(ToastAction::OpenSettings{"Open Settings", std::nullopt, std::nullopt}),
              ToastAction(ToastAction::OpenSettings{"Open Settings", std::string(), std::nullopt}));
    EXPECT_NE(ToastAction::retry(), ToastAction::dismiss());

    EXPECT_EQ(baseDuration(ToastType::success), 4);
    EXPECT_EQ(color(ToastType::warning).name, "dozivWarning");
    EXPECT_EQ(textColor(ToastType::warning).name, "dozivWarningText");
    EXPECT_EQ(textColor(ToastType::error).name, "dozivError");
}

}  // namespace
}  // namespace doziv
