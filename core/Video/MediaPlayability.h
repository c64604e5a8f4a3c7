#pragma once
#include <filesystem>

namespace doziv {

// Whether a file holds a recording a person can play.
namespace MediaPlayability {

// True when `path` is a regular file (a symbolic link is not followed) that opens as media with a video
// track, a finite duration above zero, and a first video frame that decodes. A fragmented master cut
// off before its first fragment has headers and a track but no frame: it is not playable.
bool isPlayable(const std::filesystem::path& path);

}  // namespace MediaPlayability
}  // namespace doziv
