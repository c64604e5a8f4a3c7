#include "Views/Shared/ImageCanvasZoomControls.h"

#include "Utilities/StudioModeCopyTexts.h"
#include "Views/Shared/ThemePalette.h"
#include "Views/Shared/ZoomableImageCanvas.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>

namespace doziv {
namespace {

QString text(std::string_view t) {
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

QToolButton* button(QWidget* parent, const QString& icon, const QString& title, const QString& help) {
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    if (icon.isEmpty()) {
        b->setText(title);
    } else {
        b->setIcon(QIcon::fromTheme(icon));
        b->setText(title);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    b->setAccessibleName(title);
    b->setToolTip(help);
    return b;
}

}  // namespace

ImageCanvasZoomControls::ImageCanvasZoomControls(ZoomableImageCanvas* canvas, QWidget* parent)
    : QWidget(parent), canvas_(canvas) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    zoomOut_ = button(this, QStringLiteral("zoom-out"), QStringLiteral("Dazu Out"),
                      text(StudioModeCopy::imageCanvasZoomOutHelp));
    percentage_ = new QLabel(this);
    percentage_->setMinimumWidth(38);
    percentage_->setAlignment(Qt::AlignCenter);
    percentage_->setAccessibleName(QStringLiteral("Dazu"));
    QFont f = font();
    f.setPointSizeF(11);
    f.setStyleHint(QFont::Monospace);
    percentage_->setFont(f);
    zoomIn_ = button(this, QStringLiteral("zoom-in"), QStringLiteral("Dazu In"),
                     text(StudioModeCopy::imageCanvasZoomInHelp));
    fit_ = button(this, {}, QStringLiteral("Fit"), text(StudioModeCopy::imageCanvasZoomToFitHelp));
    row->addWidget(zoomOut_);
    row->addWidget(percentage_);
    row->addWidget(zoomIn_);
    row->addWidget(fit_);

    auto zoomIn = [this] { canvas_->setZoom(canvas_->zoom().zoomedIn()); };
    auto zoomOut = [this] { canvas_->setZoom(canvas_->zoom().zoomedOut()); };
    auto fit = [this] { canvas_->setZoom(ImageCanvasZoom::fitted()); };
    connect(zoomIn_, &QToolButton::clicked, this, zoomIn);
    connect(zoomOut_, &QToolButton::clicked, this, zoomOut);
    connect(fit_, &QToolButton::clicked, this, fit);
    // Ctrl with "=" or with "+" both zoom in, whichever the keyboard layout makes easier.
    const auto shortcut = [this](const QKeySequence& keys, auto run, QToolButton* enabledWith) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [enabledWith, run] {
            if (enabledWith->isEnabled()) run();
        });
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), zoomIn, zoomIn_);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus), zoomIn, zoomIn_);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), zoomOut, zoomOut_);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_0), fit, fit_);

    connect(canvas_, &ZoomableImageCanvas::zoomChanged, this, &ImageCanvasZoomControls::refresh);
    connect(canvas_, &ZoomableImageCanvas::displayScaleChanged, this, &ImageCanvasZoomControls::refresh);
    refresh();
}

void ImageCanvasZoomControls::refresh() {
    const ImageCanvasZoom zoom = canvas_->zoom();
    zoomOut_->setEnabled(zoom.canZoomOut());
    fit_->setEnabled(zoom.canZoomOut());
    zoomIn_->setEnabled(zoom.canZoomIn());
    const QString label = ImageCanvasZoom::displayScaleLabel(canvas_->displayScale());
    percentage_->setText(label);
    percentage_->setAccessibleDescription(label);
    percentage_->setStyleSheet(QStringLiteral("color: %1;")
                                   .arg(ThemePalette::secondaryText(ThemePalette::isDark(palette())).name()));
}

}  // namespace doziv
