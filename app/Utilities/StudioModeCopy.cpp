#include "Utilities/StudioModeCopy.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace doziv::StudioModeCopy {
namespace {

// About 31,700 years: far beyond any recording, small enough that every clock part fits an int64.
constexpr double maxSeconds = 1e12;

std::string str(std::string_view text) {
    return std::string(text);
}

std::string counted(int count, std::string_view one, std::string_view many) {
    return count == 1 ? str(one) : fmt::format("{} {}", count, many);
}

// The sharing wording holds only when the user is signed in and uploads automatically.
bool sharing(bool isSignedIn, bool autoUploadEnabled) {
    return isSignedIn && autoUploadEnabled;
}

std::string_view shareOrExport(bool isSignedIn, bool autoUploadEnabled) {
    return sharing(isSignedIn, autoUploadEnabled) ? applyAndShare : applyAndSaveLocal;
}

double boundedSeconds(double seconds) {
    if (!(seconds > 0)) return 0;  // negatives and not-a-number
    return std::min(seconds, maxSeconds);
}

int64_t roundedWholeSeconds(double seconds) {
    return static_cast<int64_t>(std::round(boundedSeconds(seconds)));
}

// printf's "%g" (six significant digits, no trailing zeros), which fmt's "{:g}" matches.
std::string shortestFactor(double scale) {
    return fmt::format("{:g}", scale);
}

std::string removalAdvice(std::string_view subject, bool isSignedIn, bool autoUploadEnabled) {
    return fmt::format("Remove {}{}", subject,
                       sharing(isSignedIn, autoUploadEnabled)
                           ? " before sharing, or share the video as it is."
                           : " before exporting, or export the video as it is.");
}

std::string withSaved(std::string_view lead, std::string_view saved) {
    return fmt::format("Remove {} (Saves {})", lead, saved);
}

int shownStep(int index, int total) {
    return std::min(index + 1, total);
}

}  // namespace

std::string shareLanguageList(const std::vector<std::string>& names) {
    if (names.empty()) return {};
    std::string joined = names.front();
    for (size_t i = 1; i < names.size(); ++i) {
        joined += i + 1 == names.size() ? " and " : ", ";
        joined += names[i];
    }
    return joined;
}

std::string timestamp(double seconds) {
    const int64_t total = roundedWholeSeconds(seconds);
    if (total < 3600) return fmt::format("{}:{:02}", total / 60, total % 60);
    return fmt::format("{}:{:02}:{:02}", total / 3600, total / 60 % 60, total % 60);
}

std::string markedAt(double seconds) {
    if (seconds < 10) return fmt::format("Marked at {:.1f}s", boundedSeconds(seconds));
    if (seconds < 60) return fmt::format("Marked at {:.0f}s", std::round(seconds));
    return "Marked at " + timestamp(seconds);
}

std::string formattedClockTime(double seconds) {
    const int64_t total = roundedWholeSeconds(seconds);
    return fmt::format("{}:{:02}", total / 60, total % 60);
}

std::string formattedTrimSeconds(double seconds) {
    if (seconds < 60) return fmt::format("{:.1f}s", std::isnan(seconds) ? 0.0 : seconds);
    const int64_t total = roundedWholeSeconds(seconds);
    return fmt::format("{}m {:02}s", total / 60, total % 60);
}

std::string scalePresetLabel(double scale) {
    if (std::isfinite(scale) && scale == std::round(scale)) return fmt::format("{:.0f}×", scale);
    return shortestFactor(scale) + "×";
}

std::string scalePresetChipLabel(double scale) {
    struct Strength {
        double peak;
        std::string_view name;
    };
    constexpr std::array<Strength, 3> strengths = {{{1.5, "Subtle"}, {1.8, "Balanced"}, {2.2, "Strong"}}};
    const Strength* nearest = &strengths[0];
    for (const auto& s : strengths) {
        if (std::abs(s.peak - scale) < std::abs(nearest->peak - scale)) nearest = &s;
    }
    if (std::abs(nearest->peak - scale) < 0.001) return str(nearest->name);
    return scalePresetLabel(scale);
}

std::string canvasStackHeightValue(int percent, bool isDefault) {
    return isDefault ? fmt::format("Default · {}%", percent) : fmt::format("{}%", percent);
}

std::string studioSelectedZoomLabel(int index, int total) {
    return fmt::format("Dazu {} of {}", index, total);
}

