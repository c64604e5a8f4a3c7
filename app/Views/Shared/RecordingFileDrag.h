#pragma once
#include <QString>

#include <memory>
#include <optional>

class QMimeData;

namespace doziv {

// The payload that lets the user drag a recording file out of the app into another one.
class RecordingFileDrag {
public:
    RecordingFileDrag() = delete;

    // The file's URL (and its path as text, for terminals); empty when there is no file or it is gone.
    // Only regular files are offered: a folder or a device at the path is not a recording.
    static std::unique_ptr<QMimeData> mimeData(const std::optional<QString>& filePath);
};

}  // namespace doziv
