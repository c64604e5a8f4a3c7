#include "Views/Shared/InlineActionBanner.h"

#include "Views/Shared/ThemePalette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace doziv {

InlineActionBanner::InlineActionBanner(Content content, QWidget* parent)
    : QFrame(parent), content_(std::move(content)) {
    const bool compact = content_.compact;
    auto* column = new QVBoxLayout(this);
    column->setSpacing(6);
    const int padding = compact ? 8 : 10;
    column->setContentsMargins(padding, padding, padding, padding);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    icon_ = new QLabel(this);
    const int iconSize = compact ? 11 : 12;
    const QIcon icon = QIcon::fromTheme(content_.systemImage);
    icon_->setPixmap(icon.pixmap(iconSize + 2, iconSize + 2));
    icon_->setVisible(!icon.isNull());  // a theme without the icon leaves no gap
    header->addWidget(icon_, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new QLabel(content_.title, this);
    title_->setWordWrap(true);
    QFont titleFont = font();
    titleFont.setPointSizeF(compact ? 11 : 12);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    texts->addWidget(title_);
    if (content_.message) {
        message_ = new QLabel(*content_.message, this);
        message_->setWordWrap(true);
        QFont messageFont = font();
        messageFont.setPointSizeF(compact ? 10.5 : 11);
        message_->setFont(messageFont);
        texts->addWidget(message_);
    }
    header->addLayout(texts, 1);
    column->addLayout(header);

    // No row at all, rather than an empty one, when there is nothing to press.
    if (content_.primary || content_.secondary) {
        buttonRow_ = new QWidget(this);
        auto* row = new QHBoxLayout(buttonRow_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        if (content_.primary) row->addWidget(primaryButton_ = makeButton(*content_.primary, true));
        if (content_.secondary) row->addWidget(secondaryButton_ = makeButton(*content_.secondary, false));
        row->addStretch(1);
        column->addWidget(buttonRow_);
    }

    setAccessibleName(accessibilityLabel(content_.title, content_.message));
    if (content_.help) setToolTip(*content_.help);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    applyColours();
}

QColor InlineActionBanner::tint(Tone tone, bool dark) {
    switch (tone) {
        case Tone::info:
            return ThemePalette::accent();
        case Tone::warning:
            return ThemePalette::systemOrange(dark);
        case Tone::success:
            return ThemePalette::systemGreen(dark);
    }
    return ThemePalette::accent();
}

QString InlineActionBanner::accessibilityLabel(const QString& title, const std::optional<QString>& message) {
    return message ? title + QStringLiteral(". ") + *message : title;
}

QAbstractButton* InlineActionBanner::makeButton(const Action& action, bool primary) {
    auto* button = new QPushButton(action.title, this);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(action.help.value_or(action.title));
    button->setObjectName(action.accessibilityIdentifier);
    button->setAccessibleName(action.title);
    button->setProperty("bannerRole", primary ? "primary" : "secondary");
    QFont f = font();
    f.setPointSizeF(11);
    f.setWeight(primary ? QFont::DemiBold : QFont::Normal);
    button->setFont(f);
    const auto handler = action.handler;
    connect(button, &QPushButton::clicked, this, [handler] {
        if (handler) handler();
    });
    return button;
}

void InlineActionBanner::applyColours() {
    const bool dark = ThemePalette::isDark(palette());
    const QColor tone = tint(content_.tone, dark);
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(ThemePalette::primaryText(dark).name()));
    if (message_)
        message_->setStyleSheet(QStringLiteral("color: %1;").arg(ThemePalette::secondaryText(dark).name()));
    if (primaryButton_) {
        primaryButton_->setStyleSheet(
            QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: %2px;"
                           " padding: 4px 10px; }")
                .arg(tone.name())
                .arg(primaryButton_->sizeHint().height() / 2));
    }
    if (secondaryButton_) {
        const QColor colour =
            content_.tone == Tone::info ? ThemePalette::accent() : ThemePalette::secondaryText(dark);
        secondaryButton_->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 0; }")
                .arg(colour.name()));
    }
    update();
}

void InlineActionBanner::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = ThemePalette::isDark(palette());
    QColor fill = tint(content_.tone, dark);
    fill.setAlphaF(static_cast<float>(fillOpacity(dark)));
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(card, fill);
    QFrame::paintEvent(event);
}

void InlineActionBanner::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    if (content_.shownSurface) emit signInPromptShown(*content_.shownSurface);
}

void InlineActionBanner::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) applyColours();
}

}  // namespace doziv
