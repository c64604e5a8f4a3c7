// The end of a studio take: the interaction session's final write carries the automatic zooms.
#include "AutoZoom/ZoomCropEvaluator.h"
#include "Interaction/InteractionSession.h"
#include "Utilities/UserDefaults.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace doziv {
namespace {

TEST(ZoomGenerationAtStop, ATakeWithClicksADragAndTypingStopsWithItsZoomsInTheSidecar) {
    // The user's switches as a fresh installation has them: all on.
    UserDefaults::overrideStandard(UserDefaults::inMemory());
    struct Restore {
        ~Restore() { UserDefaults::overrideStandard(nullptr); }
    } restore;
    RecordingConfiguration configuration;
    configuration.studioMode = true;
    configuration.videoWidth = 1920;
    configuration.videoHeight = 1080;
    auto now = std::make_shared<double>(0);
    InteractionSession::Options options;
    options.cursorTrace = options.overlayChannels = options.cursorShapes = options.periodicFlush = false;
    auto session = InteractionSession::make(
        configuration, Rect(0, 0, 1920, 1080), 0, [now]() -> std::optional<double> { return *now; }, nullptr,
        options);
    ASSERT_TRUE(session);
    test::TemporaryFolder folder(std::filesystem::temp_directory_path(), "doziv-zooms-at-stop-");
    session->start(folder.path() / "take.mp4", std::nullopt);
    auto& recorder = session->recorder();
    *now = 2;
    recorder.recordClick({300, 200}, 0);
    *now = 6;
    recorder.recordDragEnd({800, 600}, 0.5, 0);
    *now = 10;
    recorder.recordClick({700, 516}, 0);
    for (int i = 0; i < 10; ++i) {
        *now = 10.5 + 0.2 * i;
        recorder.recordKeystroke(std::string("a"), false);
    }
    *now = 20;
    const auto document = ZoomTimelineDocument::load(session->finish(0, 20.0));

    EXPECT_TRUE(document.segmentsGeneratedAt);
    const Rect master(0, 0, 1920, 1080);
    auto zoomAt = [&](double t) -> const ZoomSegment* {
        for (const auto& segment : document.segments())
            if (segment.start <= t && t <= segment.end) return &segment;
        return nullptr;
    };
    for (const auto& [t, x, y] : std::vector<std::tuple<double, double, double>>{
             {2, 300, 200}, {6, 800, 600}, {10, 700, 516}, {12, 700, 516}}) {
        const auto* zoom = zoomAt(t);
        ASSERT_TRUE(zoom) << t;
        EXPECT_GT(zoom->scale, 1) << t;
        EXPECT_TRUE(ZoomCropEvaluator::cropRect({zoom->center.x, zoom->center.y}, zoom->scale, master)
                        .contains(Point{x, y}))
            << t;
    }
    EXPECT_FALSE(zoomAt(17));
}

}  // namespace
}  // namespace doziv
