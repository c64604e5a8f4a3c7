#pragma once
#include <QUrl>

#include <optional>
#include <string_view>

namespace doziv {

// Share links are opened in the browser only when they are plain https addresses.
class DozivWebLinks {
public:
    // The trimmed link as a URL when it is https with a host and no user name or password.
    static std::optional<QUrl> hostedVideo(std::string_view shareLink);
};

}  // namespace doziv
