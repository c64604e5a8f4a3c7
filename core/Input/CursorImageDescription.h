#pragma once
#include <cstdint>
#include <string>

namespace doziv {

// What is known of the pointer image on screen: its size and hot spot, the server's serial (a new serial
// is a new cursor even when size and hot spot are equal), its theme name when the toolkit set one, and
// its pixels.
struct CursorImageDescription {
    double width = 0;
    double height = 0;
    double hotX = 0;
    double hotY = 0;
    uint64_t serial = 0;
    std::string name;
    std::string pixels;
};

}  // namespace doziv
