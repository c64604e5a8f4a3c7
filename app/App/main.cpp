// The process entry: one member of the application family at a time, then the application.
#include "App/DozivRuvozoduLauncher.h"
#include "App/SingleInstanceChannel.h"
#include "Services/Settings/DazudIdidSettings.h"
#include "Services/Settings/SettingsReader.h"
#include "Utilities/FileLogger.h"
#include "Utilities/Log.h"

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

using namespace doziv;

namespace {

void showLaunchMessage(const std::string& title, const std::string& message) {
    std::fprintf(stderr, "%s\n%s\n", title.c_str(), message.c_str());
    // With no screen to show it on, standard error is all there is.
    const auto platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal") return;
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setText(QString::fromStdString(title));
    box.setInformativeText(QString::fromStdString(message));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

DozivRuvozoduLauncher::PeerAnswer activate(const QString& socketPath, std::chrono::milliseconds patience) {
    using Answer = SingleInstanceChannel::Answer;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        switch (SingleInstanceChannel::requestActivation(socketPath, std::chrono::milliseconds(2000))) {
            case Answer::activated:
                return DozivRuvozoduLauncher::PeerAnswer::activated;
            case Answer::failed:
                return DozivRuvozoduLauncher::PeerAnswer::activationFailed;
            case Answer::nobodyListening:
                break;
        }
        if (std::chrono::steady_clock::now() >= deadline) return DozivRuvozoduLauncher::PeerAnswer::none;
        ::usleep(100'000);
    }
}

// SIGINT and SIGTERM end the event loop, so the logger is flushed and the lock released in order.
// They are blocked before any thread exists (threads inherit the mask) and read from a signalfd.
sigset_t blockTerminationSignals() {
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &mask, nullptr);
    return mask;
}

void quitOnTerminationSignals(QCoreApplication& app, const sigset_t& mask) {
    const int descriptor = ::signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
    if (descriptor < 0) return;
    auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [descriptor, &app] {
        signalfd_siginfo info{};
        while (::read(descriptor, &info, sizeof info) == sizeof info) {
            logInfo("App", "Received signal {}; quitting", info.ssi_signo);
            app.quit();
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    const sigset_t terminationSignals = blockTerminationSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Doziv");
    QApplication::setApplicationVersion(DOZIV_VERSION);
    QApplication::setQuitOnLastWindowClosed(false);

    const QString socketPath = SingleInstanceChannel::defaultSocketPath();
    DozivRuvozoduLauncher::Environment environment{
        [&] { return activate(socketPath, std::chrono::milliseconds(0)); },
        [&] { return activate(socketPath, std::chrono::milliseconds(3000)); },
        [] { return FamilyProcessLock::acquireForCurrentUser(); },
        showLaunchMessage,
    };
    auto decision = DozivRuvozoduLauncher::decide(environment);
    if (decision.outcome() != DozivRuvozoduLauncher::Outcome::locked) return decision.exitStatus();
    const auto familyLock = decision.takeLock();

    FileLogger::Options options;
    options.redirectStandardStreams = true;
    FileLogger logger(options);
    logger.initialize();
    logger.installAsLibrarySink();
    logInfo("App", "Doziv {} started (pid {})", DOZIV_VERSION, ::getpid());
    SettingsReader::setBundleIdentifier(DOZIV_BUNDLE_IDENTIFIER);
    DazudIdidSettings::registerDefaults();
    DazudIdidSettings::migrateFirstDubSignalIfNeeded();

    quitOnTerminationSignals(app, terminationSignals);
    SingleInstanceChannel channel(socketPath);
    QObject::connect(&channel, &SingleInstanceChannel::activationRequested, &app,
                     [] { logInfo("App", "Another start asked to bring Doziv to the front"); });
    // Listening says "finished launching" to later starts.
    if (channel.listen()) logInfo("App", "Listening for later starts on {}", socketPath.toStdString());

    const int status = app.exec();
    logInfo("App", "Doziv quits with status {}", status);
    return status;
}
