#pragma once
// Texts built from values: counts, flags, names and times. Pure functions of their arguments; the
// constant texts they draw on live in StudioModeCopyTexts.h.
#include "Utilities/StudioModeCopyTexts.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv::StudioModeCopy {

// Display names joined for running text: "German, French and Spanish" (no comma before "and").
std::string shareLanguageList(const std::vector<std::string>& names);

// Times and scales. Halves round away from zero; negative, not-a-number and unbounded values are held
// to what a recording can be (0 up to about 31,700 years), so no input breaks the text.
std::string timestamp(double seconds);
std::string markedAt(double seconds);
std::string formattedClockTime(double seconds);
std::string formattedTrimSeconds(double seconds);
std::string scalePresetLabel(double scale);
std::string scalePresetChipLabel(double scale);
std::string canvasStackHeightValue(int percent, bool isDefault);
std::string studioSelectedZoomLabel(int index, int total);
std::string loadedMomentSubtitle(int index, int total, double peakSeconds);
std::string betweenMomentsHint(int nextIndex);

// Closing a published guide, sharing and the editor's primary button.
std::string studioCloseGuideStaleTranslationsRemoved(std::string_view languages, int count);
std::string studioCloseGuideStaleTranslationsMissing(std::string_view languages, int count);
std::string shareBubblePreviousVersionsDeleted(int count);
std::string shareBubblePreviousVersionsOnline(int count);
std::string shareBubbleResult(int count, int followCount);
std::string recordingStartConflictMessage(bool isSignedIn);
std::string recordingStartConflictShareTitle(bool isSignedIn);
std::string languageShareStartedTitle(int count);
std::string languageShareStartedMessage(std::string_view languages);
std::string languageShareFailedTitle(std::string_view languages);
std::string languageShareStoppedTitle(std::string_view languages, int count);
std::string voiceDiskWarnBody(int count);
std::string exitPrimaryTitle(bool isSignedIn, bool autoUploadEnabled);
std::string exitPrimaryHelp(bool isSignedIn, bool autoUploadEnabled, bool hasUnsavedEdits,
                            std::optional<std::string_view> language);
std::string exitPrimaryAccessibilityLabel(std::string_view title, std::optional<std::string_view> language);
std::string shareSheetConfirm(int count);
std::string allMomentsRemovedHint(bool isSignedIn, bool autoUploadEnabled);
std::string closeReviewChoiceMessage(bool isSignedIn, bool autoUploadEnabled);
std::string escapeCloseShareMessage(bool isSignedIn, bool autoUploadEnabled);
std::string saveAndCloseHelp(bool isSignedIn, bool autoUploadEnabled);
std::string saveForLaterPendingNoteMessage(int retakeCount, int silenceCount, int fillerCount);

// The recording library.
std::string libraryBanner(int count);
std::string libraryFollowThrough(int count);
std::optional<std::string> libraryRecordingsNeedExport(int studio, int direct, bool isSignedIn,
                                                       bool autoUploadEnabled);
std::string libraryUploadingProgress(int done, int total);
std::string libraryUploadAllSummary(int completed, int queued, int failed);
std::string libraryCopyShareLink(std::optional<std::string_view> version);
std::string libraryOpenShareLink(std::optional<std::string_view> version);

// Guide capture and review.
std::string guideDiscoveryHint(std::optional<std::string_view> shortcut);
std::string guideDiscoveryHintAccessibility(std::optional<std::string_view> spokenShortcut);
std::string guideReviewBuildingExtracting(int index, int total);
std::string guideReviewBuildingWriting(int index, int total);

// Silences, fillers, retakes and typing. `saved` is a duration the caller has already formatted.
std::string applyWithSilencesMessage(int count, bool isSignedIn, bool autoUploadEnabled);
std::string applyWithFillersMessage(int count, bool isSignedIn, bool autoUploadEnabled);
std::string applyWithRetakesMessage(int count, bool isSignedIn, bool autoUploadEnabled);
std::string applyWithRetakesAndCleanupMessage(int retakeCount, int silenceCount, int fillerCount,
                                              bool isSignedIn, bool autoUploadEnabled);
std::string removeSilencesPanelSubtitle(int count, std::string_view saved);
std::string removeSilencesCommit(int count, std::string_view saved);
std::string removeSilencesCommitted(int count);
std::string removeSilencesAndFillersCommit(int silenceCount, int fillerCount, std::string_view saved);
std::string fillersBannerTitle(int count);
std::string fillersSectionSubtitle(int count);
std::string retakesBannerTitle(int count);
std::string retakesPanelSubtitle(int flagCount, int takeCount, std::optional<std::string_view> saved);
std::string retakesCommit(int count, std::string_view saved);
std::string typingSpeedupBannerTitle(int count, std::string_view saved);
std::string timelineRemovalProposalHint(std::string_view subject, bool accepted);
std::string replacedCameraChangesMessage(int count);

// Voice, languages and captions.
std::string voiceTabTagline(bool includesMyVoice);
std::string voiceAddLanguageCTA(std::string_view language, bool includeDub);
std::string voiceMoreLanguagesChip(int count);
std::string voiceCoachAccessibilityLabel(int step);
std::string voiceDubCompletedCount(int done, int total);
std::string voiceCoverageGapWarning(std::string_view language, double translatedEnd, double sourceEnd);
std::string voiceCoverageGapWarningGeneric(std::string_view language, double seconds);
std::string voiceDubOverrunBody(double seconds);
std::string voiceDubOverrunBanner(double seconds);
std::string voiceDubOverrunUnfitCues(int count);
std::string voiceDubShortenTarget(int now, int target);
std::string captionsInstallGuidanceMultilingual(std::string_view language, int mb);
std::string captionsRemoveTitle(std::optional<std::string_view> languageName);
std::string captionsReviewPill(int count);

}  // namespace doziv::StudioModeCopy
