#pragma once
#include <QColor>
#include <QPalette>

namespace doziv {

// The shared theme colours of the app's views, in light and dark appearance.
class ThemePalette {
public:
    static QColor accent() { return QColor::fromRgbF(0.357f, 0.373f, 0.937f); }
    static QColor primaryText(bool dark) {
        return dark ? QColor::fromRgbF(0.922f, 0.922f, 0.961f) : QColor::fromRgbF(0.114f, 0.114f, 0.122f);
    }
    static QColor secondaryText(bool dark) {
        return dark ? QColor::fromRgbF(0.557f, 0.557f, 0.576f) : QColor::fromRgbF(0.525f, 0.525f, 0.545f);
    }
    static QColor systemOrange(bool dark) { return dark ? QColor(255, 159, 10) : QColor(255, 149, 0); }
    static QColor systemGreen(bool dark) { return dark ? QColor(48, 209, 88) : QColor(52, 199, 89); }
    static QColor systemRed(bool dark) { return dark ? QColor(255, 69, 58) : QColor(255, 59, 48); }
    // Dark when the window colour is darker than its text, as the desktop's colour scheme sets it.
    static bool isDark(const QPalette& palette) {
        return palette.color(QPalette::Window).lightnessF() <
               palette.color(QPalette::WindowText).lightnessF();
    }
};

}  // namespace doziv
