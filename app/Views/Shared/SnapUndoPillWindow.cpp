#include "Views/Shared/SnapUndoPillWindow.h"

#include "Views/Shared/ThemePalette.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVariantAnimation>

namespace doziv {
namespace {

// The pulsing dot: 10 points, scaled 0.6 to 1 and faded 0.5 to 1 with the pulse.
class PulseDot : public QWidget {
public:
    PulseDot(const SnapUndoPillWindow* pill, QWidget* parent) : QWidget(parent), pill_(pill) {
        setFixedSize(12, 12);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double t = pill_->pulse();
        const double diameter = 10 * (0.6 + 0.4 * t);
        p.setOpacity(0.5 + 0.5 * t);
        p.setPen(Qt::NoPen);
        p.setBrush(ThemePalette::systemRed(ThemePalette::isDark(palette())));
        p.drawEllipse(QRectF(rect()).center(), diameter / 2, diameter / 2);
    }

private:
    const SnapUndoPillWindow* pill_;
};

}  // namespace

SnapUndoPillWindow::SnapUndoPillWindow(std::function<void()> onDiscard)
    // Unmanaged by the window manager: on every workspace, above full-screen windows, never focused.
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint),
      onDiscard_(std::move(onDiscard)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(width, height);
    setFocusPolicy(Qt::NoFocus);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 9, 14, 9);
    row->setSpacing(12);
    dot_ = new PulseDot(this, this);
    row->addWidget(dot_);
    auto* label = new QLabel(QStringLiteral("Recording"), this);
    QFont f = font();
    f.setPointSizeF(13);
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    row->addWidget(label);
    row->addStretch(1);

    discard_ =
        new QPushButton(QIcon::fromTheme(QStringLiteral("user-trash")), QStringLiteral("Discard"), this);
    discard_->setFocusPolicy(Qt::NoFocus);
    discard_->setCursor(Qt::PointingHandCursor);
    QFont bf = font();
    bf.setPointSizeF(12);
    bf.setWeight(QFont::DemiBold);
    discard_->setFont(bf);
    discard_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none;"
                                           " border-radius: 13px; padding: 6px 12px; }")
                                .arg(ThemePalette::systemRed(false).name()));
    connect(discard_, &QPushButton::clicked, this, [this] {
        if (onDiscard_) onDiscard_();
    });
    row->addWidget(discard_);

    pulseAnimation_ = new QVariantAnimation(this);
    pulseAnimation_->setStartValue(0.0);
    pulseAnimation_->setEndValue(1.0);
    pulseAnimation_->setDuration(pulseMilliseconds);
    pulseAnimation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(pulseAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        pulse_ = v.toDouble();
        dot_->update();
    });
    // Ease in and out forever, reversing each time.
    connect(pulseAnimation_, &QVariantAnimation::finished, this, [this] {
        pulseAnimation_->setDirection(pulseAnimation_->direction() == QAbstractAnimation::Forward
                                          ? QAbstractAnimation::Backward
                                          : QAbstractAnimation::Forward);
        pulseAnimation_->start();
    });
}

QPoint SnapUndoPillWindow::placement(const QRect& available) {
    return {available.x() + available.width() - width - inset,
            available.y() + available.height() - height - inset};
}

void SnapUndoPillWindow::showAnimated() {
    setWindowOpacity(0);
    show();
    raise();
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(showMilliseconds);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    pulseAnimation_->start();
}

void SnapUndoPillWindow::dismissAnimated(std::function<void()> completion) {
    if (dismissing_) return;
    dismissing_ = true;
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(dismissMilliseconds);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, this, [this, completion = std::move(completion)] {
        pulseAnimation_->stop();
        hide();
        close();
        if (completion) completion();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void SnapUndoPillWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = ThemePalette::isDark(palette());
    const QRectF card = QRectF(rect()).adjusted(4, 2, -4, -6);
    // A soft shadow under the card, then the translucent card and its hairline.
    for (int i = 6; i >= 1; --i) {
        QPainterPath shadow;
        shadow.addRoundedRect(card.translated(0, 3).adjusted(-i * 0.5, -i * 0.5, i * 0.5, i * 0.5),
                              14 + i * 0.5, 14 + i * 0.5);
        p.fillPath(shadow, QColor(0, 0, 0, static_cast<int>(0.22 * 255 / 6)));
    }
    QPainterPath path;
    path.addRoundedRect(card, 14, 14);
    QColor material = palette().color(QPalette::Window);
    material.setAlphaF(0.92f);
    p.fillPath(path, material);
    QColor outline = ThemePalette::primaryText(dark);
    outline.setAlphaF(0.08f);
    p.setPen(QPen(outline, 1));
    p.drawPath(path);
}

}  // namespace doziv
