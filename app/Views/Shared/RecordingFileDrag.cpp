#include "Views/Shared/RecordingFileDrag.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace doziv {

std::unique_ptr<QMimeData> RecordingFileDrag::mimeData(const std::optional<QString>& filePath) {
    auto data = std::make_unique<QMimeData>();
    if (!filePath || filePath->isEmpty()) return data;
    const QFileInfo info(*filePath);
    if (!info.exists() || !info.isFile()) return data;
    const QString absolute = info.absoluteFilePath();
    data->setUrls({QUrl::fromLocalFile(absolute)});
    data->setText(absolute);
    return data;
}

}  // namespace doziv