std::string loadedMomentSubtitle(int index, int total, double peakSeconds) {
    return fmt::format("Dazu {} of {} · {} — preview or share.", index, total, markedAt(peakSeconds));
}

std::string betweenMomentsHint(int nextIndex) {
    return fmt::format("Between marks — try Dazu {} or pick one from the list.", nextIndex);
}

std::string studioCloseGuideStaleTranslationsRemoved(std::string_view languages, int count) {
    return fmt::format(
        "The {} {} out of date and will be removed from the page until you retranslate {} (Share Guide "
        "offers to "
        "retranslate first).",
        languages, count == 1 ? "translation is" : "translations are", count == 1 ? "it" : "them");
}

std::string studioCloseGuideStaleTranslationsMissing(std::string_view languages, int count) {
    return fmt::format("The {} {} out of date and won't be on the new page until you retranslate {}.",
                       languages, count == 1 ? "translation is" : "translations are",
                       count == 1 ? "it" : "them");
}

std::string shareBubblePreviousVersionsDeleted(int count) {
    return counted(count, "Previous version deleted", "previous versions deleted");
}

std::string shareBubblePreviousVersionsOnline(int count) {
    return counted(count, "1 previous version is still online", "previous versions are still online");
}

std::string shareBubbleResult(int count, int followCount) {
    if (followCount < 1 || count < followCount)
        return counted(count, "1 zoom in your video", "zooms in your video");
    const std::string follow = counted(followCount, "1 follow path", "follow paths");
    const int automatic = count - followCount;
    if (automatic < 1) return follow + " in your video";
    return counted(automatic, "1 auto zoom", "auto zooms") + " · " + follow + " in your video";
}

std::string recordingStartConflictMessage(bool isSignedIn) {
    return str(isSignedIn ? supersedeReviewMessage : supersedeReviewMessageSignedOut);
}

std::string recordingStartConflictShareTitle(bool isSignedIn) {
    return isSignedIn ? "Share It Now" : str(supersedeSaveOnThisMac);
}

std::string languageShareStartedTitle(int count) {
    return count == 1 ? "Sharing 1 more language" : fmt::format("Sharing {} more languages", count);
}

std::string languageShareStartedMessage(std::string_view languages) {
    return fmt::format("{} will render and upload after this video. Their links appear in the Library.",
                       languages);
}

std::string languageShareFailedTitle(std::string_view languages) {
    return fmt::format("Couldn't share {}", languages);
}

std::string languageShareStoppedTitle(std::string_view languages, int count) {
    return fmt::format("{} {} shared", languages, count == 1 ? "wasn't" : "weren't");
}

std::string voiceDiskWarnBody(int count) {
    return fmt::format(
        "This recording has {} language export files. Extra languages use disk space on this computer.",
        count);
}

std::string exitPrimaryTitle(bool isSignedIn, bool autoUploadEnabled) {
    return str(shareOrExport(isSignedIn, autoUploadEnabled));
}

std::string exitPrimaryHelp(bool isSignedIn, bool autoUploadEnabled, bool hasUnsavedEdits,
                            std::optional<std::string_view> language) {
    const std::string_view base = !isSignedIn          ? applyFooterHelpSignedOut
                                  : !autoUploadEnabled ? applyFooterHelpAutoUploadOff
                                  : hasUnsavedEdits    ? applyFooterHelp
                                                       : applyFooterHelpNoEdits;
    if (!language) return str(base);
    if (sharing(isSignedIn, autoUploadEnabled)) {
        return fmt::format("Shares the {} version — its own video with its own link. {}", *language, base);
    }
    return fmt::format("Exports the {} version. {}", *language, base);
}

std::string exitPrimaryAccessibilityLabel(std::string_view title, std::optional<std::string_view> language) {
    if (!language) return str(title);
    return fmt::format("{}, {}", title, *language);
}

std::string shareSheetConfirm(int count) {
    return count == 1 ? "Share Video" : fmt::format("Share {} Videos", count);
}

std::string allMomentsRemovedHint(bool isSignedIn, bool autoUploadEnabled) {
    return fmt::format("All marked zooms removed — {} ships without them, or close.",
                       shareOrExport(isSignedIn, autoUploadEnabled));
}

