#include "TimelineFixture.h"

#include "Utilities/FileSystem.h"
#include "ZoomTimeline/ZoomAudioEdit.h"
#include "ZoomTimeline/ZoomCaptionSRTWriter.h"
#include "ZoomTimeline/ZoomCaptionTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

namespace doziv::test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

ZoomCaptionCue cue(double start, double end, std::string text) {
    ZoomCaptionCue c;
    c.id = "C-" + std::to_string(start);
    c.start = start;
    c.end = end;
    c.text = std::move(text);
    return c;
}

TEST(CaptionTracks, DefaultsLenientNullsAndSourceFallback) {
    const auto bare = ZoomCaptionTrack::fromJson(Json::parse(R"({"cues":[]})"));
    EXPECT_EQ(bare.style, ZoomCaptionStyle::defaults(ZoomCaptionPreset::clean));
    EXPECT_TRUE(bare.isEnabled);
    EXPECT_EQ(bare.toJson().size(), 3u);  // cues, style, isEnabled
    EXPECT_EQ(ZoomCaptionTrack::fromJson(Json::parse(R"({"cues":[],"isEnabled":null,"style":null})")), bare);
    const char* cueWithout = R"({"cues":[{"id":"a","start":0,"end":1,"text":"x"}]})";
    EXPECT_THROW(ZoomCaptionTrack::fromJson(Json::parse(cueWithout)), JsonError);
    const auto imported = ZoomCaptionTrack::fromJson(
        Json::parse(R"({"cues":[{"id":"a","start":0,"end":1,"text":"x","source":"imported"}]})"));
    EXPECT_EQ(imported.cues[0].source, ZoomCaptionSource::manual);
    EXPECT_THROW(ZoomCaptionTrack::fromJson(
                     Json::parse(R"({"cues":[{"id":"a","start":0,"end":1,"text":"x","source":3}]})")),
                 JsonError);
}

TEST(CaptionTracks, RenderOrderActiveWordsAndCleaning) {
    ZoomCaptionTrack track;
    track.cues = {cue(5, 6, "c"), cue(1, 2, "a"), cue(1, 3, "b")};
    auto ordered = track.renderableCues();
    EXPECT_EQ(ordered[0].text, "a");
    EXPECT_EQ(ordered[1].text, "b");
    EXPECT_EQ(ordered[2].text, "c");
    track.isEnabled = false;
    EXPECT_TRUE(track.renderableCues().empty());

    auto words = cue(0, 3, "one two three");
    words.words =
        std::vector<ZoomCaptionWord>{{"one", 1.0, 1.2, {}}, {"two", 1.5, 1.6, {}}, {"three", 2.0, 2.1, {}}};
    const std::pair<double, std::optional<size_t>> times[] = {
        {0.9, {}}, {1.0, 0}, {1.7, 1}, {2.0, 2}, {9.0, 2}};
    for (auto [t, index] : times) EXPECT_EQ(words.activeWordIndex(t), index) << t;
    EXPECT_TRUE(words.isActive(0) && words.isActive(3));

    ZoomCaptionTrack dirty;
    auto brokenWords = cue(0, 4, "kept");
    brokenWords.words = std::vector<ZoomCaptionWord>{{"a", 1, 2, {}}, {"b", 3, 2, {}}};
    auto confident = cue(0, 1, "c");
    confident.minConfidence = 1.7;
    auto infinite = cue(0, 1, "d");
    infinite.minConfidence = kInf;
    dirty.cues = {cue(-1, 2, "a"),
                  cue(-3, -1, "gone"),
                  cue(0, kNaN, "gone"),
                  cue(0, 1, " \n"),
                  cue(0, 1, " spaced "),
                  brokenWords,
                  confident,
                  infinite};
    dirty.style.customVerticalCenterFraction = 1.4;
    const auto clean = dirty.sanitized();
    ASSERT_EQ(clean.cues.size(), 5u);
    EXPECT_EQ(clean.cues[0].start, 0);
    EXPECT_EQ(clean.cues[1].text, " spaced ");
    EXPECT_FALSE(clean.cues[2].words);
    EXPECT_EQ(clean.cues[3].minConfidence, 1.7);
    EXPECT_FALSE(clean.cues[4].minConfidence);
    EXPECT_EQ(clean.style.customVerticalCenterFraction, 1.0);
    for (auto [centre, expected] :
         {std::pair<double, std::optional<double>>{-0.2, 0.0}, {kInf, std::nullopt}}) {
        dirty.style.customVerticalCenterFraction = centre;
        EXPECT_EQ(dirty.sanitized().style.customVerticalCenterFraction, expected);
    }
}

