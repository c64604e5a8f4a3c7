#pragma once
#include <QString>
#include <QWidget>

namespace doziv::test {

// Saves what the widget shows when DOZIV_VIEW_SCREENSHOTS names a folder, so a person can look at it.
inline void saveViewScreenshot(QWidget* widget, const char* name) {
    const QString folder = qEnvironmentVariable("DOZIV_VIEW_SCREENSHOTS");
    if (folder.isEmpty()) return;
    widget->grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

}  // namespace doziv::test
