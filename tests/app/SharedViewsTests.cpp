#include "ViewScreenshot.h"
#include "Views/Shared/InlineActionBanner.h"
#include "Views/Shared/MenuCheckItem.h"
#include "Views/Shared/RecordingFileDrag.h"
#include "Views/Shared/SharePickerButton.h"
#include "Views/Shared/SnapUndoPillWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <fstream>
#include <functional>

namespace doziv {
namespace {

// Runs the event loop until `done` holds; a generous bound only keeps a broken build from hanging.
bool processEventsUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

InlineActionBanner::Action action(const QString& title, std::optional<QString> help,
                                  std::function<void()> run = {}) {
    return {title, std::move(help), QStringLiteral("test.") + title, std::move(run)};
}

TEST(InlineActionBanner, ButtonsLabelAndTooltipsFollowWhatIsSet) {
    struct Case {
        const char* name;
        bool primary, secondary, message;
    };
    for (const Case c : {Case{"none", false, false, false}, Case{"secondary only", false, true, true},
                         Case{"both", true, true, false}}) {
        SCOPED_TRACE(c.name);
        InlineActionBanner::Content content;
        content.systemImage = QStringLiteral("emblem-shared");
        content.title = QStringLiteral("3 recordings on this computer");
        if (c.message) content.message = QStringLiteral("Sign in to back them up");
        if (c.primary)
            content.primary = action(QStringLiteral("Sign In"), QStringLiteral("Sign in for a link"));
        if (c.secondary) content.secondary = action(QStringLiteral("Not Now"), std::nullopt);
        InlineActionBanner banner(content);
        EXPECT_EQ(banner.hasButtonRow(), c.primary || c.secondary);
        EXPECT_EQ(banner.primaryButton() != nullptr, c.primary);
        EXPECT_EQ(banner.secondaryButton() != nullptr, c.secondary);
        EXPECT_EQ(banner.accessibleName(),
                  c.message ? QStringLiteral("3 recordings on this computer. Sign in to back them up")
                            : QStringLiteral("3 recordings on this computer"));
        if (c.primary) {
            EXPECT_EQ(banner.primaryButton()->toolTip(), "Sign in for a link");
        }
        if (c.secondary) {
            EXPECT_EQ(banner.secondaryButton()->toolTip(), "Not Now");
            EXPECT_EQ(banner.secondaryButton()->objectName(), "test.Not Now");
        }
        EXPECT_TRUE(banner.toolTip().isEmpty());
    }
    {
        // How the library shows it, for a person to look at.
        QWidget panel;
        panel.setFixedWidth(360);
        auto* column = new QVBoxLayout(&panel);
        InlineActionBanner::Content library;
        library.systemImage = QStringLiteral("emblem-shared");
        library.title = QStringLiteral("3 recordings on this computer — sign in to back them up and share");
        library.primary =
            action(QStringLiteral("Sign In"), QStringLiteral("Sign in for an instant share link"));
        column->addWidget(new InlineActionBanner(library));
        InlineActionBanner::Content warning;
        warning.title = QStringLiteral("Couldn't carry over the previous guide");
        warning.message = QStringLiteral("No steps from the previous guide matched this recording.");
        warning.tone = InlineActionBanner::Tone::warning;
        warning.compact = true;
        warning.secondary = action(QStringLiteral("Dismiss"), std::nullopt);
        column->addWidget(new InlineActionBanner(warning));
        panel.show();
        panel.resize(360, panel.heightForWidth(360));
        test::saveViewScreenshot(&panel, "inline-action-banners");
    }
    EXPECT_EQ(InlineActionBanner::fillOpacity(true), 0.14);
    EXPECT_EQ(InlineActionBanner::fillOpacity(false), 0.10);
}

TEST(InlineActionBanner, ReportsSignInPromptsEachTimeItAppearsAndRunsHandlers) {
    int pressed = 0;
    InlineActionBanner::Content content;
    content.title = QStringLiteral("Sign in to get a share link");
    content.primary = action(QStringLiteral("Sign In"), std::nullopt, [&] { ++pressed; });
    content.shownSurface = QStringLiteral("libraryBanner");
    content.help = QStringLiteral("Whole card");
    InlineActionBanner banner(content);
    QStringList surfaces;
    QObject::connect(&banner, &InlineActionBanner::signInPromptShown,
                     [&](const QString& s) { surfaces << s; });
    banner.show();
    banner.hide();
    banner.show();
    EXPECT_EQ(surfaces, QStringList({"libraryBanner", "libraryBanner"}));
    EXPECT_EQ(banner.toolTip(), "Whole card");
    banner.primaryButton()->click();
    EXPECT_EQ(pressed, 1);

    InlineActionBanner::Content plain;
    plain.title = QStringLiteral("Nothing to report");
    InlineActionBanner quiet(plain);
    int shown = 0;
    QObject::connect(&quiet, &InlineActionBanner::signInPromptShown, [&] { ++shown; });
    quiet.show();
    EXPECT_EQ(shown, 0);
}

TEST(MenuCheckItem, ChoosingRunsTheActionOnceAndLeavesTheMarkToTheOwner) {
    int runs = 0;
    MenuCheckItem item(QStringLiteral("Newest First"), true, [&] { ++runs; });
    item.trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(item.QAction::isChecked());
    item.setIsChecked(false);
    item.trigger();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(item.QAction::isChecked());
}

TEST(RecordingFileDrag, CarriesOnlyAnExistingRegularFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("master.mp4"));
    std::ofstream(file.toStdString()) << "x";
    EXPECT_FALSE(RecordingFileDrag::mimeData(std::nullopt)->hasUrls());
    EXPECT_FALSE(RecordingFileDrag::mimeData(dir.filePath(QStringLiteral("gone.mp4")))->hasUrls());
    EXPECT_FALSE(RecordingFileDrag::mimeData(dir.path())->hasUrls());
    const auto data = RecordingFileDrag::mimeData(file);
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls().front().toLocalFile(), file);
}