TEST(CaptionTracks, FingerprintCoversTimingToTheMillisecondAndText) {
    ZoomCaptionTrack a;
    a.cues = {cue(0, 2.0001, "hi")};
    auto b = a;
    b.style = ZoomCaptionStyle::defaults(ZoomCaptionPreset::karaoke);
    b.cues[0].end = 2.0004;
    EXPECT_EQ(a.contentFingerprint(), b.contentFingerprint());
    EXPECT_EQ(a.contentFingerprint().size(), 24u);
    auto c = a;
    c.cues[0].end = 2.001;
    EXPECT_NE(a.contentFingerprint(), c.contentFingerprint());
    // An empty track hashes one LF.
    EXPECT_EQ(ZoomCaptionTrack{}.contentFingerprint(), "01ba4719c80b6fe911b091a7");
}

TEST(CaptionStyles, UnknownTextsFallBackAndPresetsAnswerAlike) {
    const auto style = ZoomCaptionStyle::fromJson(Json::parse(
        R"({"preset":"cinema","size":"huge","position":"top","backgroundEnabled":true,"highlightColor":"purple","animation":"off"})"));
    EXPECT_EQ(style.preset, ZoomCaptionPreset::clean);
    EXPECT_EQ(style.size, ZoomCaptionSize::medium);
    EXPECT_EQ(style.position, ZoomCaptionPosition::bottom);
    EXPECT_EQ(style.highlightColor, ZoomCaptionHighlight::yellow);
    EXPECT_EQ(style.animation, ZoomCaptionAnimation::off);
    EXPECT_EQ(style.toJson()["animation"], "none");
    EXPECT_THROW(
        ZoomCaptionStyle::fromJson(Json::parse(
            R"({"preset":"clean","size":2,"position":"bottom","backgroundEnabled":true,"animation":"fade"})")),
        JsonError);
    EXPECT_THROW(ZoomCaptionStyle::fromJson(Json::parse(
                     R"({"preset":"clean","size":"small","position":"bottom","animation":"fade"})")),
                 JsonError);

    using P = ZoomCaptionPreset;
    using A = ZoomCaptionAnimation;
    auto with = [](P preset, A animation) {
        auto s = ZoomCaptionStyle::defaults(preset);
        s.animation = animation;
        return s;
    };
    EXPECT_FALSE(ZoomCaptionStyle::defaults(P::karaoke).isCustomizedFromPresetDefaults());
    auto noHighlight = ZoomCaptionStyle::defaults(P::karaoke);
    noHighlight.highlightColor.reset();
    EXPECT_TRUE(noHighlight.isCustomizedFromPresetDefaults());
    auto dragged = ZoomCaptionStyle::defaults(P::pill);
    dragged.customVerticalCenterFraction = 0.5;
    EXPECT_TRUE(dragged.isCustomizedFromPresetDefaults());
    struct Case {
        ZoomCaptionStyle style;
        bool colour;
    };
    const Case colours[] = {{with(P::highlightBox, A::wordHighlight), false},
                            {with(P::karaoke, A::wordHighlight), true},
                            {with(P::vantrel, A::wordPop), true},
                            {with(P::wordPop, A::wordPop), false},
                            {with(P::karaoke, A::fade), false}};
    for (const auto& c : colours)
        EXPECT_EQ(c.style.usesWordColorHighlight(), c.colour) << rawValue(c.style.preset);
    auto cleanWithPill = ZoomCaptionStyle::defaults(P::clean);
    cleanWithPill.backgroundEnabled = true;
    EXPECT_FALSE(cleanWithPill.rendersPillBackground());
    EXPECT_EQ(remappedPreferredPresetRawValue("tutorial"), "karaoke");
    EXPECT_EQ(remappedPreferredPresetRawValue("clean"), "clean");
    EXPECT_EQ(remappedPreferredPresetRawValue("nonsense"), "nonsense");
    EXPECT_DOUBLE_EQ(ZoomCaptionStyle::defaults(P::vantrel).presetFontSizeMultiplier(), 1.22);
}

