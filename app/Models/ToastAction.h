#pragma once
#include <QUuid>

#include <optional>
#include <string>
#include <variant>

namespace doziv {

// What a toast's button asks the presenter for. Equal when the case and every value are equal (an
// absent optional text equals only an absent one).
class ToastAction {
public:
    struct OpenRecordings {
        std::string focusing;  // file path of the recording
        bool operator==(const OpenRecordings&) const = default;
    };
    struct OpenSettings {
        std::string title;
        std::optional<std::string> settingsSection;
        std::optional<std::string> systemURL;
        bool operator==(const OpenSettings&) const = default;
    };
    struct OpenAgentPrompt {
        QUuid jobID;
        bool operator==(const OpenAgentPrompt&) const = default;
    };
    struct CopyAgentPromptAgain {
        QUuid jobID;
        std::string target;
        bool operator==(const CopyAgentPromptAgain&) const = default;
    };
    struct CopyAgentScreenshots {
        QUuid jobID;
        bool operator==(const CopyAgentScreenshots&) const = default;
    };
    struct CopyAgentPromptLink {
        QUuid jobID;
        bool operator==(const CopyAgentPromptLink&) const = default;
    };
    struct CopyAgentPrompt {
        QUuid jobID;
        bool operator==(const CopyAgentPrompt&) const = default;
    };
    enum class Simple { retry, signIn, dismiss, openQuickRecordForAgent, tryRecordForAgent };

    using Value = std::variant<OpenRecordings, OpenSettings, OpenAgentPrompt, CopyAgentPromptAgain,
                               CopyAgentScreenshots, CopyAgentPromptLink, CopyAgentPrompt, Simple>;

    template <typename Case>
    ToastAction(Case value) : value_(std::move(value)) {}  // NOLINT: every case converts

    static ToastAction retry() { return Simple::retry; }
    static ToastAction signIn() { return Simple::signIn; }
    static ToastAction dismiss() { return Simple::dismiss; }
    static ToastAction openQuickRecordForAgent() { return Simple::openQuickRecordForAgent; }
    static ToastAction tryRecordForAgent() { return Simple::tryRecordForAgent; }

    const Value& value() const { return value_; }
    bool operator==(const ToastAction&) const = default;

private:
    Value value_;
};

}  // namespace doziv