std::string closeReviewChoiceMessage(bool isSignedIn, bool autoUploadEnabled) {
    return fmt::format(
        "Save your work for later, {}, or keep editing. Your original recording is never changed.",
        sharing(isSignedIn, autoUploadEnabled) ? "share your video" : "export your video");
}

std::string escapeCloseShareMessage(bool isSignedIn, bool autoUploadEnabled) {
    return fmt::format(
        "Closing the editor {} with your current edits. Your original recording is never changed.",
        sharing(isSignedIn, autoUploadEnabled) ? "shares your video" : "exports your video");
}

std::string saveAndCloseHelp(bool isSignedIn, bool autoUploadEnabled) {
    return fmt::format(
        "Keeps your edits for later — no video is made until you choose {}. Reopen anytime from My "
        "Recordings. "
        "Your original recording is never changed.",
        shareOrExport(isSignedIn, autoUploadEnabled));
}

std::string saveForLaterPendingNoteMessage(int retakeCount, int silenceCount, int fillerCount) {
    std::vector<std::string> parts;
    if (retakeCount > 0) parts.push_back(counted(retakeCount, "1 flagged take", "flagged takes"));
    if (silenceCount > 0) parts.push_back(counted(silenceCount, "1 silence", "silences"));
    if (fillerCount > 0) parts.push_back(counted(fillerCount, "1 filler", "fillers"));
    std::string list;
    switch (parts.size()) {
        case 0:
            list = "pending removals";
            break;
        case 1:
            list = parts[0];
            break;
        case 2:
            list = parts[0] + " and " + parts[1];
            break;
        default:
            list = parts[0] + ", " + parts[1] + ", and " + parts[2];
            break;
    }
    return fmt::format("You'll still have {} when you return. Nothing is uploaded.", list);
}

std::string libraryBanner(int count) {
    return fmt::format("{} recordings on this computer — sign in to back them up and share", count);
}

std::string libraryFollowThrough(int count) {
    if (count == 1) return "Signed in — upload 1 recording to Doziv?";
    if (count == 0) return "Signed in — nothing to upload yet";
    return fmt::format("Signed in — upload {} recordings to Doziv?", count);
}

std::optional<std::string> libraryRecordingsNeedExport(int studio, int direct, bool isSignedIn,
                                                       bool autoUploadEnabled) {
    // Counts come from the library; their sum cannot overflow in practice, but is computed wide anyway.
    const int64_t n = int64_t{studio} + direct;
    if (n < 1) return std::nullopt;
    const std::string first =
        n == 1 ? "1 recording needs to be exported before it can be uploaded."
               : fmt::format("{} recordings need to be exported before they can be uploaded.", n);
    std::string second;
    if (direct != 0) {
        if (studio != 0) {
            second = "Use Edit or Export Video on their rows first.";
        } else {
            second = n == 1 ? "Choose Export Video on its row, then upload it."
                            : "Choose Export Video on their rows, then upload them.";
        }
    } else {
        second = fmt::format("Open {} in Studio and choose {}.", n == 1 ? "it" : "them",
                             shareOrExport(isSignedIn, autoUploadEnabled));
    }
    return first + " " + second;
}

std::string libraryUploadingProgress(int done, int total) {
    return fmt::format("Uploading {} of {}", done, total);
}

std::string libraryUploadAllSummary(int completed, int queued, int failed) {
    std::vector<std::string> parts;
    if (completed > 0)
        parts.push_back(completed == 1 ? "Uploaded 1 recording"
                                       : fmt::format("Uploaded {} recordings", completed));
    if (queued > 0) parts.push_back(fmt::format("{} queued", queued));
    if (failed > 0) parts.push_back(fmt::format("{} didn't finish", failed));
    if (parts.empty()) return "Nothing to upload";
    std::string joined = parts[0];
    for (size_t i = 1; i < parts.size(); ++i) joined += " · " + parts[i];
    return joined;
}

std::string libraryCopyShareLink(std::optional<std::string_view> version) {
    return version ? fmt::format("Copy Share Link ({})", *version) : "Copy Share Link";
}

std::string libraryOpenShareLink(std::optional<std::string_view> version) {
    return version ? fmt::format("Open Share Link ({})", *version) : "Open Share Link";
}

std::string guideDiscoveryHint(std::optional<std::string_view> shortcut) {
    if (!shortcut) return "New: tap Guide to capture a step-by-step guide";
    return fmt::format("New: tap Guide (or {}) to capture a step-by-step guide", *shortcut);
}