TEST(SubRipExport, TimeStampsRoundCarryAndNeverWrapOrReadAsZero) {
    struct Case {
        double seconds;
        const char* stamp;
    };
    const Case cases[] = {
        {-2, "00:00:00,000"},
        {kNaN, "00:00:00,000"},
        {0.0005, "00:00:00,001"},
        {0.0004, "00:00:00,000"},
        {59.9996, "00:01:00,000"},
        {3599.9995, "01:00:00,000"},
        {360000.25, "100:00:00,250"},
        // Past what a 64-bit millisecond count holds: the largest count, never zero or a wrapped value.
        {kInf, "2562047788015:12:55,807"},
        {1e300, "2562047788015:12:55,807"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoomCaptionSRTWriter::formatSRTTime(c.seconds), c.stamp) << c.seconds;
}

TEST(SubRipExport, GoldenFileAndTextRules) {
    const std::vector<ZoomCaptionCue> cues = {cue(1.5, 3, "World"), cue(0, 1.5, "Hello"), cue(2, 2.5, " \n "),
                                              cue(4, 2, "two\r\nlines\nand\rmore --> next"),
                                              cue(5, kInf, "open")};
    const std::string expected =
        fs::readFile(std::filesystem::path(DOZIV_FIXTURES_DIR) / "timeline" / "captions.srt");
    EXPECT_EQ(ZoomCaptionSRTWriter::serialize(cues), expected);
    EXPECT_EQ(ZoomCaptionSRTWriter::serialize({cue(0, 1, "  "), cue(1, 2, "\n")}), "");

    const auto folder = fs::privateTemporaryDirectory() / ("srt-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto video = folder / "demo-zoomed.mp4";
    EXPECT_EQ(ZoomCaptionSRTWriter::writeAdjacent(video, cues), folder / "demo-zoomed.srt");
    EXPECT_EQ(ZoomCaptionSRTWriter::writeAdjacent(video, {cue(0, 1, "again")}), folder / "demo-zoomed.srt");
    EXPECT_EQ(fs::readFile(folder / "demo-zoomed.srt"), "1\n00:00:00,000 --> 00:00:01,000\nagain\n");
    try {
        ZoomCaptionSRTWriter::writeAdjacent(folder / "empty.mp4", {cue(0, 1, " ")});
        ADD_FAILURE();
    } catch (const ZoomCaptionSRTError& error) {
        EXPECT_EQ(error.description(), "No captions to export.");
    }
    EXPECT_FALSE(fs::exists(folder / "empty.srt"));
    std::filesystem::remove_all(folder);
}

TEST(AudioEdits, SanitisingClampsFiltersSortsAndMerges) {
    using R = ZoomAudioEdit::Range;
    struct Case {
        const char* name;
        std::vector<R> ranges;
        double duration;
        std::vector<R> expected;
    };
    const Case cases[] = {
        {"below zero and too short", {{-1, 0.05, {}}}, 10, {}},
        {"clamped to the end and too short", {{9.95, 12, {}}}, 10, {}},
        {"no duration, no upper limit", {{20, 25, {}}}, 0, {{20, 25, {}}}},
        {"almost full level", {{1, 2, 0.9995}}, 10, {}},
        {"level above one", {{1, 2, 1.5}}, 10, {}},
        {"zero level is silence", {{1, 2, 0.0}, {3, 4, -0.2}}, 10, {{1, 2, {}}, {3, 4, {}}}},
        {"overlapping silences", {{1, 3, {}}, {2, 5, {}}}, 10, {{1, 5, {}}}},
        {"touching silences", {{1, 2, {}}, {2, 4, {}}}, 10, {{1, 4, {}}}},
        {"earlier range wins", {{1, 3, {}}, {2, 5, 0.5}}, 10, {{1, 3, {}}, {3, 5, 0.5}}},
        {"short remainder dropped", {{1, 3, {}}, {2, 3.05, 0.5}}, 10, {{1, 3, {}}}},
        {"matching levels merge", {{1, 3, 0.5}, {2, 5, 0.5005}}, 10, {{1, 5, 0.5}}},
        {"sorted", {{5, 6, {}}, {1, 2, {}}}, 10, {{1, 2, {}}, {5, 6, {}}}},
        {"not a number is dropped", {{kNaN, 2, {}}, {1, kInf, {}}, {3, 4, {}}}, 10, {{3, 4, {}}}},
    };
    for (const auto& c : cases) {
        ZoomAudioEdit edit{1, c.ranges};
        EXPECT_EQ(edit.sanitized(c.duration).mutedRanges, c.expected) << c.name;
    }
    for (auto [volume, expected] : {std::pair{1.2, 1.0}, {-0.5, 0.0}, {kNaN, 1.0}, {kInf, 1.0}, {-kInf, 0.0}})
        EXPECT_EQ((ZoomAudioEdit{volume, {}}.sanitized(10).volume), expected) << volume;
    EXPECT_TRUE((ZoomAudioEdit{1.0005, {}}.isNeutral()));
    EXPECT_EQ((R{1.5, 3, {}}.id()), "1.5-3.0");
}

TEST(AudioEdits, JsonRefusesWhatItCannotHoldAndReadsNullLevelAsSilence) {
    EXPECT_THROW(ZoomAudioEdit::fromJson(Json::parse(R"({"volume":1})")), JsonError);
    const auto read = ZoomAudioEdit::fromJson(
        Json::parse(R"({"volume":0.5,"mutedRanges":[{"start":1,"end":2,"level":null}]})"));
    EXPECT_FALSE(read.mutedRanges[0].level);
    EXPECT_EQ(read.toJson(), Json::parse(R"({"volume":0.5,"mutedRanges":[{"start":1,"end":2}]})"));
    for (const ZoomAudioEdit& bad :
         {ZoomAudioEdit{kNaN, {}}, ZoomAudioEdit{1, {{0, kInf, {}}}}, ZoomAudioEdit{1, {{0, 1, kNaN}}}})
        EXPECT_THROW(bad.toJson(), JsonError);
}

}  // namespace
}  // namespace doziv::test
