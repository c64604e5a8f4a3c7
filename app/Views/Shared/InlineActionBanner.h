#pragma once
#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

namespace doziv {

// A tinted card inside a panel or list: an icon, a bold title, an optional line under it and up to
// two buttons.
class InlineActionBanner : public QFrame {
    Q_OBJECT
public:
    enum class Tone { info, warning, success };

    struct Action {
        QString title;
        std::optional<QString> help;  // the title serves as tooltip without it
        QString accessibilityIdentifier;
        std::function<void()> handler;
    };

    struct Content {
        QString systemImage;  // icon name of the freedesktop theme
        QString title;
        std::optional<QString> message;
        Tone tone = Tone::info;
        std::optional<Action> primary;
        std::optional<Action> secondary;
        bool compact = false;
        std::optional<QString> shownSurface;  // set when the banner is a sign-in prompt
        std::optional<QString> help;          // tooltip of the whole card
    };

    explicit InlineActionBanner(Content content, QWidget* parent = nullptr);

    static QColor tint(Tone tone, bool dark);
    static double fillOpacity(bool dark) { return dark ? 0.14 : 0.10; }
    static QString accessibilityLabel(const QString& title, const std::optional<QString>& message);

    bool hasButtonRow() const { return buttonRow_ != nullptr; }
    QAbstractButton* primaryButton() const { return primaryButton_; }
    QAbstractButton* secondaryButton() const { return secondaryButton_; }

signals:
    // Each time a sign-in banner appears, with its surface, for the usage report.
    void signInPromptShown(const QString& surface);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QAbstractButton* makeButton(const Action& action, bool primary);
    void applyColours();

    Content content_;
    QLabel* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* buttonRow_ = nullptr;
    QAbstractButton* primaryButton_ = nullptr;
    QAbstractButton* secondaryButton_ = nullptr;
};

}  // namespace doziv
