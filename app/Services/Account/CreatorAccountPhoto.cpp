#include "Services/Account/CreatorAccountPhoto.h"

#include "Utilities/FileSystem.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace doziv {
namespace {

bool isLoopback(const QUrl& url) {
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// One download: its own network access (no cookies, no cache), the reply in flight, the time limit.
class PhotoTransfer : public QObject {
public:
    PhotoTransfer(std::function<void(CreatorAccountPhoto::Result)> done, QNetworkAccessManager* shared,
                  int timeoutMilliseconds)
        : done_(std::move(done)), timeoutMilliseconds_(timeoutMilliseconds) {
        network_ = shared ? shared : new QNetworkAccessManager(this);
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { finish(CreatorAccountPhoto::Failure::timedOut); });
    }

    void start(const QUrl& url) {
        timer_.start(timeoutMilliseconds_);
        request(url);
    }

private:
    void request(const QUrl& url) {
        QNetworkRequest req(url);
        // Redirects are followed here, one checked step at a time.
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        req.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
        req.setTransferTimeout(timeoutMilliseconds_);
        reply_ = network_->get(req);
        connect(reply_, &QNetworkReply::metaDataChanged, this, &PhotoTransfer::checkHeaders);
        connect(reply_, &QNetworkReply::readyRead, this, &PhotoTransfer::readBody);
        connect(reply_, &QNetworkReply::finished, this, &PhotoTransfer::finished);
    }

    void checkHeaders() {
        if (!reply_) return;
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (isRedirect(status)) return;  // followed when the reply finishes
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (status != 200 || (length.isValid() && length.toLongLong() > CreatorAccountPhoto::maximumBytes)) {
            finish(CreatorAccountPhoto::Failure::badServerResponse);
            return;
        }
        if (length.isValid() && body_.isEmpty()) body_.reserve(static_cast<qsizetype>(length.toLongLong()));
    }

    void readBody() {
        if (!reply_) return;
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200) return;
        const QByteArray chunk = reply_->readAll();
        if (body_.size() + chunk.size() > CreatorAccountPhoto::maximumBytes) {
            finish(CreatorAccountPhoto::Failure::dataLengthExceedsMaximum);
            return;
        }
        body_.append(chunk);
    }

    static bool isRedirect(int status) {
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }

    void finished() {
        if (!reply_) return;
        QNetworkReply* reply = reply_;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The raw header: Qt's parsed one drops relative locations.
        const QUrl location = QUrl::fromEncoded(reply->rawHeader("Location"));
        if (isRedirect(status) && !location.isEmpty()) {
            const QUrl target = reply->url().resolved(location);
            reply_ = nullptr;
            reply->deleteLater();
            // A refused redirect leaves its own response as the final one, which is not a 200.
            if (!target.isValid() || !CreatorAccountPhoto::isAllowed(target)) {
                finish(CreatorAccountPhoto::Failure::badServerResponse);
            } else if (++redirects_ > CreatorAccountPhoto::maximumRedirects) {
                finish(CreatorAccountPhoto::Failure::tooManyRedirects);
            } else {
                body_.clear();
                request(target);  // a fresh request: no Authorization or Cookie travels along
            }
            return;
        }
        if (status != 0 && status != 200) {
            finish(CreatorAccountPhoto::Failure::badServerResponse);
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            finish(reply->error() == QNetworkReply::OperationCanceledError ||
                           reply->error() == QNetworkReply::TimeoutError
                       ? CreatorAccountPhoto::Failure::timedOut
                       : CreatorAccountPhoto::Failure::network);
            return;
        }
        if (!CreatorAccountPhoto::isAllowed(reply->url())) {
            finish(CreatorAccountPhoto::Failure::badServerResponse);
            return;
        }
        readBody();
        if (!reply_) return;  // the last chunk went over the limit
        if (!CreatorAccountPhoto::looksLikeImage(body_)) {
            finish(CreatorAccountPhoto::Failure::notAnImage);
            return;
        }
        finish(std::move(body_));
    }

    void finish(CreatorAccountPhoto::Result result) {
        if (finished_) return;
        finished_ = true;
        timer_.stop();
        if (reply_) {
            QNetworkReply* reply = reply_;
            reply_ = nullptr;
            reply->disconnect(this);
            if (!reply->isFinished()) reply->abort();
            reply->deleteLater();
        }
        auto done = std::move(done_);
        deleteLater();
        done(std::move(result));
    }

    std::function<void(CreatorAccountPhoto::Result)> done_;
    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> reply_;
    QTimer timer_;
    QByteArray body_;
    int timeoutMilliseconds_;
    int redirects_ = 0;
    bool finished_ = false;
};

}  // namespace

std::string_view CreatorAccountPhoto::rawValue(Failure failure) {
    switch (failure) {
        case Failure::unsupportedURL:
            return "unsupportedURL";
        case Failure::badServerResponse:
            return "badServerResponse";
        case Failure::dataLengthExceedsMaximum:
            return "dataLengthExceedsMaximum";
        case Failure::timedOut:
            return "timedOut";
        case Failure::notAnImage:
            return "notAnImage";
        case Failure::tooManyRedirects:
            return "tooManyRedirects";
        case Failure::network:
            return "network";
        case Failure::writeFailed:
            return "writeFailed";
    }
    return "network";
}

bool CreatorAccountPhoto::isAllowed(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (!url.userName().isEmpty() || !url.password().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(url));
}

bool CreatorAccountPhoto::looksLikeImage(const QByteArray& head) {
    auto starts = [&](const char* magic, qsizetype at = 0) {
        const QByteArray m(magic);
        return head.size() >= at + m.size() && head.mid(at, m.size()) == m;
    };
    if (starts("\x89PNG\r\n\x1a\n")) return true;
    if (starts("\xFF\xD8\xFF")) return true;
    if (starts("GIF87a") || starts("GIF89a")) return true;
    if (starts("RIFF") && starts("WEBP", 8)) return true;
    if (starts("ftyp", 4)) {
        const QByteArray brand = head.mid(8, 4);
        return brand == "heic" || brand == "heix" || brand == "mif1" || brand == "avif";
    }
    return false;
}

void CreatorAccountPhoto::download(const QUrl& url, std::function<void(Result)> done,
                                   QNetworkAccessManager* network, int timeoutMilliseconds) {
    if (!isAllowed(url)) {
        done(Failure::unsupportedURL);
        return;
    }
    auto* transfer = new PhotoTransfer(std::move(done), network, timeoutMilliseconds);
    transfer->start(url);
}

void CreatorAccountPhoto::downloadToFile(const QUrl& url, const std::filesystem::path& destination,
                                         std::function<void(std::variant<std::monostate, Failure>)> done,
                                         QNetworkAccessManager* network) {
    download(
        url,
        [destination, done = std::move(done)](Result result) {
            if (const auto* failure = std::get_if<Failure>(&result)) {
                done(*failure);
                return;
            }
            const QByteArray& bytes = std::get<QByteArray>(result);
            try {
                fs::writeFileAtomically(
                    destination, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
            } catch (const std::exception&) {
                done(Failure::writeFailed);
                return;
            }
            done(std::monostate{});
        },
        network);
}

}  // namespace doziv
