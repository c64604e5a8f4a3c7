#include "Services/Account/CreatorAccountPhoto.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>

#include <fstream>
#include <map>
#include <sstream>

namespace doziv {
namespace {

using Photo = CreatorAccountPhoto;

QByteArray pngBody(qsizetype size) {
    QByteArray body("\x89PNG\r\n\x1a\n", 8);
    body.append(QByteArray(size - body.size(), 'p'));
    return body;
}

// A small HTTP/1.1 server on loopback with canned answers per path; it records the request headers.
class PhotoServer {
public:
    PhotoServer() {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
    }
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    QByteArray lastRequestHeaders;

private:
    void answer(QTcpSocket* socket) {
        pending_[socket] += socket->readAll();
        const QByteArray& request = pending_[socket];
        if (!request.contains("\r\n\r\n")) return;
        lastRequestHeaders = request;
        const QByteArray path = request.split(' ').value(1);
        pending_.erase(socket);
        auto send = [socket](const QByteArray& head, const QByteArray& body = {}) {
            socket->write(head + "\r\n" + body);
            socket->disconnectFromHost();
        };
        const QByteArray png = pngBody(2048);
        if (path == "/photo.png") {
            send("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(png.size()) + "\r\n", png);
        } else if (path == "/announced-too-big") {
            send("HTTP/1.1 200 OK\r\nContent-Length: 6000000\r\n", png);
        } else if (path == "/exact" || path == "/over") {
            const QByteArray body = pngBody(Photo::maximumBytes + (path == "/over" ? 1 : 0));
            send("HTTP/1.1 200 OK\r\nConnection: close\r\n", body);
        } else if (path == "/text") {
            send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n", "hello");
        } else if (path == "/not-modified") {
            send("HTTP/1.1 304 Not Modified\r\nContent-Length: 0\r\n");
        } else if (path == "/partial") {
            send("HTTP/1.1 206 Partial Content\r\nContent-Length: " + QByteArray::number(png.size()) + "\r\n",
                 png);
        } else if (path == "/to-photo") {
            send("HTTP/1.1 302 Found\r\nLocation: /photo.png\r\nContent-Length: 0\r\n");
        } else if (path == "/to-plain-http") {
            send("HTTP/1.1 302 Found\r\nLocation: http://photos.example/p.png\r\nContent-Length: 0\r\n");
        } else if (path == "/loop") {
            send("HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n");
        } else if (path == "/stall") {
            // Never answers.
        } else {
            send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n");
        }
    }

    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> pending_;
};

Photo::Result fetch(const QUrl& url, int timeoutMilliseconds = Photo::timeoutMilliseconds) {
    std::optional<Photo::Result> result;
    Photo::download(
        url, [&](Photo::Result r) { result = std::move(r); }, nullptr, timeoutMilliseconds);
    QDeadlineTimer deadline(30000);
    while (!result && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(result.has_value()) << url.toString().toStdString();
    return result.value_or(Photo::Failure::network);
}

std::string describe(const Photo::Result& r) {
    if (const auto* f = std::get_if<Photo::Failure>(&r)) return std::string(Photo::rawValue(*f));
    return "bytes:" + std::to_string(std::get<QByteArray>(r).size());
}

TEST(CreatorAccountPhoto, UrlRule) {
    struct Case {
        const char* url;
        bool allowed;
    };
    for (const auto& c : {Case{"https://cdn.example/p.png", true}, Case{"HTTPS://cdn.example/p.png", true},
                          Case{"http://cdn.example/p.png", false}, Case{"http://127.0.0.1:8080/p.png", true},
                          Case{"http://localhost/p.png", true}, Case{"https://user@cdn.example/p.png", false},
                          Case{"https://:secret@cdn.example/p.png", false}, Case{"https:///p.png", false},
                          Case{"file:///etc/passwd", false}, Case{"ftp://cdn.example/p.png", false}}) {
        EXPECT_EQ(Photo::isAllowed(QUrl(QString::fromUtf8(c.url))), c.allowed) << c.url;
    }
    EXPECT_EQ(describe(fetch(QUrl(QStringLiteral("http://photos.example/p.png")))), "unsupportedURL");
}

TEST(CreatorAccountPhoto, DownloadsOnlyAWholeBoundedPicture) {
    PhotoServer server;
    struct Case {
        const char* path;
        std::string outcome;
    };
    const std::vector<Case> cases = {
        {"/photo.png", "bytes:2048"},
        {"/to-photo", "bytes:2048"},
        {"/exact", "bytes:" + std::to_string(Photo::maximumBytes)},
        {"/over", "dataLengthExceedsMaximum"},
        {"/announced-too-big", "badServerResponse"},
        {"/text", "notAnImage"},
        {"/not-modified", "badServerResponse"},
        {"/partial", "badServerResponse"},
        {"/missing", "badServerResponse"},
        {"/to-plain-http", "badServerResponse"},
        {"/loop", "tooManyRedirects"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(fetch(server.url(QString::fromUtf8(c.path)))), c.outcome) << c.path;
    EXPECT_FALSE(server.lastRequestHeaders.toLower().contains("cookie:"));
    EXPECT_FALSE(server.lastRequestHeaders.toLower().contains("authorization:"));

    // A server that never answers runs into the time limit (shortened here).
    EXPECT_EQ(describe(fetch(server.url(QStringLiteral("/stall")), 500)), "timedOut");
}

TEST(CreatorAccountPhoto, WritesTheDownloadAtomically) {
    PhotoServer server;
    test::TemporaryFolder folder(std::filesystem::temp_directory_path(), "doziv-photo-");
    const auto destination = folder.path() / "creator-photo.png";
    std::ofstream(destination) << "previous photo";

    std::optional<std::variant<std::monostate, Photo::Failure>> outcome;
    auto run = [&](const QString& path) {
        outcome.reset();
        Photo::downloadToFile(server.url(path), destination, [&](auto r) { outcome = r; });
        QDeadlineTimer deadline(30000);
        while (!outcome && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(outcome);
    };
    auto contents = [&] {
        std::ifstream in(destination, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    run(QStringLiteral("/text"));
    EXPECT_EQ(std::get<Photo::Failure>(*outcome), Photo::Failure::notAnImage);
    EXPECT_EQ(contents(), "previous photo");
    run(QStringLiteral("/photo.png"));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(*outcome));
    EXPECT_EQ(contents().size(), 2048u);
    EXPECT_EQ(contents().substr(1, 3), "PNG");
}

}  // namespace
}  // namespace doziv
