#pragma once
#include <QWidget>

class QLabel;
class QToolButton;

namespace doziv {

class ZoomableImageCanvas;

// Zoom out, the zoom percentage, zoom in and Fit for one canvas, with Ctrl+-, Ctrl+= (or Ctrl++) and
// Ctrl+0.
class ImageCanvasZoomControls : public QWidget {
    Q_OBJECT
public:
    explicit ImageCanvasZoomControls(ZoomableImageCanvas* canvas, QWidget* parent = nullptr);

    QToolButton* zoomOutButton() const { return zoomOut_; }
    QToolButton* zoomInButton() const { return zoomIn_; }
    QToolButton* fitButton() const { return fit_; }
    QLabel* percentageLabel() const { return percentage_; }

private:
    void refresh();

    ZoomableImageCanvas* canvas_;
    QToolButton* zoomOut_;
    QLabel* percentage_;
    QToolButton* zoomIn_;
    QToolButton* fit_;
};

}  // namespace doziv
