#include "App/SingleInstanceChannel.h"

#include "Utilities/FileSystem.h"
#include "Utilities/Log.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace doziv {
namespace {

constexpr char activateRequest[] = "activate\n";
constexpr char activatedAnswer[] = "activated\n";

bool peerIsSameUser(QLocalSocket& socket) {
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    const auto descriptor = static_cast<int>(socket.socketDescriptor());
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == ::geteuid();
}

}  // namespace

SingleInstanceChannel::SingleInstanceChannel(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {}

SingleInstanceChannel::~SingleInstanceChannel() {
    if (server_) server_->close();
}

QString SingleInstanceChannel::defaultSocketPath() {
    std::filesystem::path folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        const auto info = fs::lstatPath(runtime);
        if (info && S_ISDIR(info->st_mode) && info->st_uid == ::geteuid())
            folder = std::filesystem::path(runtime) / "doziv";
    }
    if (folder.empty()) folder = fs::dataHome() / "DozivRuvozodu";
    try {
        fs::createDirectories(folder, 0700);
    } catch (const std::exception& error) {
        logWarning("SingleInstance", "Cannot create {}: {}", folder.string(), errorText(error));
    }
    return QString::fromStdString((folder / "app-family.sock").string());
}

bool SingleInstanceChannel::listen() {
    QLocalServer::removeServer(socketPath_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstanceChannel::answerConnection);
    if (!server_->listen(socketPath_)) {
        logWarning("SingleInstance", "Cannot listen on {}: {}", socketPath_.toStdString(),
                   server_->errorString().toStdString());
        server_.reset();
        return false;
    }
    return true;
}

void SingleInstanceChannel::answerConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(*socket)) {
            logWarning("SingleInstance", "Refused a connection from another user");
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > 64) socket->abort();
                return;
            }
            const QByteArray request = socket->readLine(64);
            if (request == activateRequest) {
                socket->write(activatedAnswer);
                socket->flush();
                emit activationRequested();
            }
            socket->disconnectFromServer();
        });
    }
}

SingleInstanceChannel::Answer SingleInstanceChannel::requestActivation(const QString& socketPath,
                                                                       std::chrono::milliseconds timeout) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(static_cast<int>(timeout.count()))) return Answer::nobodyListening;
    socket.write(activateRequest);
    if (!socket.waitForBytesWritten(static_cast<int>(timeout.count()))) return Answer::failed;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(static_cast<int>(timeout.count()))) return Answer::failed;
    }
    return socket.readLine(64) == activatedAnswer ? Answer::activated : Answer::failed;
}

}  // namespace doziv