std::string guideDiscoveryHintAccessibility(std::optional<std::string_view> spokenShortcut) {
    if (!spokenShortcut) return "Tip: tap Guide to capture a step-by-step guide";
    return fmt::format("Tip: tap Guide, or press {}, to capture a step-by-step guide", *spokenShortcut);
}

std::string guideReviewBuildingExtracting(int index, int total) {
    return fmt::format("Capturing screenshots… {} of {}", shownStep(index, total), total);
}

std::string guideReviewBuildingWriting(int index, int total) {
    return fmt::format("Writing step {} of {}", shownStep(index, total), total);
}

std::string applyWithSilencesMessage(int count, bool isSignedIn, bool autoUploadEnabled) {
    if (count == 1) {
        return "You accepted 1 silence that hasn't been removed yet. " +
               removalAdvice("it", isSignedIn, autoUploadEnabled);
    }
    return fmt::format("You accepted {} silences that haven't been removed yet. {}", count,
                       removalAdvice("them", isSignedIn, autoUploadEnabled));
}

std::string applyWithFillersMessage(int count, bool isSignedIn, bool autoUploadEnabled) {
    if (count == 1) {
        return "You accepted 1 filler word that hasn't been removed yet. " +
               removalAdvice("it", isSignedIn, autoUploadEnabled);
    }
    return fmt::format("You accepted {} filler words that haven't been removed yet. {}", count,
                       removalAdvice("them", isSignedIn, autoUploadEnabled));
}

std::string applyWithRetakesMessage(int count, bool isSignedIn, bool autoUploadEnabled) {
    if (count == 1) {
        return "You accepted 1 flagged take that hasn't been removed yet. " +
               removalAdvice("it", isSignedIn, autoUploadEnabled);
    }
    return fmt::format("You accepted {} flagged takes that haven't been removed yet. {}", count,
                       removalAdvice("them", isSignedIn, autoUploadEnabled));
}

std::string applyWithRetakesAndCleanupMessage(int retakeCount, int silenceCount, int fillerCount,
                                              bool isSignedIn, bool autoUploadEnabled) {
    std::string cleanup;
    if (silenceCount == 0 && fillerCount >= 1) {
        cleanup = counted(fillerCount, "1 filler", "fillers");
    } else if (fillerCount == 0 && silenceCount >= 1) {
        cleanup = counted(silenceCount, "1 silence", "silences");
    } else {
        cleanup = fmt::format("{} silence{} and {} filler{}", silenceCount, silenceCount == 1 ? "" : "s",
                              fillerCount, fillerCount == 1 ? "" : "s");
    }
    return fmt::format("You accepted {} and {} that haven't been removed yet. {}",
                       counted(retakeCount, "1 flagged take", "flagged takes"), cleanup,
                       removalAdvice("them", isSignedIn, autoUploadEnabled));
}

std::string removeSilencesPanelSubtitle(int count, std::string_view saved) {
    return fmt::format("{} found — up to {} shorter", counted(count, "1 silence", "silences"), saved);
}

std::string removeSilencesCommit(int count, std::string_view saved) {
    return withSaved(counted(count, "1 Silence", "Silences"), saved);
}

std::string removeSilencesCommitted(int count) {
    return count == 1 ? "Removed 1 item" : fmt::format("Removed {} items", count);
}

std::string removeSilencesAndFillersCommit(int silenceCount, int fillerCount, std::string_view saved) {
    const std::string fillers = counted(fillerCount, "1 Filler", "Fillers");
    if (silenceCount == 0 && fillerCount >= 1) return withSaved(fillers, saved);
    if (silenceCount > 0 && fillerCount == 0) return removeSilencesCommit(silenceCount, saved);
    return withSaved(counted(silenceCount, "1 Silence", "Silences") + " & " + fillers, saved);
}

std::string fillersBannerTitle(int count) {
    return counted(count, "1 filler word found", "filler words found");
}

std::string fillersSectionSubtitle(int count) {
    return counted(count, "1 vocalized filler (um, uh…) with quiet padding on both sides",
                   "vocalized fillers (um, uh…) with quiet padding on both sides");
}

std::string retakesBannerTitle(int count) {
    return counted(count, "1 take flagged for removal", "takes flagged for removal");
}

