#pragma once
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QLocalServer;

namespace doziv {

// The running member of the application family listens on a local socket in a private folder; a
// second start connects and asks it to come to the front, then ends. Only processes of the same user
// are answered.
class SingleInstanceChannel : public QObject {
    Q_OBJECT
public:
    enum class Answer { nobodyListening, activated, failed };

    explicit SingleInstanceChannel(QString socketPath = defaultSocketPath(), QObject* parent = nullptr);
    ~SingleInstanceChannel() override;

    // $XDG_RUNTIME_DIR/doziv/app-family.sock when the runtime folder is ours, else beside the family
    // lock in the data folder. The folder is created 0700.
    static QString defaultSocketPath();

    // Called by the lock holder once it has finished launching: any socket file left there belongs to
    // a process that is gone (it no longer holds the lock), so it is replaced.
    bool listen();
    const QString& socketPath() const { return socketPath_; }

    // A second start: connects and asks for activation; waits up to `timeout` for the answer.
    static Answer requestActivation(const QString& socketPath, std::chrono::milliseconds timeout);

signals:
    void activationRequested();

private:
    void answerConnection();

    QString socketPath_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace doziv