TEST(SnapUndoPillWindow, SitsInTheCornerDiscardsAndClosesAfterFading) {
    EXPECT_EQ(SnapUndoPillWindow::placement(QRect(0, 0, 1920, 1080)),
              QPoint(1920 - 260 - 24, 1080 - 56 - 24));
    EXPECT_EQ(SnapUndoPillWindow::placement(QRect(1920, 32, 1280, 1024)),
              QPoint(1920 + 1280 - 284, 32 + 1024 - 80));

    int discarded = 0;
    auto* pill = new SnapUndoPillWindow([&] { ++discarded; });
    pill->setAttribute(Qt::WA_DeleteOnClose, false);
    pill->showAnimated();
    EXPECT_TRUE(pill->isVisible());
    EXPECT_FALSE(pill->isActiveWindow());
    test::saveViewScreenshot(pill, "snap-undo-pill");
    pill->discardButton()->click();
    EXPECT_EQ(discarded, 1);

    bool completed = false;
    pill->dismissAnimated([&] { completed = true; });
    pill->dismissAnimated([&] { ADD_FAILURE() << "a second dismissal must not run"; });
    EXPECT_TRUE(processEventsUntil([&] { return completed; }));
    EXPECT_FALSE(pill->isVisible());
    delete pill;

    // Without a completion it only closes.
    SnapUndoPillWindow quiet({});
    quiet.showAnimated();
    quiet.dismissAnimated();
    EXPECT_TRUE(processEventsUntil([&] { return !quiet.isVisible(); }));
}

}  // namespace
}  // namespace doziv

namespace doziv {
namespace {

TEST(SharePickerButton, PreparesOnceAtATimeAndNeverOpensAnEmptyMenu) {
    QWidget window;
    auto* button = new SharePickerButton(&window);
    window.show();
    int menus = 0;
    QObject::connect(button, &SharePickerButton::menuShown, [&](QMenu* menu) {
        ++menus;
        menu->close();
    });

    int calls = 0;
    std::function<void(SharePickerButton::Items)> deliver;
    button->setPreparedItemsProvider([&](std::function<void(SharePickerButton::Items)> done) {
        ++calls;
        deliver = std::move(done);
    });
    button->click();
    button->click();  // dropped while the first preparation runs
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(button->isPreparing());
    deliver({QUrl(QStringLiteral("https://doziv.example/v/abc"))});
    EXPECT_EQ(menus, 1);
    EXPECT_FALSE(button->isPreparing());

    // The window closed while preparing: nothing shows, and the next click prepares again.
    button->click();
    window.hide();
    deliver({QUrl(QStringLiteral("https://doziv.example/v/abc"))});
    EXPECT_EQ(menus, 1);
    window.show();
    button->click();
    EXPECT_EQ(calls, 3);
    deliver({});  // an empty list never opens the menu
    EXPECT_EQ(menus, 1);

    button->setPreparedItemsProvider({});
    button->setItemsProvider([] { return SharePickerButton::Items{}; });
    button->click();
    EXPECT_EQ(menus, 1);
    button->setItemsProvider({});
    button->setItems({QUrl::fromLocalFile(QStringLiteral("/tmp/master.mp4"))});
    button->click();
    EXPECT_EQ(menus, 2);
}

TEST(SharePickerButton, OpensOnlyWebLinksAndFiles) {
    auto entries = [](const SharePickerButton::Items& items) {
        std::unique_ptr<QMenu> menu(SharePickerButton::makeMenu(items, nullptr));
        QStringList texts;
        for (auto* a : menu->actions()) texts << a->text();
        return texts;
    };
    EXPECT_EQ(entries({QUrl(QStringLiteral("https://doziv.example/v/1"))}),
              QStringList({"Copy Link", "Open in Browser"}));
    EXPECT_EQ(entries({QUrl::fromLocalFile(QStringLiteral("/tmp/a.mp4"))}),
              QStringList({"Copy", "Open", "Show in Files"}));
    EXPECT_EQ(entries({QUrl(QStringLiteral("ssh://host/x"))}), QStringList({"Copy Link"}));
    EXPECT_TRUE(entries({}).isEmpty());
}

}  // namespace
}  // namespace doziv
