#pragma once
#include "Utilities/UserDefaults.h"

#include <string>
#include <string_view>

namespace doziv {

// Captions, voice and speech-service settings.
// A switch reads a stored Boolean, anything else as its default.
class VoiceCaptionsSettings {
public:
    static constexpr std::string_view studioVoiceAndLanguageEnabledKey = "enableStudioVoiceAndLanguage";
    static bool isStudioVoiceAndLanguageEnabled();
    static void setStudioVoiceAndLanguageEnabled(bool enabled);
    static constexpr std::string_view myVoiceCloningEnabledKey = "enableMyVoiceCloning";
    static bool isMyVoiceCloningEnabled();
    static void setMyVoiceCloningEnabled(bool enabled);
    static constexpr std::string_view ttsTonePresetsEnabledKey = "enableTTSTonePresets";
    static bool isTTSTonePresetsEnabled();
    static void setTTSTonePresetsEnabled(bool enabled);
    static constexpr std::string_view ttsReduceSilenceEnabledKey = "enableTTSReduceSilence";
    static bool isTTSReduceSilenceEnabled();
    static void setTTSReduceSilenceEnabled(bool enabled);
    static constexpr std::string_view ttsWebSocketTimestampsEnabledKey = "enableTTSWebSocketTimestamps";
    static bool isTTSWebSocketTimestampsEnabled();
    static void setTTSWebSocketTimestampsEnabled(bool enabled);
    static constexpr std::string_view dubSpeedFitEnabledKey = "enableDubSpeedFit";
    static bool isDubSpeedFitEnabled();
    static void setDubSpeedFitEnabled(bool enabled);
    static constexpr std::string_view dubGapBorrowingEnabledKey = "enableDubGapBorrowing";
    static bool isDubGapBorrowingEnabled();
    static void setDubGapBorrowingEnabled(bool enabled);
    static constexpr std::string_view dubCueNormalizationEnabledKey = "enableDubCueNormalization";
    static bool isDubCueNormalizationEnabled();
    static void setDubCueNormalizationEnabled(bool enabled);
    static constexpr std::string_view voiceTempKeyTransportEnabledKey = "enableVoiceTempKeyTransport";
    static bool isVoiceTempKeyTransportEnabled();
    static void setVoiceTempKeyTransportEnabled(bool enabled);
    static constexpr std::string_view captionsSoftOfferEnabledKey = "enableCaptionsSoftOffer";
    static bool isCaptionsSoftOfferEnabled();
    static void setCaptionsSoftOfferEnabled(bool enabled);

    static constexpr std::string_view sonioxUsageReportEnabledKey = "enableSonioxUsageReport";
    static constexpr std::string_view voiceUploadBytesPerSecondKey = "voiceObservedUploadBytesPerSecond";
    static constexpr std::string_view localWhisperCaptionsEnabledKey = "enableLocalWhisperCaptions";
    static constexpr std::string_view useCloudTranscriptionKey = "useCloudTranscription";
    static constexpr std::string_view captionsSoftOfferDismissedKey = "captionsSoftOfferDismissed";
    static constexpr std::string_view captionsFirstVisitModeShownKey = "captionsFirstVisitModeShown";
    static constexpr std::string_view studioCaptionsPreferredPresetKey = "studioCaptionsPreferredPreset";
    static constexpr std::string_view studioCaptionsLanguageHintKey = "studioCaptionsLanguageHint";
    static constexpr std::string_view studioLastUsedVoiceNarratorKey = "studioLastUsedVoiceNarrator";
    static constexpr std::string_view studioHasGeneratedFirstDubKey = "studioHasGeneratedFirstDub";

    // Usage reports are always sent unless the caller honours a local opt-out (the development
    // build does), then the switch decides.
    static bool resolvedSonioxUsageReportEnabled(const UserDefaults& defaults, bool honoursLocalOptOut);
    static bool isSonioxUsageReportEnabled();
    static void setSonioxUsageReportEnabled(bool enabled);
    static double voiceObservedUploadBytesPerSecond();
    static void setVoiceObservedUploadBytesPerSecond(double bytesPerSecond);
    // Off only when stored false (the remote kill switch joins with the captions engine).
    static bool isLocalWhisperCaptionsEnabled();
    static void setLocalWhisperCaptionsEnabled(bool enabled);
    static bool useCloudTranscription();
    static void setUseCloudTranscription(bool use);
    static bool hasDismissedCaptionsSoftOffer();
    static void setHasDismissedCaptionsSoftOffer(bool dismissed);
    static bool hasShownCaptionsFirstVisitMode();
    static void setHasShownCaptionsFirstVisitMode(bool shown);
    static std::string studioCaptionsPreferredPreset();
    static void setStudioCaptionsPreferredPreset(std::string_view preset);
    static std::string studioCaptionsLanguageHint();
    static void setStudioCaptionsLanguageHint(std::string_view hint);
    static std::string studioLastUsedVoiceNarrator();
    static void setStudioLastUsedVoiceNarrator(std::string_view narrator);
    static bool studioHasGeneratedFirstDub();
    static void setStudioHasGeneratedFirstDub(bool generated);
};

}  // namespace doziv
