#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>

class QPushButton;
class QVariantAnimation;

namespace doziv {

// The small floating pill a one-click recording shows for a moment: a pulsing red dot, "Recording" and
// a Discard button. It never takes focus from the recorded application and shows on every workspace.
class SnapUndoPillWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 260;
    static constexpr int height = 56;
    static constexpr int inset = 24;  // from the right and bottom of the work area
    static constexpr int showMilliseconds = 180;
    static constexpr int dismissMilliseconds = 220;
    static constexpr int pulseMilliseconds = 800;

    explicit SnapUndoPillWindow(std::function<void()> onDiscard);

    // Where the pill sits on a screen whose work area (the part no panel covers) is `availableGeometry`.
    static QPoint placement(const QRect& availableGeometry);

    void showAnimated();
    // Fades out, then hides and closes the pill, then runs `completion` when one is given.
    void dismissAnimated(std::function<void()> completion = {});

    QPushButton* discardButton() const { return discard_; }
    double pulse() const { return pulse_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> onDiscard_;
    QPushButton* discard_ = nullptr;
    QWidget* dot_ = nullptr;
    QVariantAnimation* pulseAnimation_ = nullptr;
    double pulse_ = 0;  // 0: small and faint, 1: full size and opaque
    bool dismissing_ = false;
};

}  // namespace doziv
