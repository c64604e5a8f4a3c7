#include "Utilities/DozivWebLinks.h"

namespace doziv {

std::optional<QUrl> DozivWebLinks::hostedVideo(std::string_view shareLink) {
    const auto text = QString::fromUtf8(shareLink.data(), static_cast<qsizetype>(shareLink.size())).trimmed();
    if (text.isEmpty()) return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != "https" || url.host().isEmpty()) return std::nullopt;
    if (!url.userName().isEmpty() || !url.password().isEmpty()) return std::nullopt;
    return url;
}

}  // namespace doziv