std::string retakesPanelSubtitle(int flagCount, int takeCount, std::optional<std::string_view> saved) {
    const std::string takes = counted(takeCount, "1 take", "takes");
    std::string text = takeCount < flagCount ? fmt::format("{} flags merged into {}", flagCount, takes)
                                             : takes + " flagged while recording";
    if (saved) text += fmt::format(" — up to {} shorter", *saved);
    return text;
}

std::string retakesCommit(int count, std::string_view saved) {
    return withSaved(counted(count, "1 Flagged Take", "Flagged Takes"), saved);
}

std::string typingSpeedupBannerTitle(int count, std::string_view saved) {
    if (count == 1) return fmt::format("Long typing section detected — speed it up 2× and save {}", saved);
    return fmt::format("{} long typing sections detected — speed them up 2× and save {}", count, saved);
}

std::string timelineRemovalProposalHint(std::string_view subject, bool accepted) {
    return fmt::format("{}{} Click to hear how removing it would sound.", subject,
                       accepted ? " marked for removal. Not removed until you apply."
                                : " marked to keep. This proposal will not remove it.");
}

std::string replacedCameraChangesMessage(int count) {
    return count == 1 ? "Replaced 1 camera change" : fmt::format("Replaced {} camera changes", count);
}

std::string voiceTabTagline(bool includesMyVoice) {
    return fmt::format(
        "Turn one recording into other languages — captions and lifelike dubs in 53 languages{}",
        includesMyVoice ? ", even in your own voice." : ".");
}

std::string voiceAddLanguageCTA(std::string_view language, bool includeDub) {
    return includeDub ? fmt::format("Translate & Dub {}", language)
                      : fmt::format("Create {} Captions", language);
}

std::string voiceMoreLanguagesChip(int count) {
    return fmt::format("+{} more", count);
}

std::string voiceCoachAccessibilityLabel(int step) {
    constexpr std::array<std::string_view, 3> labels = {"Add a language", "Pick a voice", "Generate the dub"};
    const int position = std::clamp(step - 1, 0, static_cast<int>(labels.size()) - 1);
    return fmt::format("Getting started, step {} of 3: {}", step, labels[static_cast<size_t>(position)]);
}

std::string voiceDubCompletedCount(int done, int total) {
    return fmt::format("{} of {} complete", done, total);
}

std::string voiceCoverageGapWarning(std::string_view language, double translatedEnd, double sourceEnd) {
    return fmt::format(
        "{} captions stop at {:.1f}s but speech continues to {:.1f}s — content may be missing. Translate "
        "Again "
        "restores it.",
        language, translatedEnd, sourceEnd);
}

std::string voiceCoverageGapWarningGeneric(std::string_view language, double seconds) {
    return fmt::format(
        "{} captions may be missing ~{:.1f}s of speech. Translate Again restores the full track.", language,
        seconds);
}

std::string voiceDubOverrunBody(double seconds) {
    return fmt::format(
        "The dub runs about {}s past the video. Video duration stays unchanged, so that speech is not "
        "included. "
        "Shorten the flagged captions, then Regenerate dub.",
        std::max<int64_t>(roundedWholeSeconds(seconds), 1));
}

std::string voiceDubOverrunBanner(double seconds) {
    return fmt::format(
        "This dub is about {}s longer than the video. Video duration stays unchanged; speech past the ending "
        "is not "
        "included.",
        std::max<int64_t>(roundedWholeSeconds(seconds), 1));
}

std::string voiceDubOverrunUnfitCues(int count) {
    if (count == 1)
        return "1 caption is still tight for its time slot — tap it below to shorten, then Regenerate dub.";
    return fmt::format(
        "{} captions are still tight for their time slots — tap one below to shorten, then Regenerate dub.",
        count);
}

std::string voiceDubShortenTarget(int now, int target) {
    return fmt::format("Now {} characters · target about {} (estimate).", now, target);
}

std::string captionsInstallGuidanceMultilingual(std::string_view language, int mb) {
    return fmt::format(
        "For {} and other languages. Private on this computer. About ~{} MB · fitted for your computer.",
        language, mb);
}

std::string captionsRemoveTitle(std::optional<std::string_view> languageName) {
    return languageName ? fmt::format("Remove {} Captions", *languageName) : "Remove Captions";
}

std::string captionsReviewPill(int count) {
    return counted(count, "1 Word to Review", "Words to Review");
}

}  // namespace doziv::StudioModeCopy
