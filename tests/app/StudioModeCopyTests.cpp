#include "Utilities/StudioModeCopy.h"

#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace doziv {
namespace {

namespace copy = StudioModeCopy;

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Walks every text of the catalogue against the house rules of typography and against words that
// are not true on Linux.
TEST(StudioModeCopy, CatalogueTextsFollowTheHouseRules) {
    const auto entries = copy::catalogue();
    ASSERT_GT(entries.size(), 2500u);
    const std::vector<std::string> notOnLinux = {"⌘",      "⌥",     "⌃",      "⇧",     "⌫",
                                                 "Mac ",   "Mac.",  "Mac,",   "macOS", "System Settings",
                                                 "Finder", "Apple", "Retina", "Dock"};
    const std::regex placeholder("%(@|d|%)");
    const std::regex unspacedDash("\\S—|—\\S");
    std::set<std::string_view> keys;
    std::string_view previous;
    for (const auto& [key, text] : entries) {
        SCOPED_TRACE(std::string(key));
        EXPECT_TRUE(keys.insert(key).second) << "duplicate key";
        EXPECT_LT(previous, key) << "catalogue not sorted";
        previous = key;
        const std::string t(text);
        EXPECT_FALSE(t.empty());
        EXPECT_EQ(t.find("..."), std::string::npos) << "three full stops instead of the ellipsis";
        EXPECT_EQ(t.find('!'), std::string::npos);
        EXPECT_FALSE(t.find('\'') != std::string::npos && t.find("’") != std::string::npos)
            << "mixed apostrophes";
        EXPECT_FALSE(std::regex_search(t, unspacedDash)) << t;
        for (const auto& word : notOnLinux)
            EXPECT_EQ((t + " ").find(word), std::string::npos) << word << ": " << t;
        if (endsWith(key, "Format")) {
            EXPECT_TRUE(std::regex_search(t, placeholder)) << "template without a placeholder";
        }
        EXPECT_EQ(std::regex_replace(t, placeholder, "").find('%'), std::string::npos)
            << "unknown placeholder: " << t;
        const bool fragment = endsWith(key, "Prefix") || endsWith(key, "Suffix");
        if (!fragment) {
            EXPECT_TRUE(t.front() != ' ' && t.back() != ' ') << "stray space: '" << t << "'";
        }
        // One text keeps straight double quotes around the words it shows; every other uses the typographic
        // pair.
        if (key != "fillersBannerHelp") {
            EXPECT_EQ(t.find('"'), std::string::npos) << t;
        }
        EXPECT_EQ(copy::text(key), text);
    }
    EXPECT_EQ(copy::text("noSuchMember"), std::nullopt);
    EXPECT_EQ(copy::text(""), std::nullopt);
}

TEST(StudioModeCopy, NamesThatShareWordsCarryTheSameText) {
    const std::vector<std::pair<std::string_view, std::string_view>> aliases = {
        {"appearanceSceneScopedDoneHelp", "sceneToolDoneHelp"},
        {"buildingMarkedZooms", "findingMoments"},
        {"captionsApplyWhileGeneratingTitle", "guidesCaptionsRunningTitle"},
        {"captionsWordTimingHintKaraoke", "captionsWordTimingHint"},
        {"confirmShareWithoutZooms", "shareWithoutZoom"},
        {"exportAudioPeriodStart", "redactRangeStart"},
        {"exportAudioRemoveRange", "audioMenuRemove"},
        {"exportTrimSetStart", "redactRangeStart"},
        {"fillersPromoNoneBodyTryEnhanced", "captionsTryEnhancedForFillers"},
        {"fillersPromoTryEnhancedAction", "captionsTryEnhanced"},
        {"framingAutoSteadySettingTitle", "framingSteadyToggle"},
        {"guidesCaptionsRunningWait", "captionsApplyWait"},
        {"guidesSignInRequiredUseLocal", "guideBannerWriteOnThisMac"},
        {"guidesStepAddManual", "stepsAddAtPlayhead"},
        {"micNotPickingUpSoundHint", "micNotPickingUpSoundHUD"},
        {"permissionSummaryWindowActivationCause", "permissionSummaryKeystrokesCause"},
        {"provenanceCursorTrackingHelp", "cursorPathSegmentBadgeHelp"},
        {"removeSilencesEmptyTitle", "removeSilencesChipQuiet"},
        {"reviewWindowTitle", "reviewTitle"},
        {"sceneLegacyDeselectHelp", "sceneToolDoneHelp"},
        {"sceneToolEndOnCameraHelp", "sceneLegacyOutroHelp"},
        {"sceneToolStartOnCameraHelp", "sceneLegacyIntroHelp"},
        {"sectionCutSummaryFormat", "exportTrimSummaryFormat"},
        {"shareBubbleRenderingTitle", "applyingZooms"},
        {"shareBubbleSavedOnThisMacTitle", "shareSheetLinkSavesOnMac"},
        {"signInReasonShareLink", "signInForShareLinkCTA"},
        {"speedRegionSummaryFormat", "exportTrimSummaryFormat"},
        {"synthesizedPanSegmentBadgeHelp", "provenanceSynthesizedPanHelp"},
        {"unifiedTrimSummaryFormat", "exportTrimSummaryFormat"},
        {"voiceDubTightenHelp", "voiceDubTightenNotice"},
        {"voiceSettingsSection", "voiceSection"},
    };
    for (const auto& [name, original] : aliases) {
        SCOPED_TRACE(std::string(name));
        ASSERT_TRUE(copy::text(name).has_value());
        EXPECT_EQ(copy::text(name), copy::text(original));
    }
}

TEST(StudioModeCopy, TextsKeepTheirExactCharacters) {
    struct Case {
        std::string_view text;
        std::string_view expected;
    };
    const std::vector<Case> cases = {
        {copy::deferredRenderUploadFailedTitle, "Couldn't Start Upload"},
        {copy::backdropImageImportFailedTitle, "Couldn’t Use This Image"},
        {copy::layoutScopeFromHereRangeFormat, "Changes %@–%@, until the next layout change"},
        {copy::permissionSummaryMultiTitlePrefix, "This recording is missing "},
        {copy::laneChipMovedSuffix, " · Moved"},
        {copy::inspectorRedoHelp, "Redo (Ctrl+Shift+Z)"},
        {copy::inspectorShowHelp, "Show the inspector (Ctrl+Alt+0)"},
        {copy::agentStartButtonShortcutHint, "Ctrl+Super+A"},
        {copy::agentSendHelp, "Puts the prompt on the clipboard and opens it there (Ctrl+Enter)"},
        {copy::permissionSummaryMicSilenceCause,
         "The mic delivered silence. Check Sound Settings › Input, then record again."},
        {copy::captionsLowMemoryCaution, "This computer has limited memory — captions may run slowly."},
        {copy::supersedeSaveOnThisMac, "Save It on This Computer"},
        {copy::studioCloseGuideForkMessage,
         "Sharing uploads the edited video and creates a new guide page with a new link. The current guide "
         "link "
         "keeps the old version. You can delete the previous page later from the guide's Share bar."},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);

    EXPECT_EQ(copy::allSignInReasons.front(), copy::signInReasonShareLink);
    EXPECT_EQ(copy::allSignInReasons.back(), copy::signInReasonRequestRecording);
    for (auto reason : copy::allSignInReasons) {
        // Sign-in reasons are plain ASCII apart from typographic marks; count characters, not bytes.
        size_t characters = 0;
        for (unsigned char c : reason) characters += (c & 0xC0) != 0x80;
        EXPECT_LE(characters, static_cast<size_t>(copy::signInReasonMaxLength)) << reason;
    }
}

TEST(StudioModeCopy, JoinsLanguageNamesWithoutAnOxfordComma) {
    struct Case {
        std::vector<std::string> names;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {{"German"}, "German"},
        {{"German", "French"}, "German and French"},
        {{"German", "French", "Spanish"}, "German, French and Spanish"},
        {{"German", "French", "Spanish", "Italian"}, "German, French, Spanish and Italian"},
        {{"Tom, Dick", "Harry and Sally"}, "Tom, Dick and Harry and Sally"},
    };
    for (const auto& c : cases) EXPECT_EQ(copy::shareLanguageList(c.names), c.expected);
}

TEST(StudioModeCopy, ClockAndScaleTexts) {
    struct Case {
        std::string actual;
        std::string expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {copy::timestamp(-3), "0:00"},
        {copy::timestamp(0.5), "0:01"},
        {copy::timestamp(5), "0:05"},
        {copy::timestamp(3599.4), "59:59"},
        {copy::timestamp(3599.5), "1:00:00"},
        {copy::timestamp(3725), "1:02:05"},
        {copy::timestamp(nan), "0:00"},
        {copy::timestamp(inf), "277777777:46:40"},
        {copy::formattedClockTime(3725), "62:05"},
        {copy::formattedClockTime(-1), "0:00"},
        {copy::formattedTrimSeconds(59.96), "60.0s"},
        {copy::formattedTrimSeconds(60), "1m 00s"},
        {copy::formattedTrimSeconds(125.4), "2m 05s"},
        {copy::markedAt(4.27), "Marked at 4.3s"},
        {copy::markedAt(9.96), "Marked at 10.0s"},
        {copy::markedAt(10), "Marked at 10s"},
        {copy::markedAt(59.6), "Marked at 60s"},
        {copy::markedAt(60), "Marked at 1:00"},
        {copy::markedAt(3725), "Marked at 1:02:05"},
        {copy::scalePresetLabel(2.0), "2×"},
        {copy::scalePresetLabel(1.5), "1.5×"},
        {copy::scalePresetLabel(1.25), "1.25×"},
        {copy::scalePresetChipLabel(1.8), "Balanced"},
        {copy::scalePresetChipLabel(2.2), "Strong"},
        {copy::scalePresetChipLabel(1.5005), "Subtle"},
        {copy::scalePresetChipLabel(1.6), "1.6×"},
        {copy::scalePresetChipLabel(2.0), "2×"},
        {copy::canvasStackHeightValue(33, true), "Default · 33%"},
        {copy::canvasStackHeightValue(33, false), "33%"},
        {copy::studioSelectedZoomLabel(2, 5), "Dazu 2 of 5"},
        {copy::loadedMomentSubtitle(1, 3, 4.27), "Dazu 1 of 3 · Marked at 4.3s — preview or share."},
        {copy::voiceDubOverrunBody(0.3).substr(0, 22), "The dub runs about 1s "},
        {copy::voiceDubOverrunBanner(2.5).substr(0, 21), "This dub is about 3s "},
        {copy::voiceCoverageGapWarningGeneric("French", 12.34),
         "French captions may be missing ~12.3s of speech. Translate Again restores the full track."},
        {copy::voiceCoverageGapWarningGeneric("French", 80).substr(0, 38),
         "French captions may be missing ~80.0s "},
    };
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
}

TEST(StudioModeCopy, CountsFlagsAndNamesChooseTheirWording) {
    struct Case {
        std::string actual;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {copy::studioCloseGuideStaleTranslationsRemoved("German", 1),
         "The German translation is out of date and will be removed from the page until you retranslate it "
         "(Share Guide offers to retranslate first)."},
        {copy::studioCloseGuideStaleTranslationsMissing("German and French", 2),
         "The German and French translations are out of date and won't be on the new page until you "
         "retranslate "
         "them."},
        {copy::shareBubblePreviousVersionsDeleted(1), "Previous version deleted"},
        {copy::shareBubblePreviousVersionsDeleted(0), "0 previous versions deleted"},
        {copy::languageShareStartedTitle(1), "Sharing 1 more language"},
        {copy::languageShareStartedTitle(0), "Sharing 0 more languages"},
        {copy::languageShareStoppedTitle("German", 1), "German wasn't shared"},
        {copy::languageShareStoppedTitle("German and French", -1), "German and French weren't shared"},
        {copy::recordingStartConflictShareTitle(false), "Save It on This Computer"},
        {copy::exitPrimaryTitle(true, false), "Export Video"},
        {copy::exitPrimaryTitle(true, true), "Share Video"},
        {copy::exitPrimaryHelp(true, true, false, "French"),
         "Shares the French version — its own video with its own link. Creates your finished video and "
         "uploads it "
         "for a share link."},
        {copy::exitPrimaryHelp(false, true, true, "French"),
         "Exports the French version. Creates the finished video with your edits in My Recordings on this "
         "computer. Sign in to get an instant share link."},
        {copy::exitPrimaryAccessibilityLabel("Share Video", std::nullopt), "Share Video"},
        {copy::exitPrimaryAccessibilityLabel("Share Video", "Spanish"), "Share Video, Spanish"},
        {copy::libraryFollowThrough(1), "Signed in — upload 1 recording to Doziv?"},
        {copy::libraryFollowThrough(0), "Signed in — nothing to upload yet"},
        {copy::libraryFollowThrough(-2), "Signed in — upload -2 recordings to Doziv?"},
        {copy::libraryUploadAllSummary(0, 0, 0), "Nothing to upload"},
        {copy::libraryUploadAllSummary(3, 1, 2), "Uploaded 3 recordings · 1 queued · 2 didn't finish"},
        {copy::libraryUploadAllSummary(1, 0, 0), "Uploaded 1 recording"},
        {copy::libraryUploadAllSummary(-1, -4, -2), "Nothing to upload"},
        {copy::shareBubbleResult(1, 0), "1 zoom in your video"},
        {copy::shareBubbleResult(2, 3), "2 zooms in your video"},
        {copy::shareBubbleResult(2, 2), "2 follow paths in your video"},
        {copy::shareBubbleResult(3, 1), "2 auto zooms · 1 follow path in your video"},
        {copy::shareSheetConfirm(0), "Share 0 Videos"},
        {copy::saveForLaterPendingNoteMessage(0, 0, 0),
         "You'll still have pending removals when you return. Nothing is uploaded."},
        {copy::saveForLaterPendingNoteMessage(1, 0, 0),
         "You'll still have 1 flagged take when you return. Nothing is uploaded."},
        {copy::saveForLaterPendingNoteMessage(0, 2, 1),
         "You'll still have 2 silences and 1 filler when you return. Nothing is uploaded."},
        {copy::saveForLaterPendingNoteMessage(2, 1, 3),
         "You'll still have 2 flagged takes, 1 silence, and 3 fillers when you return. Nothing is uploaded."},
        {copy::applyWithSilencesMessage(1, true, true),
         "You accepted 1 silence that hasn't been removed yet. Remove it before sharing, or share the video "
         "as it "
         "is."},
        {copy::applyWithSilencesMessage(2, true, false),
         "You accepted 2 silences that haven't been removed yet. Remove them before exporting, or export the "
         "video "
         "as it is."},
        {copy::applyWithRetakesAndCleanupMessage(1, 0, 2, false, false).substr(0, 43),
         "You accepted 1 flagged take and 2 fillers t"},
        {copy::applyWithRetakesAndCleanupMessage(2, 3, 0, true, true).substr(0, 44),
         "You accepted 2 flagged takes and 3 silences "},
        {copy::applyWithRetakesAndCleanupMessage(1, 1, 1, true, true).substr(0, 55),
         "You accepted 1 flagged take and 1 silence and 1 filler "},
        {copy::removeSilencesAndFillersCommit(0, 1, "0:04"), "Remove 1 Filler (Saves 0:04)"},
        {copy::removeSilencesAndFillersCommit(2, 0, "0:04"), "Remove 2 Silences (Saves 0:04)"},
        {copy::removeSilencesAndFillersCommit(1, 3, "0:04"), "Remove 1 Silence & 3 Fillers (Saves 0:04)"},
        {copy::removeSilencesAndFillersCommit(0, 0, "0:00"), "Remove 0 Silences & 0 Fillers (Saves 0:00)"},
        {copy::retakesPanelSubtitle(3, 1, std::nullopt), "3 flags merged into 1 take"},
        {copy::retakesPanelSubtitle(2, 2, "0:12"), "2 takes flagged while recording — up to 0:12 shorter"},
        {copy::retakesCommit(1, "0:07"), "Remove 1 Flagged Take (Saves 0:07)"},
        {copy::timelineRemovalProposalHint("This silence", false),
         "This silence marked to keep. This proposal will not remove it. Click to hear how removing it would "
         "sound."},
        {copy::guideReviewBuildingExtracting(0, 6), "Capturing screenshots… 1 of 6"},
        {copy::guideReviewBuildingExtracting(6, 6), "Capturing screenshots… 6 of 6"},
        {copy::guideReviewBuildingWriting(5, 5), "Writing step 5 of 5"},
        {copy::guideDiscoveryHint("Ctrl+Shift+G"),
         "New: tap Guide (or Ctrl+Shift+G) to capture a step-by-step guide"},
        {copy::voiceCoachAccessibilityLabel(1), "Getting started, step 1 of 3: Add a language"},
        {copy::voiceCoachAccessibilityLabel(0), "Getting started, step 0 of 3: Add a language"},
        {copy::voiceCoachAccessibilityLabel(5), "Getting started, step 5 of 3: Generate the dub"},
        {copy::voiceAddLanguageCTA("German", false), "Create German Captions"},
        {copy::voiceAddLanguageCTA("German", true), "Translate & Dub German"},
        {copy::voiceDubOverrunUnfitCues(0),
         "0 captions are still tight for their time slots — tap one below to shorten, then Regenerate dub."},
        {copy::captionsRemoveTitle(std::nullopt), "Remove Captions"},
        {copy::captionsReviewPill(0), "0 Words to Review"},
        {copy::libraryCopyShareLink("v2"), "Copy Share Link (v2)"},
    };
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;

    EXPECT_EQ(copy::libraryRecordingsNeedExport(0, 0, true, true), std::nullopt);
    EXPECT_EQ(copy::libraryRecordingsNeedExport(-3, 1, true, true), std::nullopt);
    EXPECT_EQ(
        copy::libraryRecordingsNeedExport(1, 0, true, true),
        "1 recording needs to be exported before it can be uploaded. Open it in Studio and choose Share "
        "Video.");
    EXPECT_EQ(copy::libraryRecordingsNeedExport(0, 2, false, false),
              "2 recordings need to be exported before they can be uploaded. Choose Export Video on their "
              "rows, then "
              "upload them.");
    EXPECT_EQ(copy::libraryRecordingsNeedExport(1, 1, true, true),
              "2 recordings need to be exported before they can be uploaded. Use Edit or Export Video on "
              "their rows "
              "first.");
}

}  // namespace
}  // namespace doziv
