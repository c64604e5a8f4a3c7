#pragma once
// The words of the studio, sharing, the library, sign-in, captions, voice, guides and agent prompts:
// English literals in one place, so the product speaks in one voice. Shortcuts are named the Linux way
// (Ctrl, Alt, Shift, Super) and the user's machine is "this computer".
#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace doziv::StudioModeCopy {

// Share outcomes, permissions, captions, library uploads and sign-in
inline constexpr std::string_view deferredRenderQueuedTitle = "Previous Recording Queued";
inline constexpr std::string_view deferredRenderQueuedMessage = "It will finish processing after this one.";
inline constexpr std::string_view deferredRenderFinishedTitle = "Earlier Recording Finished";
inline constexpr std::string_view deferredRenderFinishedMessage =
    "The share-ready version is in My Recordings.";
inline constexpr std::string_view deferredRenderFinishedUploadingMessage =
    "The share-ready version is uploading from My Recordings.";
inline constexpr std::string_view deferredRenderFinishedWithoutCameraTitle =
    "Earlier Recording Finished Without Camera";
inline constexpr std::string_view deferredRenderFinishedWithoutCameraMessage =
    "Its camera couldn't be included, so the share-ready version in My Recordings is screen-only.";
inline constexpr std::string_view deferredRenderFinishedWithoutCameraUploadingMessage =
    "Its camera couldn't be included, so the screen-only version is uploading from My Recordings.";
inline constexpr std::string_view deferredRenderUploadFailedTitle = "Couldn't Start Upload";
inline constexpr std::string_view deferredRenderUploadFailedMessage =
    "The share-ready version is still in My Recordings — try uploading from there.";
inline constexpr std::string_view deferredRenderUploadFailedWithoutCameraMessage =
    "The screen-only version (its camera couldn't be included) is still in My Recordings — try uploading "
    "from there.";
inline constexpr std::string_view deferredRenderFailedTitle = "Couldn't Finish Earlier Recording";
inline constexpr std::string_view deferredRenderFailedMessage =
    "The original recording is safe in My Recordings — you can re-render it from there.";
inline constexpr std::string_view deferredRenderInterruptedTitle = "Earlier Share Interrupted";
inline constexpr std::string_view deferredRenderInterruptedMessage =
    "It stopped before it finished. The recording is safe in My Recordings — share it again from there.";
inline constexpr std::string_view guidesHandoffFallbackTitle = "Couldn't carry over the previous guide";
inline constexpr std::string_view guidesHandoffFallbackMessage =
    "No steps from the previous guide matched this recording, so a fresh guide was generated. The original "
    "guide is unchanged.";
inline constexpr std::string_view guideReviewShareBakeFailedBody =
    "Walkthrough zooms and video Steps couldn’t be applied — the guide files are still attached.";
inline constexpr std::string_view guideExportBrandLinePrefix = "Made with";
inline constexpr std::string_view guideExportBrandFooter = "Made with Doziv — free at";
inline constexpr std::string_view studioCloseGuideUpdateTitle = "Update the guide page?";
inline constexpr std::string_view studioCloseGuideUpdateMessage =
    "You changed this guide. The video is unchanged, so sharing updates the guide page in place — same link.";
inline constexpr std::string_view studioCloseGuideUpdateButton = "Update Guide Page";
inline constexpr std::string_view studioCloseGuideDontUpdateButton = "Don't Update This Time";
inline constexpr std::string_view studioCloseGuideGoBackButton = "Go Back";
inline constexpr std::string_view studioCloseGuideForkTitle =
    "Your video changed — this creates a new guide page";
inline constexpr std::string_view studioCloseGuideForkMessage =
    "Sharing uploads the edited video and creates a new guide page with a new link. The current guide link "
    "keeps the old version. You can delete the previous page later from the guide's Share bar.";
inline constexpr std::string_view studioCloseGuideForkContinueButton = "Continue";
inline constexpr std::string_view retakeMarkHotkeyDisplayName = "Mark to Cut";
inline constexpr std::string_view liveRewindHotkeyDisplayName = "Voze Duvoru";
inline constexpr std::string_view stepMarkerHotkeyDisplayName = "Step Markers";
inline constexpr std::string_view stepMarkerUndoHotkeyDisplayName = "Remove Last Step";
inline constexpr std::string_view ledgerHUDZooms =
    "Smart Dazu needs Accessibility — grant it in Settings → Permissions";
inline constexpr std::string_view ledgerHUDGuideStepNames =
    "Guide step names need Accessibility — grant it in Settings → Permissions";
inline constexpr std::string_view ledgerHUDKeystrokes =
    "Keystrokes need Accessibility — grant it in Settings → Permissions";
inline constexpr std::string_view ledgerHUDWindowActivation =
    "Window wasn't brought to front — Accessibility is off (recording is unaffected)";
inline constexpr std::string_view ledgerHUDCamera =
    "Camera off — grant Camera access in Settings → Permissions";
inline constexpr std::string_view ledgerHUDMicrophone =
    "Recording without audio — grant Microphone access in Settings → Permissions";
inline constexpr std::string_view ledgerHUDScreen = "Screen Recording permission was revoked";
inline constexpr std::string_view permissionSummaryMultiTitlePrefix = "This recording is missing ";
inline constexpr std::string_view permissionSummaryAction = "Open Settings";
inline constexpr std::string_view permissionSummarySoundAction = "Open Sound Settings";
inline constexpr std::string_view permissionSummaryZoomsTitle = "No zooms were recorded";
inline constexpr std::string_view permissionSummaryZoomsCause =
    "Accessibility access is off, so clicks can't be detected reliably. Enable it in Settings › Permissions.";
inline constexpr std::string_view permissionSummaryGuideStepNamesTitle = "Guide steps have generic names";
inline constexpr std::string_view permissionSummaryGuideStepNamesCause =
    "Accessibility access is off, so button names couldn't be read.";
inline constexpr std::string_view permissionSummaryKeystrokesTitle = "Keystrokes weren't shown";
inline constexpr std::string_view permissionSummaryKeystrokesCause =
    "Accessibility access is off. Enable it in Settings › Permissions.";
inline constexpr std::string_view permissionSummaryWindowActivationTitle =
    "The window may not have been brought forward";
inline constexpr std::string_view permissionSummaryWindowActivationCause =
    "Accessibility access is off. Enable it in Settings › Permissions.";
inline constexpr std::string_view permissionSummaryCameraTitle = "Camera wasn't recorded";
inline constexpr std::string_view permissionSummaryCameraCause =
    "Camera access is off. Enable it in Settings › Permissions.";
inline constexpr std::string_view permissionSummaryMicrophoneTitle = "No microphone audio";
inline constexpr std::string_view permissionSummaryMicrophoneCause =
    "Microphone access is off. Enable it in Settings › Permissions.";
inline constexpr std::string_view permissionSummaryScreenTitle = "Recording stopped early";
inline constexpr std::string_view permissionSummaryScreenCause =
    "Screen Recording permission was revoked during the recording.";
inline constexpr std::string_view permissionSummaryMicSilenceTitle = "No microphone sound was captured";
inline constexpr std::string_view permissionSummaryMicSilenceCause =
    "The mic delivered silence. Check Sound Settings › Input, then record again.";
inline constexpr std::string_view windowCaptureRecordingStyleNote =
    "Window capture records with Rurudi zur Ev — Creator needs full screen or region.";
inline constexpr std::string_view shareBubbleSavedOnThisMacTitle = "Saved on this computer";
inline constexpr std::string_view shareBubbleRecordingFailedTitle = "Recording didn't finish";
inline constexpr std::string_view shareBubbleRecordingUnverifiedTitle = "Saved, but couldn't be verified";
inline constexpr std::string_view shareBubbleDeliveryDubbed = "Dubbed";
inline constexpr std::string_view shareBubbleVideoDeletedOnDoziv =
    "This video was deleted on Doziv. Share again to get a new link.";
inline constexpr std::string_view addZoomsFailedTitle = "Couldn't add zooms";
inline constexpr std::string_view addZoomsFailedMessage =
    "Your original recording is still shared. Try Edit from the Library.";
inline constexpr std::string_view cameraDropToastTitle = "Shared Without Camera";
inline constexpr std::string_view cameraDropToastMessage =
    "The camera track couldn't be included in this video, so it was shared screen-only.";
inline constexpr std::string_view flatShareMissingOverlaysTitle = "Cursor Effects Not in This File";
inline constexpr std::string_view flatShareMissingOverlaysMessage =
    "The cursor effects couldn't be added to this video, so it was shared without them. Open Adjust Marked "
    "Zooms to export them.";
inline constexpr std::string_view previousVersionsAccountChanged =
    "Your sign-in changed. Open Delete Previous Versions again to confirm the videos for this account.";
inline constexpr std::string_view shareBubblePreviousVersionsDeleteFailed =
    "Some previous versions couldn’t be deleted. Check your connection and try again.";
inline constexpr std::string_view saveForLaterFailedMessage =
    "Couldn't save your draft. Your edits are still here — try again, or share now.";
inline constexpr std::string_view supersedeReviewTitle = "What About Your Unfinished Recording?";
inline constexpr std::string_view supersedeParkAndRecord = "Keep It For Later";
inline constexpr std::string_view supersedeKeepEditing = "Cancel";
inline constexpr std::string_view maskRenderFailedMessage =
    "Couldn't apply your masks, so nothing was shared. Retry, or remove the masks in the editor.";
inline constexpr std::string_view voiceRenderFailedMessage =
    "Could not prepare this language version. Your original recording is unchanged. Reopen the video and try "
    "sharing again.";
inline constexpr std::string_view designRenderFailedMessage =
    "Couldn't apply your design — the backdrop, canvas, camera or audio changes — so nothing was shared yet. "
    "Share the original recording, or reopen the video and try again.";
inline constexpr std::string_view shareRenderFailedMessage =
    "Couldn't prepare the video for sharing, so nothing was shared yet. Share the original recording, or "
    "reopen the video and try again.";
inline constexpr std::string_view originalShareRenderFailedMessage =
    "Couldn't prepare the original recording for sharing, so nothing was shared yet. Try sharing the "
    "original recording again, or reopen the video.";
inline constexpr std::string_view cameraDropTitle = "Camera Track Unavailable";
inline constexpr std::string_view cameraDropMessage =
    "Your camera couldn't be included in this video. Share it screen-only, or cancel to stay in the editor.";
inline constexpr std::string_view cameraDropShareAnyway = "Share Screen-Only";
inline constexpr std::string_view cameraDropCancel = "Cancel";
inline constexpr std::string_view languageShareFailedMessage =
    "Open the recording in Studio and share again.";
inline constexpr std::string_view languageShareStoppedMessage =
    "Sharing was stopped. Open the recording in Studio to share again.";
inline constexpr std::string_view voiceDiskWarnTitle = "Many Language Exports";
inline constexpr std::string_view captionsLocalTemporarilyUnavailable =
    "On this computer captions are temporarily unavailable. Use Enhanced for now, or check for a Doziv "
    "update.";
inline constexpr std::string_view captionsLocalUnavailable =
    "On this computer captions are turned off in this build.";
inline constexpr std::string_view captionsRequiresAppleSilicon =
    "Captions on this computer require a 64-bit processor with AVX2 or NEON.";
inline constexpr std::string_view captionsDiskBlocked =
    "Free up disk space to install captions on this computer.";
inline constexpr std::string_view captionsLowMemoryCaution =
    "This computer has limited memory — captions may run slowly.";
inline constexpr std::string_view captionsDiskCaution =
    "This download is large for free space on this computer.";
inline constexpr std::string_view captionsInstallNeeded =
    "Install the captions engine for this language to generate on this computer.";
inline constexpr std::string_view captionsTokenizerNeedsRepair =
    "The captions engine needs to finish setup. Choose Install to complete it (a few MB).";
inline constexpr std::string_view captionsDownloadInterrupted =
    "Download interrupted. Check your connection and try again.";
inline constexpr std::string_view captionsGenerateNoKey = "Sign in to generate captions from your audio.";
inline constexpr std::string_view captionsGenerateNoAudio =
    "This recording has no audio track to transcribe.";
inline constexpr std::string_view captionsAudioTooLargeForCloud =
    "This recording's audio is too large to upload for Enhanced captions. Try On this computer captions "
    "instead.";
inline constexpr std::string_view captionsEnhancedNeedsNetwork =
    "Enhanced needs a network connection. Try again when you're online.";
inline constexpr std::string_view captionsLocalStalled =
    "Captions stopped making progress on this computer. Try again, or use Enhanced for this take.";
inline constexpr std::string_view captionsTooLongForLocal =
    "This recording is too long for On this computer captions. Enhanced cloud captions can handle it.";
inline constexpr std::string_view myVoiceTitle = "My Voice";
inline constexpr std::string_view myVoiceReadScript =
    "I’m creating a digital copy of my voice, and I consent to Doziv using it to narrate my videos. Now my "
    "videos can speak any language — and still sound like me.";
inline constexpr std::string_view recordingLocallyHint =
    "Recording locally — sign in for instant share links";
inline constexpr std::string_view recordingLocallyHintA11y =
    "Recording locally. Sign in for instant share links.";
inline constexpr std::string_view recordingLocallyGuideHint =
    "Recording locally — sign in so AI writes your guide";
inline constexpr std::string_view recordingLocallyGuideHintA11y =
    "Recording locally. Sign in so AI writes your guide.";
inline constexpr std::string_view signInControlLabel = "Sign In";
inline constexpr std::string_view signInControlLabelEllipsis = "Sign In…";
inline constexpr std::string_view signInDefaultTagline = "You are one step away from making great videos";
inline constexpr std::string_view signInReasonShareLink = "Sign in to get a share link";
inline constexpr std::string_view signInReasonUploadRecordings = "Sign in to upload your recordings";
inline constexpr std::string_view signInReasonGuideAI = "Sign in so AI writes your guide";
inline constexpr std::string_view signInReasonGuideUpdate = "Sign in so AI updates your guide";
inline constexpr std::string_view signInReasonTranslateGuide = "Sign in to translate this guide";
inline constexpr std::string_view signInReasonCaptions = "Sign in to generate captions automatically";
inline constexpr std::string_view signInReasonVoiceTranslate = "Sign in to translate captions";
inline constexpr std::string_view signInReasonMyVoice = "Sign in to check My Voice availability";
inline constexpr std::string_view signInReasonRequestRecording = "Sign in to request a recording";
inline constexpr std::string_view reviewTitle = "Your Marked Zooms Are Ready";
inline constexpr std::string_view reviewWindowTitle = "Your Marked Zooms Are Ready";
inline constexpr std::string_view previewMoments = "Preview Moments";
inline constexpr std::string_view gotIt = "Got It";
inline constexpr std::string_view zoomMomentsSection = "Your Marked Zooms";
inline constexpr std::string_view editMoment = "Edit Marked Dazu";
inline constexpr std::string_view selectMomentToEdit = "Select A Marked Dazu To Edit";
inline constexpr std::string_view noZoomMoments = "No Marked Zooms";
inline constexpr std::string_view zoomsEmptyTitle = "No Zooms Yet";
inline constexpr std::string_view zoomsEmptyBody =
    "Zooms punch in on the action to keep viewers focused. Move the playhead to a moment, then add a zoom.";
inline constexpr std::string_view zoomsEmptyHintDefault = "Move the playhead to where you want to zoom in.";
inline constexpr std::string_view applyAndShare = "Share Video";
inline constexpr std::string_view applyAndSaveLocal = "Export Video";
inline constexpr std::string_view applyFooterHelp =
    "Applies your edits — captions, zooms, cuts — and uploads the video for a share link.";
inline constexpr std::string_view applyFooterHelpNoEdits =
    "Creates your finished video and uploads it for a share link.";
inline constexpr std::string_view applyFooterHelpAutoUploadOff =
    "Creates the finished video with your edits in My Recordings on this computer. Auto Upload is off — "
    "upload it from the share window when you want a link.";
inline constexpr std::string_view applyFooterHelpSignedOut =
    "Creates the finished video with your edits in My Recordings on this computer. Sign in to get an instant "
    "share link.";
inline constexpr std::string_view windowCloseSharesHelp = "Closes the editor and shares your video.";
inline constexpr std::string_view signInForShareLinkCTA = "Sign in to get a share link";
inline constexpr std::string_view signInForShareLinkHelp =
    "Sign in to upload this recording and copy a share link";
inline constexpr std::string_view uploadForShareLinkCTA = "Upload & get a share link";
inline constexpr std::string_view uploadForShareLinkHelp =
    "Upload this recording to Doziv and copy a share link";
inline constexpr std::string_view libraryUploadSignInTooltip = "Sign in to upload";
inline constexpr std::string_view libraryUploadSignInStatus =
    "Sign in to upload — this recording will upload right after";
inline constexpr std::string_view libraryUploadShareUploadsWhenReadyStatus =
    "This recording is still being prepared — it will upload automatically when it's ready";
inline constexpr std::string_view libraryUploadShareInProgressStatus =
    "This recording is still being prepared for sharing — upload it once that finishes";
inline constexpr std::string_view librarySignInAction = "Sign In";
inline constexpr std::string_view librarySignInBannerHelp =
    "Sign in to upload these recordings and get share links";
inline constexpr std::string_view libraryFollowThroughUploadAll = "Upload All";
inline constexpr std::string_view libraryFollowThroughNotNow = "Not Now";
inline constexpr std::string_view libraryFollowThroughHelp =
    "Uploads your newest recordings on this computer (up to 20) and adds share links to their rows";
inline constexpr std::string_view libraryNotExportedChip = "Not exported";
inline constexpr std::string_view libraryUploadAllMasksNeedExport =
    "Open the blocked masked recordings in Studio and export their current edits before uploading.";
inline constexpr std::string_view playbackFailedTitle = "Can't Play This Recording";
inline constexpr std::string_view playbackFailedMasterMissing =
    "The recording file can't be found. It may have been moved, deleted, or its drive disconnected.";
inline constexpr std::string_view playbackFailedGeneric =
    "The preview stopped unexpectedly. Try again, or skip to share the original recording.";
inline constexpr std::string_view playbackFailedRetry = "Try Again";
inline constexpr std::string_view shareWithoutZoom = "Share Without Zooms";
inline constexpr std::string_view shareWithoutZoomNowHelp =
    "Skip the zoom effects and share the original recording instead.";
inline constexpr std::string_view shareWithoutZoomNowHelpWithFootageEdits =
    "Skip the zoom effects — your captions, edits, and design still apply.";
inline constexpr std::string_view revertZooms = "Revert to Recorded Zooms";
inline constexpr std::string_view revertZoomsHelp =
    "Restore the zooms marked while recording. Your captions, trims, and cuts are untouched. Undo brings "
    "your edits back.";
inline constexpr std::string_view resetAllEdits = "Reset All Edits…";
inline constexpr std::string_view resetAllEditsHelp =
    "Put the picture and timing back as recorded. Captions, translations, dubs, masks, and steps stay. Undo "
    "brings your edits back.";
inline constexpr std::string_view resetAllEditsTitle = "Reset All Edits?";
inline constexpr std::string_view resetAllEditsMessage =
    "Zooms, crop, format, trim, cuts, speed-ups, audio, camera, background, cursor, and badges go back to "
    "how they were recorded. Captions, translations, dubs, masks, spotlights, steps, Voze Duvoru cuts, and "
    "the title are kept. You can undo this while the editor is open.";
inline constexpr std::string_view resetAllEditsConfirm = "Reset All";

// Backdrop, design, layout gallery and camera changes
inline constexpr std::string_view backdropChip = "Backdrop";
inline constexpr std::string_view backdropChipHelp =
    "Frame your video on a styled backdrop — choose when it shows, the background, and the style.";
inline constexpr std::string_view backdropModeLabel = "Backdrop Applies";
inline constexpr std::string_view backdropModeOff = "Off";
inline constexpr std::string_view backdropModeFullClip = "Full Video";
inline constexpr std::string_view backdropModeZoomsOnly = "Zooms Only";
inline constexpr std::string_view backdropModeHelp =
    "Choose when the backdrop styling appears. Full Video keeps it throughout; Zooms Only brings it in with "
    "each zoom. Off removes that styling. Canvas format and layout stay as selected.";
inline constexpr std::string_view backdropDefaultsScopeNote =
    "Changes apply to this video. Save a preset to reuse the look.";
inline constexpr std::string_view cinematicBackdrop = "Cinematic Backdrop";
inline constexpr std::string_view cinematicBackdropHelp = "Float the zoom on a blurred backdrop.";
inline constexpr std::string_view cinematicBackdropUnavailable =
    "Cinematic backdrop isn't available for this clip — showing standard zoom preview.";
inline constexpr std::string_view backdropBackgroundLabel = "Background";
inline constexpr std::string_view backdropWallpapersLabel = "Wallpapers & Images";
inline constexpr std::string_view backgroundTabColors = "Colors";
inline constexpr std::string_view backgroundTabWallpapers = "Wallpapers";
inline constexpr std::string_view backgroundTabImage = "Image";
inline constexpr std::string_view backgroundShowLess = "Less";
inline constexpr std::string_view backgroundShowLessHelp = "Show Fewer Backgrounds";
inline constexpr std::string_view backdropBackgroundBlur = "Blur";
inline constexpr std::string_view backdropBackgroundBlurHelp = "A soft blurred echo of your own video";
inline constexpr std::string_view backdropBackgroundCustom = "Custom Color";
inline constexpr std::string_view backdropBackgroundImage = "Your Image";
inline constexpr std::string_view backdropBackgroundImageHelp =
    "Use your own image as the background — great for brand backdrops.";
inline constexpr std::string_view backdropImagePickerTitle = "Choose a Background Image";
inline constexpr std::string_view backdropImageBlur = "Blur";
inline constexpr std::string_view backdropImageDim = "Dim";
inline constexpr std::string_view backdropImageAdjustHelp =
    "Soften and darken your image so the video stays the star.";
inline constexpr std::string_view backdropImageImportFailedTitle = "Couldn’t Use This Image";
inline constexpr std::string_view backdropImageImportFailedMessage =
    "Your current background is unchanged. Try another image and check that it can be opened and that "
    "there’s space to save it on this computer.";
inline constexpr std::string_view backdropImageUnavailable =
    "This background image is unavailable. Preview and export use a dark background until you choose the "
    "image again or select another background.";
inline constexpr std::string_view backdropGradientAngle = "Angle";
inline constexpr std::string_view backdropGradientAngleHelp = "Rotate the gradient direction.";
inline constexpr std::string_view backdropStyleLabel = "Style";
inline constexpr std::string_view backdropStyleSubtle = "Subtle";
inline constexpr std::string_view backdropStyleBalanced = "Balanced";
inline constexpr std::string_view backdropStyleBold = "Bold";
inline constexpr std::string_view backdropStyleHelp =
    "How much breathing room and shadow the framed video gets.";
inline constexpr std::string_view backdropStyleSizeOwnedByLayoutNote =
    "Frame size follows Padding for this layout — Style adjusts corners and shadow.";
inline constexpr std::string_view stageScreenInsetPaddingNote =
    "Padding controls the screen inset on Stage sections. Camera position and size are separate.";
inline constexpr std::string_view stageScreenInsetStyleNote =
    "Style controls the screen inset on Stage sections while Padding is off. Camera position and size are "
    "separate.";
inline constexpr std::string_view stageScreenInsetStyleOffNote =
    "Style is off. Stage uses its default screen inset; Padding can override it.";
inline constexpr std::string_view stageScreenInsetStyleUnavailableNote =
    "Style is unavailable. Stage uses its default screen inset; Padding can override it.";
inline constexpr std::string_view backdropPresetsLabel = "Backdrop Presets";
inline constexpr std::string_view backdropPresetSave = "Save Current…";
inline constexpr std::string_view backdropPresetSaveHelp =
    "Save this backdrop look to reuse on any recording.";
inline constexpr std::string_view backdropPresetNamePlaceholder = "Preset name";
inline constexpr std::string_view backdropPresetSaveConfirm = "Save";
inline constexpr std::string_view backdropPresetDelete = "Delete";
inline constexpr std::string_view backdropPresetLimitNote =
    "Preset limit reached — delete one to save a new look.";
inline constexpr std::string_view designChip = "Design";
inline constexpr std::string_view designChipHelp =
    "Style your video — background, frame, and export canvas in one place.";
inline constexpr std::string_view designPanelPurpose = "Set your video’s format, framing, and background.";
inline constexpr std::string_view designPanelCanvasSection = "Canvas";
inline constexpr std::string_view designPanelCanvasFormatLabel = "Format";
inline constexpr std::string_view designPanelScenePauseNote =
    "Camera scenes pause on social formats — they come back on Original.";
inline constexpr std::string_view unifiedPaddingHelp =
    "Breathing room around your video — one slider, applied to whatever frames the picture right now.";
inline constexpr std::string_view layoutGalleryChip = "Layouts";
inline constexpr std::string_view layoutGalleryChipHelp =
    "Choose how your screen and camera share the frame — picture-in-picture, side by side, stage, and more.";
inline constexpr std::string_view layoutGalleryTitle = "Camera Layouts";
inline constexpr std::string_view layoutGalleryScopeWholeVideo = "Whole Video";
inline constexpr std::string_view layoutGalleryScopeScene = "Selected Scene";
inline constexpr std::string_view layoutGalleryPaddingLabel = "Padding";
inline constexpr std::string_view layoutGalleryPaddingHelp =
    "How far the screen sits from the edges so the background shows around it — slide to Off for "
    "edge-to-edge.";
inline constexpr std::string_view layoutGalleryPaddingOff = "Off";
inline constexpr std::string_view layoutGalleryLockedHelp =
    "This layout is turned off — turn on Camera Layouts in Settings → Dazu & Export to use it.";
inline constexpr std::string_view layoutGalleryOverlayLockedNote =
    "Canvas reflow and backdrop aren't available while Design compose is off — cursor effects export without "
    "the framed look.";
inline constexpr std::string_view cameraScopePromptTitle = "Apply This Change…";
inline constexpr std::string_view cameraScopeFromHereFormat = "From This Point On (%@)";
inline constexpr std::string_view cameraScopeFromHereHelp =
    "Splits the camera timeline here — everything before keeps its current look";
inline constexpr std::string_view cameraScopeWholeVideo = "Whole Video";
inline constexpr std::string_view cameraScopeWholeVideoHelp =
    "Applies everywhere, replacing any camera scenes";
inline constexpr std::string_view cameraScopeRememberToggle = "Don't Ask Again";
inline constexpr std::string_view cameraScopeDefaultNoteFormat = "Layout Changes Apply: %@";
inline constexpr std::string_view cameraScopeDefaultFromHere = "From the Playhead";
inline constexpr std::string_view cameraScopeDefaultWholeVideo = "Whole Video";
inline constexpr std::string_view cameraScopeDefaultReset = "Ask Again";
inline constexpr std::string_view cameraScopeDefaultResetHelp = "Go back to choosing per change";
inline constexpr std::string_view layoutScopeLabel = "Applies To";
inline constexpr std::string_view layoutScopeFromHere = "From Here";
inline constexpr std::string_view layoutScopeThisScene = "This Scene";
inline constexpr std::string_view layoutScopeHelp =
    "Where the next layout applies — the whole video, from the playhead on, or just the selected scene.";
inline constexpr std::string_view layoutScopeFromHereRangeFormat =
    "Changes %@–%@, until the next layout change";
inline constexpr std::string_view layoutScopeSceneUnavailableHelp =
    "Select an editable scene or choose Whole video";
inline constexpr std::string_view canvasStackGlobalScopeHelp =
    "Stack position and height apply to the whole video. Choose Whole video to edit them.";
inline constexpr std::string_view sceneCardTitle = "Camera Changes";
inline constexpr std::string_view sceneCardUnifiedTitle = "Changes Over Time";
inline constexpr std::string_view sceneCardStatusWholeVideo = "Same Look for the Whole Video";
inline constexpr std::string_view sceneCardStatusWholeVideoShort = "Whole Video";
inline constexpr std::string_view sceneCardWholeVideoApplied = "Applied to Whole Video";
inline constexpr std::string_view sceneCardStatusCountFormat = "%d Looks — Click One in the Timeline";
inline constexpr std::string_view sceneCardStatusCountShortFormat = "%d Looks";
inline constexpr std::string_view sceneCardStatusEditingFormat = "Editing %@";
inline constexpr std::string_view sceneCardSelectedFormat = "%@ from %@";
inline constexpr std::string_view sceneCardCanvasLockedSummary = "Original Canvas Only";
inline constexpr std::string_view sceneCardAdvancedLabel = "Advanced";
inline constexpr std::string_view sceneCardAdvancedHelp = "Manual tools for fine control over camera changes";
inline constexpr std::string_view sceneCardDisclosureHelp =
    "Show or hide the tools for changing the camera over time";
inline constexpr std::string_view sceneHeroOpenOnYou = "Open on You";
inline constexpr std::string_view sceneHeroOpenOnYouHelp =
    "Start full-frame on your camera, then reveal the screen.";
inline constexpr std::string_view sceneHeroOpenOnYouAppliedHelp =
    "Your video already opens on camera — click to select that scene.";
inline constexpr std::string_view sceneHeroCloseOnYou = "Close on You";
inline constexpr std::string_view sceneHeroCloseOnYouHelp =
    "End the video face-to-face, full-frame on your camera.";
inline constexpr std::string_view sceneHeroCloseOnYouAppliedHelp =
    "Your video already closes on camera — click to select that scene.";
inline constexpr std::string_view cameraIntroNudgeMessage = "Want to open on your face? One click.";
inline constexpr std::string_view cameraIntroNudgeTry = "Try It";
inline constexpr std::string_view cameraIntroNudgeTryHelp =
    "Add a 3-second camera intro and play it back — Undo (Ctrl+Z) removes it.";
inline constexpr std::string_view cameraIntroNudgeDismissHelp = "No thanks — don't show this again.";
inline constexpr std::string_view sceneToolAddChange = "Add Change at Playhead";
inline constexpr std::string_view sceneToolAddChangeHelp =
    "Keep the current look before this point — change anything after it";
inline constexpr std::string_view sceneToolAddChangeDisabledHelp =
    "Move the playhead into the video first — a change needs a moment of room on each side";
inline constexpr std::string_view sceneAddChangeLaneHelp = "Add a camera change at the playhead";
inline constexpr std::string_view sceneToolStartOnCamera = "Start on Camera";
inline constexpr std::string_view sceneToolStartOnCameraHelp =
    "Open on the camera full-frame, then reveal the screen";
inline constexpr std::string_view sceneToolEndOnCamera = "End on Camera";
inline constexpr std::string_view sceneToolEndOnCameraHelp = "Close on the camera full-frame";
inline constexpr std::string_view sceneToolExtendNext = "Extend Into Next";
inline constexpr std::string_view sceneToolExtendNextHelp = "This look continues through the next change";
inline constexpr std::string_view sceneToolExtendNextUnavailableHelp =
    "Nothing after this change to extend into";
inline constexpr std::string_view sceneToolRemoveChange = "Remove";
inline constexpr std::string_view sceneToolRemoveChangeHelp =
    "Remove this change — the look before it continues";
inline constexpr std::string_view sceneChipRemoveHelp = "Remove this camera change";
inline constexpr std::string_view sceneToolDone = "Done";
inline constexpr std::string_view sceneToolDoneHelp =
    "Clear the selection. Position and size still follow the camera change at the playhead.";
inline constexpr std::string_view storyboardCardAccessibilityFormat = "Scene %d — %@, %@";
inline constexpr std::string_view storyboardCardHelp =
    "Click to select this scene — edit its look and timing below.";
inline constexpr std::string_view sceneLegacyStatusEmpty = "Whole Video — Split the Lane to Add Scenes";
inline constexpr std::string_view sceneLegacyStatusNoSelection = "No Scene Selected";
inline constexpr std::string_view sceneLegacyIntro = "Intro";
inline constexpr std::string_view sceneLegacyIntroHelp =
    "Open on the camera full-frame, then reveal the screen";
inline constexpr std::string_view sceneLegacyOutro = "Outro";
inline constexpr std::string_view sceneLegacyOutroHelp = "Close on the camera full-frame";
inline constexpr std::string_view sceneLegacyMerge = "Merge";
inline constexpr std::string_view sceneLegacyMergeHelp = "Merge the selected scene with the next one";
inline constexpr std::string_view sceneLegacyMergeUnavailableHelp = "Nothing after this scene to merge with";
inline constexpr std::string_view sceneLegacyMergePrevious = "Merge Previous";
inline constexpr std::string_view sceneLegacyMergePreviousHelp =
    "Merge the selected scene with the previous one";
inline constexpr std::string_view sceneLegacyMergePreviousUnavailableHelp =
    "Nothing before this scene to merge with";
inline constexpr std::string_view sceneLegacyDelete = "Delete";
inline constexpr std::string_view sceneLegacyDeleteHelp =
    "Delete the selected scene (a neighbor absorbs its range)";
inline constexpr std::string_view sceneLegacyDeselect = "Deselect";
inline constexpr std::string_view sceneLegacyDeselectHelp =
    "Clear the selection. Position and size still follow the camera change at the playhead.";

// Camera lane, camera layouts, export canvas, framing and crop
inline constexpr std::string_view quickBarAccessibility = "Camera quick controls";
inline constexpr std::string_view quickBarHideHelp = "Remove the camera from the video";
inline constexpr std::string_view quickBarFullScreenHelp = "Make the camera fill the frame";
inline constexpr std::string_view quickBarMove = "Move";
inline constexpr std::string_view quickBarMoveHelp = "Drag the camera bubble to a new position";
inline constexpr std::string_view quickBarSmallerHelp = "Make the camera bubble smaller";
inline constexpr std::string_view quickBarLargerHelp = "Make the camera bubble larger";
inline constexpr std::string_view scopeToastAppliedFromFormat = "Camera change applied from %@";
inline constexpr std::string_view scopeToastWholeVideoAction = "Whole Video Instead";
inline constexpr std::string_view scopeToastWholeVideoActionHelp =
    "Apply this change everywhere instead of from the playhead";
inline constexpr std::string_view scopeToastUndo = "Undo";
inline constexpr std::string_view scopeToastUndoHelp = "Put the camera back the way it was";
inline constexpr std::string_view replacedCameraChangesUndoHelp =
    "Bring back the camera changes this layout replaced";
inline constexpr std::string_view cameraLaneLabel = "Camera";
inline constexpr std::string_view audioLaneLabel = "Audio";
inline constexpr std::string_view videoLaneLabel = "Video";
inline constexpr std::string_view redactLaneLabel = "Mask";
inline constexpr std::string_view mutedBlockAccessibilityLabel = "Muted audio section";
inline constexpr std::string_view duckedBlockAccessibilityLabelFormat = "Audio section at %d%% volume";
inline constexpr std::string_view sceneSplitLabel = "New Scene";
inline constexpr std::string_view sceneSplitHelp =
    "Start a new camera scene at the playhead — change its layout without touching the rest";
inline constexpr std::string_view sceneCanvasLockedHelp =
    "Camera scenes apply on the Original canvas — switch Canvas to Original to direct scenes";
inline constexpr std::string_view sceneBoundaryHandleHelp = "Drag to move where this scene starts or ends";
inline constexpr std::string_view laneDragCreateHelp =
    "Drag along the lane to add a camera change; click a block to select it";
inline constexpr std::string_view laneBlockMoveHelp =
    "Drag to move this camera change; drag its edges to resize";
inline constexpr std::string_view laneChipMovedSuffix = " · Moved";
inline constexpr std::string_view sceneChipHideHelp = "Hide the camera during this change only";
inline constexpr std::string_view laneChooserTitle = "What Should the Camera Do Here?";
inline constexpr std::string_view laneChooserHideHelp = "Remove the camera for this part of the video";
inline constexpr std::string_view laneChooserCameraFullHelp = "The camera fills the frame for this part";
inline constexpr std::string_view laneChooserCornerHelp = "Camera bubble in the corner for this part";
inline constexpr std::string_view laneChooserSplitHelp = "Screen and camera side by side for this part";
inline constexpr std::string_view laneChooserCancel = "Cancel";
inline constexpr std::string_view laneMenuChangeLook = "Change Look";
inline constexpr std::string_view laneMenuHideHere = "Screen Focus Here";
inline constexpr std::string_view laneMenuSplitHere = "Split at Pointer";
inline constexpr std::string_view laneMenuRemove = "Remove This Change";
inline constexpr std::string_view sceneCardSelectedRangeFormat = "%@ · %@–%@";
inline constexpr std::string_view sceneToolExtendPrevious = "Extend Into Previous";
inline constexpr std::string_view sceneToolExtendPreviousHelp =
    "This look starts earlier, replacing the previous change";
inline constexpr std::string_view sceneToolExtendPreviousUnavailableHelp =
    "Nothing before this change to extend into";
inline constexpr std::string_view sceneRangeNudgeStartEarlierHelp =
    "Start this change earlier (hold Shift for bigger steps)";
inline constexpr std::string_view sceneRangeNudgeStartLaterHelp =
    "Start this change later (hold Shift for bigger steps)";
inline constexpr std::string_view sceneRangeNudgeEndEarlierHelp =
    "End this change earlier (hold Shift for bigger steps)";
inline constexpr std::string_view sceneRangeNudgeEndLaterHelp =
    "End this change later (hold Shift for bigger steps)";
inline constexpr std::string_view sceneSplitRatioHint = "Adjust the split ratio in Layout above";
inline constexpr std::string_view appearanceSceneScopedNote =
    "This change sets the camera's position and size. Shape and frame still apply to the whole video.";
inline constexpr std::string_view appearanceSceneScopedDoneHelp =
    "Clear the selection. Position and size still follow the camera change at the playhead.";
inline constexpr std::string_view appearanceSceneRoutedNote =
    "Position and size edit this camera change. Shape and frame still apply to the whole video.";
inline constexpr std::string_view appearanceSceneHiddenNote =
    "The camera is hidden in this change. Shape and frame still apply to the whole video.";
inline constexpr std::string_view cameraCanvasAppearanceReason =
    "This canvas sets camera shape, size and position. Switch Canvas to Original to adjust them.";
inline constexpr std::string_view cameraFrameNoneHelp =
    "None adds no decorative frame. The recorded border and shadow remain where the layout allows.";
inline constexpr std::string_view geometryStructuralReason =
    "This part's layout places the camera — pick another layout to change it";
inline constexpr std::string_view geometryHiddenReason =
    "The camera is hidden in this part — show it or move the playhead to move it";
inline constexpr std::string_view positionGridLabel = "Position";
inline constexpr std::string_view positionGridHelp =
    "Snap the camera to a spot on the frame — corners, edges, or center. You can still drag it anywhere with "
    "Move.";
inline constexpr std::string_view positionGridSceneRoutedHelp =
    "Snap this part's camera to a spot on the frame — corners, edges, or center.";
inline constexpr std::string_view moveSceneRoutedHelp =
    "Drag this part's camera to a new position on the preview";
inline constexpr std::string_view sizeSceneRoutedHelp = "Camera size for this part of the video";
inline constexpr std::string_view appearanceShapeSceneOwnedNote =
    "This part's layout sets its own camera shape — your shape applies to the rest of the video";
inline constexpr std::string_view appearanceShapeLockedNote =
    "This layout sets the camera's shape — switch layouts to change it";
inline constexpr std::string_view appearanceShapeLockedHelp =
    "Card and split layouts use their own camera shape. Pick As Recorded, Classic Corner, or Stage to choose "
    "a shape.";
inline constexpr std::string_view layoutAsRecordedTitle = "As Recorded";
inline constexpr std::string_view layoutAsRecordedSubtitle = "Keep your original camera placement";
inline constexpr std::string_view layoutClassicCornerTitle = "Classic Corner";
inline constexpr std::string_view layoutClassicCornerSubtitle = "Best for tutorials — camera in the corner";
inline constexpr std::string_view layoutFloatingPresenterTitle = "Floating Presenter";
inline constexpr std::string_view layoutFloatingPresenterSubtitle = "Larger camera card, bottom corner";
inline constexpr std::string_view layoutStageTitle = "Stage";
inline constexpr std::string_view layoutStageSubtitle = "You up front, screen floating behind";
inline constexpr std::string_view layoutSideBySideTitle = "Side by Side";
inline constexpr std::string_view layoutSideBySideScreenLeftTitle = "Side by Side · Screen Left";
inline constexpr std::string_view layoutSideBySideScreenLeftSubtitle = "Screen left, camera right";
inline constexpr std::string_view layoutSideBySideScreenRightTitle = "Side by Side · Screen Right";
inline constexpr std::string_view layoutSideBySideScreenRightSubtitle = "Screen right, camera left";
inline constexpr std::string_view layoutInterviewSplitTitle = "Interview Split";
inline constexpr std::string_view layoutInterviewSplitRightTitle = "Interview Split · Right";
inline constexpr std::string_view layoutInterviewSplitLeftTitle = "Interview Split · Left";
inline constexpr std::string_view layoutInterviewSplitSubtitle = "Camera-first — screen as reference";
inline constexpr std::string_view layoutCameraFocusTitle = "Camera Focus";
inline constexpr std::string_view layoutCameraFocusSubtitle = "Full-frame camera";
inline constexpr std::string_view layoutScreenFocusTitle = "Screen Focus";
inline constexpr std::string_view layoutScreenFocusSubtitle = "No camera";
inline constexpr std::string_view footerHideCamera = "Screen Focus…";
inline constexpr std::string_view splitRatioLabel = "Camera Width";
inline constexpr std::string_view splitRatioHelp =
    "Camera column width for this scope. Video default changes inherited Split widths; scene overrides stay "
    "intact. The screen gets the rest.";
inline constexpr std::string_view splitRatioGlobalScopeHelp =
    "Camera Width applies to the whole video. Choose Whole video to edit it.";
inline constexpr std::string_view layoutGalleryFlipLabel = "Flip Side";
inline constexpr std::string_view layoutGalleryFlipHelp =
    "Move this layout's camera to the other side of the frame.";
inline constexpr std::string_view layoutFavoritesLabel = "Favorites";
inline constexpr std::string_view layoutFavoritesSave = "Save Look";
inline constexpr std::string_view layoutFavoritesSaveHelp =
    "Save the current layout, padding, camera width, shape, and background — reapply on any recording.";
inline constexpr std::string_view layoutFavoritesApplyHelp =
    "Apply this saved look to the whole video — one undo step reverses it.";
inline constexpr std::string_view layoutFavoritesRename = "Rename";
inline constexpr std::string_view layoutFavoritesRenamePrompt = "Rename Look";
inline constexpr std::string_view layoutFavoritesDelete = "Delete";
inline constexpr std::string_view layoutFavoritesDeleteHelp = "Remove this saved look";
inline constexpr std::string_view layoutFavoritesEmpty =
    "No saved looks yet — dial in a layout and save it here.";
inline constexpr std::string_view layoutFavoritesLimitNote =
    "Favorites limit reached — delete one to save a new look.";
inline constexpr std::string_view layoutGalleryBackgroundLabel = "Background";
inline constexpr std::string_view layoutGalleryBackgroundHelp =
    "The canvas behind repositioned layouts — shared with the Backdrop, so the whole video keeps one look.";
inline constexpr std::string_view layoutGalleryMoreCard = "More…";
inline constexpr std::string_view layoutGalleryMoreCardHelp = "Open the full layout gallery";
inline constexpr std::string_view exportCanvasChip = "Canvas";
inline constexpr std::string_view exportCanvasChipHelp =
    "Choose the export shape — keep the original, or reflow to a designed canvas at the size platforms "
    "expect: wide 16:9 (1920×1080), vertical 9:16 (1080×1920), square 1:1 (1080×1080), portrait 4:5 "
    "(1080×1350), or classic 4:3 (1440×1080).";
inline constexpr std::string_view exportCanvasPickerLabel = "Export Canvas";
inline constexpr std::string_view canvasFormatSwitcherPrefix = "Format:";
inline constexpr std::string_view canvasFormatMenuHeading = "Where is this video going?";
inline constexpr std::string_view canvasFormatSwitcherHelp =
    "Pick the destination — Original keeps the recording shape; designed formats reframe the preview to the "
    "exact size platforms expect: wide 16:9 (1920×1080), vertical 9:16 (1080×1920), square 1:1 (1080×1080), "
    "portrait 4:5 (1080×1350), or classic 4:3 (1440×1080). The preview is exactly what exports.";
inline constexpr std::string_view exportCanvasOriginal = "Original";
inline constexpr std::string_view exportCanvasVertical = "Vertical 9:16 — Reels · Shorts · TikTok";
inline constexpr std::string_view exportCanvasSquare = "Square 1:1 — LinkedIn · X · feeds";
inline constexpr std::string_view exportCanvasPortrait45 = "Portrait 4:5 — Instagram · Facebook feed";
inline constexpr std::string_view exportCanvasWide169 = "Wide 16:9 — YouTube · web";
inline constexpr std::string_view exportCanvasClassic43 = "Classic 4:3 — courses · tablet";
inline constexpr std::string_view exportCanvasOriginalCompact = "Original";
inline constexpr std::string_view exportCanvasVerticalCompact = "Vertical 9:16";
inline constexpr std::string_view exportCanvasSquareCompact = "Square 1:1";
inline constexpr std::string_view exportCanvasPortrait45Compact = "Portrait 4:5";
inline constexpr std::string_view exportCanvasWide169Compact = "Wide 16:9";
inline constexpr std::string_view exportCanvasClassic43Compact = "Classic 4:3";
inline constexpr std::string_view exportCanvasOriginalName = "Original";
inline constexpr std::string_view exportCanvasVerticalRatio = "9:16";
inline constexpr std::string_view exportCanvasSquareRatio = "1:1";
inline constexpr std::string_view exportCanvasPortrait45Ratio = "4:5";
inline constexpr std::string_view exportCanvasWide169Ratio = "16:9";
inline constexpr std::string_view exportCanvasClassic43Ratio = "4:3";
inline constexpr std::string_view exportCanvasOriginalCropped = "Original · Cropped";
inline constexpr std::string_view canvasLayoutAdaptationNote =
    "Preset formats, including Wide and Classic, stack visible Split and Stage sections. Screen Focus and "
    "Camera Focus keep their own arrangements. Original layout, position and width settings are kept for "
    "switching back.";
inline constexpr std::string_view cameraEditingBakedNote =
    "Camera is part of the recorded video. Separate camera layout, position and Re-frame edits are "
    "unavailable.";
inline constexpr std::string_view cameraEditingSourceUnavailableNote =
    "The separate camera source or its timing data is unavailable. Camera editing is unavailable for this "
    "recording.";
inline constexpr std::string_view canvasStackHeightLabel = "Camera Height";
inline constexpr std::string_view canvasStackHeightHelp =
    "How much of the canvas the camera card takes — slide between a quarter and half of the frame.";
inline constexpr std::string_view canvasStackHeightCameraHiddenNote = "Applies when the camera is visible.";
inline constexpr std::string_view canvasScreenFillLabel = "Screen";
inline constexpr std::string_view canvasScreenFitOption = "Fit";
inline constexpr std::string_view canvasScreenFillOption = "Fill";
inline constexpr std::string_view canvasScreenFillHelp =
    "Fit shows your whole recording on the card. Fill crops it to fill the card edge-to-edge — zooms stay "
    "centered on what they framed.";
inline constexpr std::string_view canvasFramingLabel = "Framing";
inline constexpr std::string_view canvasFramingHelp =
    "Dazu into the recording inside the card — then drag the video on the preview to choose what stays in "
    "frame. Double-click the video to reset.";
inline constexpr std::string_view canvasFramingReset = "Reset";
inline constexpr std::string_view canvasFramingResetHelp = "Restore the centered, unzoomed framing.";
inline constexpr std::string_view canvasFramingMenuReset = "Reset Framing";
inline constexpr std::string_view canvasFramingHint =
    "Drag the video to choose what stays in frame — pinch or Alt-scroll to zoom, double-click to reset.";
inline constexpr std::string_view canvasFramingFitModeHint =
    "Video fits the canvas — switch to Fill to crop and reframe.";
inline constexpr std::string_view canvasFramingModeLabel = "Motion";
inline constexpr std::string_view canvasFramingModeFixed = "Fixed";
inline constexpr std::string_view canvasFramingModeFollow = "Follow";
inline constexpr std::string_view canvasFramingModeHelp =
    "Fixed keeps your framing still. Follow moves the crop automatically to track your clicks and typing — "
    "the zoom slider sets how tight it follows.";
inline constexpr std::string_view canvasFramingFollowUnavailable =
    "Not enough activity to follow — this recording has too few clicks or typing moments.";
inline constexpr std::string_view canvasFramingFollowActiveHint =
    "Following your activity — dragging holds a spot until you let go. Switch to Fixed for full control.";
inline constexpr std::string_view canvasFramingLockedVerticalHint = "Dazu in to pan up and down";
inline constexpr std::string_view canvasFramingLockedHorizontalHint = "Dazu in to pan left and right";
inline constexpr std::string_view canvasFramingLockedBothHint = "Dazu in to reframe";
inline constexpr std::string_view canvasFramingLockedVerticalNote =
    "Showing the full height — zoom in to reframe up and down.";
inline constexpr std::string_view canvasFramingLockedHorizontalNote =
    "Showing the full width — zoom in to reframe left and right.";
inline constexpr std::string_view canvasFramingLockedBothNote =
    "Showing the full recording — zoom in to reframe.";
inline constexpr std::string_view sourceCropRowLabel = "Crop";
inline constexpr std::string_view sourceCropRowHelp =
    "Trim the edges off the whole video — the export becomes exactly the region you keep. Drag the corners "
    "or edges on the preview; everything outside is removed.";
inline constexpr std::string_view sourceCropEdit = "Edit Crop";
inline constexpr std::string_view sourceCropEditPromoted = "Crop Video…";
inline constexpr std::string_view sourceCropEditHint =
    "Drag the corners or edges to frame your video — everything outside is trimmed";
inline constexpr std::string_view sourceCropReset = "Reset";
inline constexpr std::string_view sourceCropResetHelp = "Restore the full recording frame.";
inline constexpr std::string_view sourceCropFullFrame = "Full frame";
inline constexpr std::string_view sourceCropPresetSwitchNote =
    "Crop applies to the Original format only. Other formats use the full recording — your crop is kept for "
    "when you switch back.";
inline constexpr std::string_view sourceCropHeaderButton = "Crop";
inline constexpr std::string_view sourceCropHeaderButtonHelp =
    "Crop the video — the export becomes exactly the region you keep.";
inline constexpr std::string_view sourceCropAspectFree = "Free";
inline constexpr std::string_view sourceCropAspectChipsHelp =
    "Snap the crop to a shape — drag any corner afterwards to fine-tune.";
inline constexpr std::string_view sourceCropMenuEdit = "Crop Video…";
inline constexpr std::string_view sourceCropMenuReset = "Reset Crop";
inline constexpr std::string_view sourceCropResetUndoMessage = "Crop removed";
inline constexpr std::string_view sourceCropResetUndoAction = "Undo";
inline constexpr std::string_view sourceCropEnterShortcutHelp = "Crop the video (Original format)";
inline constexpr std::string_view sourceCropShortcutHelp = "Commit / cancel the crop while editing";
inline constexpr std::string_view sourceCropNudgeShortcutHelp =
    "Move the crop while editing · Shift for coarse";
inline constexpr std::string_view sourceCropResizeShortcutHelp =
    "Resize the crop while editing · Shift for coarse";
inline constexpr std::string_view sourceCropAspectLockShortcutHelp =
    "Keep proportions while resizing a corner";
inline constexpr std::string_view sourceCropOverlayAccessibility =
    "Crop editor. Drag the corners or edges to choose the region to keep, drag inside to move it. Use arrow "
    "keys to move the crop and Alt with arrow keys to resize it — resizing also works from the full frame. "
    "Hold Shift while dragging a corner to keep the proportions. Press Enter to apply or Escape to cancel.";
inline constexpr std::string_view sourceCropAccessibilityValueFormat = "%d by %d pixels at %d, %d";
inline constexpr std::string_view sourceCropAccessibilityFullFrameFormat = "Full frame, %d by %d pixels";
inline constexpr std::string_view sourceCropCroppedFromFormat = "%@ — cropped from %d × %d";

// Inspector, cursor, re-frame, zoom editing and preview notes
inline constexpr std::string_view studioSelectedCutLabel = "Removed Section";
inline constexpr std::string_view studioSelectedMuteLabel = "Muted Audio";
inline constexpr std::string_view studioSelectedDuckLabelFormat = "Audio at %d%%";
inline constexpr std::string_view studioRestoreSection = "Restore";
inline constexpr std::string_view studioUnmuteSection = "Unmute";
inline constexpr std::string_view studioSelectedCutHint =
    "Drag its edges to adjust · Alt+Left Alt+Right nudges";
inline constexpr std::string_view studioSelectedMuteHint = "Drag its edges to adjust";
inline constexpr std::string_view studioRemoveZoom = "Remove";
inline constexpr std::string_view studioSelectedZoomHint = "↑ ↓ step through zooms · Delete removes";
inline constexpr std::string_view studioZoomStepPrevious = "Previous zoom";
inline constexpr std::string_view studioZoomStepNext = "Next zoom";
inline constexpr std::string_view inspectorTabZooms = "Zooms";
inline constexpr std::string_view inspectorTabCamera = "Camera";
inline constexpr std::string_view inspectorTabDesign = "Design";
inline constexpr std::string_view inspectorTabCursor = "Cursor";
inline constexpr std::string_view inspectorTabZoomsHelp = "Your marked zoom moments and their edits";
inline constexpr std::string_view inspectorTabCameraHelp =
    "Camera layout, appearance, re-frame, options, and camera changes";
inline constexpr std::string_view inspectorTabDesignHelp = "Canvas format, backdrop, and padding";
inline constexpr std::string_view inspectorTabCursorHelp = "Pointer highlight and clicks for this recording";
inline constexpr std::string_view inspectorUndo = "Undo";
inline constexpr std::string_view inspectorRedo = "Redo";
inline constexpr std::string_view inspectorUndoHelp = "Undo (Ctrl+Z)";
inline constexpr std::string_view inspectorRedoHelp = "Redo (Ctrl+Shift+Z)";
inline constexpr std::string_view inspectorHide = "Hide Inspector";
inline constexpr std::string_view inspectorShow = "Show Inspector";
inline constexpr std::string_view inspectorHideHelp =
    "Hide the inspector — timeline takes the full window (Ctrl+Alt+0)";
inline constexpr std::string_view inspectorShowHelp = "Show the inspector (Ctrl+Alt+0)";
inline constexpr std::string_view inspectorRailCollapseHint =
    "Click the selected tab again to hide the panel";
inline constexpr std::string_view smartSuggestionsTitle = "Smart Suggestions";
inline constexpr std::string_view smartSuggestionsExpandHelp = "Show or hide direction suggestions";
inline constexpr std::string_view inspectorLayoutSection = "Layout";
inline constexpr std::string_view inspectorAppearanceSection = "Appearance";
inline constexpr std::string_view inspectorScenesSection = "Scenes";
inline constexpr std::string_view browseLayouts = "Browse Layouts";
inline constexpr std::string_view browseLayoutsHelp =
    "Open the layout gallery — picture-in-picture, side by side, stage, and more";
inline constexpr std::string_view presetStripCanvasLockedNote =
    "This canvas arranges camera and screen for you — pick an arrangement in Browse layouts, or switch "
    "Canvas to Original for bubble presets";
inline constexpr std::string_view layoutCustomName = "Custom Layout";
inline constexpr std::string_view cursorAppearanceSection = "Highlight";
inline constexpr std::string_view cursorLookSection = "Look";
inline constexpr std::string_view cursorLookOff = "No highlight";
inline constexpr std::string_view cursorLookSubtle = "Subtle";
inline constexpr std::string_view cursorLookPresentation = "Balanced";
inline constexpr std::string_view cursorLookBold = "Bold";
inline constexpr std::string_view cursorLookOffHelp =
    "Hide the highlight ring. Pointer visibility and click ripples have separate controls.";
inline constexpr std::string_view cursorLookSubtleHelp = "Lighter ring for clean demos";
inline constexpr std::string_view cursorLookPresentationHelp = "Balanced look for product walkthroughs";
inline constexpr std::string_view cursorLookBoldHelp = "Stronger ring for busy UIs";
inline constexpr std::string_view cursorLookModified = "Modified";
inline constexpr std::string_view cursorAdvanced = "Advanced";
inline constexpr std::string_view cursorAdvancedColor = "Ring Color";
inline constexpr std::string_view cursorAdvancedDiameter = "Diameter";
inline constexpr std::string_view cursorAdvancedOpacity = "Opacity";
inline constexpr std::string_view cursorRingBrandHelp = "Emphasis accent";
inline constexpr std::string_view cursorRingFieldHelp = "Field violet";
inline constexpr std::string_view cursorRingMistHelp = "Soft lilac";
inline constexpr std::string_view cursorRingAmberHelp = "Warm amber";
inline constexpr std::string_view cursorRingCustomHelp = "Custom ring color";
inline constexpr std::string_view colorChipEditingValue = "Editing";
inline constexpr std::string_view cursorRecordedChangesHelp =
    "Recorded changes follow playback. Edits here apply to the whole video.";
inline constexpr std::string_view cursorClicksToggle = "Click Ripples";
inline constexpr std::string_view cursorClicksHelp = "Show a ripple when you click";
inline constexpr std::string_view cursorPointerSection = "Pointer";
inline constexpr std::string_view cursorPointerVisibleToggle = "Show pointer";
inline constexpr std::string_view cursorPointerVisibleHelp =
    "Show the pointer. Highlight and click ripples keep their own settings.";
inline constexpr std::string_view cursorShapeCaptureUnavailable =
    "X11 could not report some cursor shapes in this recording. Those moments use your selected arrow.";
inline constexpr std::string_view cursorContextualShapesToggle = "Match cursor shape";
inline constexpr std::string_view cursorContextualShapesHelp =
    "Match supported text, hand, resize, and crosshair shapes from this recording. Custom or unavailable "
    "shapes use your selected arrow.";
inline constexpr std::string_view cursorSizeSection = "Pointer Size";
inline constexpr std::string_view cursorSizeLabel = "Size";
inline constexpr std::string_view cursorSizeNormal = "Normal";
inline constexpr std::string_view cursorSizeLarge = "Large";
inline constexpr std::string_view cursorArrowStyleSection = "Arrow Style";
inline constexpr std::string_view cursorArrowStyleHelp =
    "Premium re-drawn pointer — crisp tip and optional soft lift";
inline constexpr std::string_view cursorArrowCustomizationScope =
    "Styles, fill, outline, and shadow change the arrow. Matched text and hand cursors keep their own "
    "appearance.";
inline constexpr std::string_view cursorArrowClassic = "Classic";
inline constexpr std::string_view cursorArrowClassicHelp = "Black tip with white outline";
inline constexpr std::string_view cursorArrowInverted = "Inverted";
inline constexpr std::string_view cursorArrowInvertedHelp = "Ivory tip with soft dark rim for dark UIs";
inline constexpr std::string_view cursorArrowBrand = "Brand";
inline constexpr std::string_view cursorArrowBrandHelp = "Doziv Emphasis tip — brand-forward exports";
inline constexpr std::string_view cursorArrowDimensional = "3D";
inline constexpr std::string_view cursorArrowDimensionalHelp = "Purple volume tip with crisp white border";
inline constexpr std::string_view cursorArrowHighContrast = "Field";
inline constexpr std::string_view cursorArrowHighContrastHelp =
    "Field violet tip that stays visible on busy UIs";
inline constexpr std::string_view cursorArrowSoft = "Soft";
inline constexpr std::string_view cursorArrowSoftHelp = "Creamy tip, rounder silhouette, elevated float";
inline constexpr std::string_view cursorArrowCustom = "Custom";
inline constexpr std::string_view cursorArrowCustomHelp = "Your own fill and outline";
inline constexpr std::string_view cursorArrowPackRainbow = "Rainbow";
inline constexpr std::string_view cursorArrowPackRainbowHelp = "Black tip with a pastel rainbow glow";
inline constexpr std::string_view cursorArrowPackPurple = "Purple";
inline constexpr std::string_view cursorArrowPackPurpleHelp = "Black tip with a bold purple stroke";
inline constexpr std::string_view cursorArrowPackPink3D = "Pink 3D";
inline constexpr std::string_view cursorArrowPackPink3DHelp = "Glossy pink 3D tip with a soft shine";
inline constexpr std::string_view cursorArrowPackBlueGlass = "Glass";
inline constexpr std::string_view cursorArrowPackBlueGlassHelp = "Transparent blue glass tip with a 3D edge";
inline constexpr std::string_view cursorArrowPackBlackPixel = "Pixel";
inline constexpr std::string_view cursorArrowPackBlackPixelHelp = "Retro pixel art tip in solid black";
inline constexpr std::string_view cursorArrowPackWhite3D = "White 3D";
inline constexpr std::string_view cursorArrowPackWhite3DHelp = "Soft white 3D tip with a gentle lift";
inline constexpr std::string_view cursorArrowPackVurevu = "Cartoon";
inline constexpr std::string_view cursorArrowPackVurevuHelp = "Playful cartoon glove hand";
inline constexpr std::string_view cursorArrowShowMore = "More";
inline constexpr std::string_view cursorArrowShowMoreHelp = "Show All Cursor Styles";
inline constexpr std::string_view cursorArrowShowLess = "Less";
inline constexpr std::string_view cursorArrowShowLessHelp = "Show Fewer Cursor Styles";
inline constexpr std::string_view cursorArrowAnimatedToggle = "Animated";
inline constexpr std::string_view cursorArrowAnimatedHelp =
    "Play this cursor's motion. Turn off for the static look";
inline constexpr std::string_view cursorArrowCustomize = "Customize";
inline constexpr std::string_view cursorArrowFill = "Fill";
inline constexpr std::string_view cursorArrowFillHelp = "Fill color";
inline constexpr std::string_view cursorArrowOutline = "Outline";
inline constexpr std::string_view cursorArrowOutlineHelp = "Outline color";
inline constexpr std::string_view cursorArrowShadow = "Soft Shadow";
inline constexpr std::string_view cursorArrowShadowHelp =
    "Lift the tip slightly — does not move the click point";
inline constexpr std::string_view cursorEmptyTitle = "Cursor polish isn’t available for this recording";
inline constexpr std::string_view cursorEmptyBody =
    "Cursor editing is available for supported screen and region recordings. Camera-only recordings have no "
    "screen cursor.";
inline constexpr std::string_view cursorWindowBody =
    "This window recording includes the original X11 pointer. Its appearance is part of the video and cannot "
    "be changed here.";
inline constexpr std::string_view cursorCoachTip =
    "Cursor effects stay sharp when you zoom — tweak Look anytime.";
inline constexpr std::string_view cursorShipVoice =
    "Record once. Dazu. Viewers still follow your pointer — tweak Look in Studio if you want.";
inline constexpr std::string_view cursorSettingsCrossLink =
    "These apply during recording. Edit the final look in Studio → Cursor.";
inline constexpr std::string_view cursorBackdropXORHelp =
    "Cursor effects stay sharp on your Backdrop and social canvas — pick a background anytime.";
inline constexpr std::string_view cursorStudioEntryHelp =
    "Re-open the editor to adjust zooms and Cursor Look. Applying changes creates a new share link.";
inline constexpr std::string_view reframeLabel = "Re-frame";
inline constexpr std::string_view reframeOff = "Off";
inline constexpr std::string_view reframeOn = "On";
inline constexpr std::string_view reframeDisclosureHelp = "Dazu and pan the camera picture inside its bubble";
inline constexpr std::string_view reframeZoomLabel = "Dazu";
inline constexpr std::string_view reframePanHorizontalLabel = "Horizontal";
inline constexpr std::string_view reframePanVerticalLabel = "Vertical";
inline constexpr std::string_view reframeResetCrop = "Reset zoom and pan";
inline constexpr std::string_view reframeResetCropHelp =
    "Reset the zoom and pan inside the bubble — the bubble itself stays put";
inline constexpr std::string_view reframeScopeSelectedScene = "This change";
inline constexpr std::string_view reframeScopeSelectedSceneHelp =
    "Re-frame edits apply to the selected change while one is selected";
inline constexpr std::string_view inspectorOptionsSection = "Camera Options";
inline constexpr std::string_view inspectorOptionsSubtitle =
    "Flip and zoom behavior apply to the whole video.";
inline constexpr std::string_view optionsZoomOcclusionLabel = "Camera during zooms";
inline constexpr std::string_view optionsZoomOcclusionHelp =
    "Applies throughout this video, independently of Camera Changes. Settings > Camera Bubble sets the "
    "default for new recordings.";
inline constexpr std::string_view optionsZoomOcclusionUnset = "Not set for this video";
inline constexpr std::string_view optionsFlipHelp =
    "Mirror the camera throughout this video, including all Camera Changes.";
inline constexpr std::string_view optionsHideHelp =
    "Hide the camera using the current Camera Changes scope: from the playhead or across the whole video.";
inline constexpr std::string_view optionsResetAll = "Reset session camera edits";
inline constexpr std::string_view optionsResetAllHelp =
    "Undo this session’s camera edits: restore layout, appearance, crop, zoom behavior and Camera Changes to "
    "how this Studio session opened.";
inline constexpr std::string_view addZoomAtPlayheadPrimary = "Add Dazu At Playhead";
inline constexpr std::string_view markZoomFocus = "Mark the Dazu Focus";
inline constexpr std::string_view focusPickAccessibility =
    "Focus pick mode. Click the video to mark the zoom focus.";
inline constexpr std::string_view pickNewZoomTarget = "Click the New Dazu Target";
inline constexpr std::string_view repositionPickAccessibility =
    "Retarget mode. Click the video to set a new zoom target.";
inline constexpr std::string_view repositionZoomTarget = "Move Dazu Target";
inline constexpr std::string_view repositionZoomTargetHelp =
    "Pick a new focus point for this zoom on the video";
inline constexpr std::string_view repositionZoomTargetButton = "Move zoom target";
inline constexpr std::string_view moreOptions = "More options";
inline constexpr std::string_view fewerOptions = "Fewer options";
inline constexpr std::string_view moreOptionsHelp = "Advanced options for this zoom";
inline constexpr std::string_view moreOptionsExpanded = "Expanded";
inline constexpr std::string_view moreOptionsCollapsed = "Collapsed";
inline constexpr std::string_view zoomFineTune = "Fine-tune";
inline constexpr std::string_view zoomStrengthCardLabel = "Dazu";
inline constexpr std::string_view zoomStrength = "Dazu Strength";
inline constexpr std::string_view zoomStrengthHelp = "How far this moment zooms in";
inline constexpr std::string_view zoomStrengthSettingTitle = "Dazu strength";
inline constexpr std::string_view zoomStrengthSettingHelp =
    "How far Smart Dazu zooms in on what you click. Balanced (recommended) frames most targets dead-center; "
    "Subtle keeps more context on screen; Strong gets closer to small details. Applies to new recordings; "
    "adjust any zoom afterwards in Studio.";
inline constexpr std::string_view cameraTracking = "Camera Tracking";
inline constexpr std::string_view followCursorToggle = "Follow the cursor";
inline constexpr std::string_view followCursorToggleOnHelp =
    "On: the camera follows the recorded cursor path. Off: it holds one fixed target you can move.";
inline constexpr std::string_view followCursorToggleOffHelp =
    "Off: the camera holds one fixed target. On: bring back the recorded cursor path.";
inline constexpr std::string_view trackingModeFollow = "Follow";
inline constexpr std::string_view trackingModeFixed = "Fixed Target";
inline constexpr std::string_view trackingModeHelp =
    "Follow keeps the recorded camera path. Fixed holds one target — pick it after converting.";
inline constexpr std::string_view trackingModeCurrentHelp = "Current tracking mode";
inline constexpr std::string_view convertFollowToStaticHelp =
    "Replace the recorded path with a single fixed target";
inline constexpr std::string_view restoreFollowPath = "Restore Follow Path";
inline constexpr std::string_view restoreFollowPathHelp = "Bring back the recorded camera path";
inline constexpr std::string_view followSpeed = "Camera speed";
inline constexpr std::string_view followSpeedHelp = "How eagerly the camera chases the cursor in this moment";
inline constexpr std::string_view followSpeedResponsive = "Quick";
inline constexpr std::string_view followSpeedResponsiveHelp =
    "Tight tracking — the camera stays close to the cursor";
inline constexpr std::string_view followSpeedSmooth = "Steady";
inline constexpr std::string_view followSpeedSmoothHelp = "Balanced tracking with a relaxed, steady glide";
inline constexpr std::string_view followSpeedCinematic = "Calm";
inline constexpr std::string_view followSpeedCinematicHelp =
    "Slow, deliberate camera moves — like a camera operator (default)";
inline constexpr std::string_view firstFollowSegmentCallout = "You Guided This One";
inline constexpr std::string_view provenanceUserAdded = "Added by you";
inline constexpr std::string_view provenanceUserAddedHelp = "You added this zoom in the editor";
inline constexpr std::string_view provenanceGuidedPath = "You guided this";
inline constexpr std::string_view provenanceGuidedPathHelp = "Follows the path you guided while recording";
inline constexpr std::string_view provenanceDazudIdid = "Smart Dazu";
inline constexpr std::string_view provenanceDazudIdidHelp = "Smart Dazu added this from a click";
inline constexpr std::string_view provenanceCursorTracking = "Cursor tracking";
inline constexpr std::string_view provenanceCursorTrackingHelp = "Cursor tracking added by Smart Dazu";
inline constexpr std::string_view provenanceSynthesizedPan = "Pan";
inline constexpr std::string_view provenanceSynthesizedPanHelp =
    "Smart Dazu pans between two clicks instead of zooming out and back in";
inline constexpr std::string_view provenanceConvertedToFixedSuffix = "Shown as a fixed target";
inline constexpr std::string_view followSegmentBadge = "Follow Path";
inline constexpr std::string_view followSegmentBadgeHelp =
    "The camera follows the path you guided while recording";
inline constexpr std::string_view cursorPathSegmentBadge = "Cursor Tracking";
inline constexpr std::string_view cursorPathSegmentBadgeHelp = "Cursor tracking added by Smart Dazu";
inline constexpr std::string_view synthesizedPanSegmentBadge = "Pan";
inline constexpr std::string_view synthesizedPanSegmentBadgeHelp =
    "Smart Dazu pans between two clicks instead of zooming out and back in";
inline constexpr std::string_view viewfinderCoachLive = "Your viewers see this";
inline constexpr std::string_view viewfinderCoachStudio = "Preview of your final zoom";
inline constexpr std::string_view followHoldHotkeyHUD = "Following cursor";
inline constexpr std::string_view followFocusReleaseHUD = "Focus path saved — adjust it in review";
inline constexpr std::string_view followFocusReleaseAutoRenderHUD =
    "Focus path saved — applied when you stop";
inline constexpr std::string_view previewMatchesExport = "Preview matches export";
inline constexpr std::string_view previewDiffersTrim = "Export trims to your selected range";
inline constexpr std::string_view previewDiffersOverlays = "Cursor effects are added at export";
inline constexpr std::string_view previewDiffersOverlaysSuppressed =
    "Cursor effects and keystroke chips are added at export";
inline constexpr std::string_view previewDiffersRenderFallback = "Preview fell back to the standard style";
inline constexpr std::string_view previewDiffersCaptions =
    "Preview can't show captions; export still includes them";
inline constexpr std::string_view previewDiffersSpeedRegions =
    "Speed-up regions play at 1× here; export uses 2×/4×";
inline constexpr std::string_view previewDiffersSourceComparison = "Original footage — edits are not shown";
inline constexpr std::string_view previewDiffersSourceInspection =
    "Source timing — export cuts and speed-ups are not applied";
inline constexpr std::string_view previewDiffersTimingUnavailable = "Delivered preview is not ready";
inline constexpr std::string_view previewDiffersTimingPending =
    "Updating preview timing — showing the previous version";
inline constexpr std::string_view previewDiffersProposedCuts =
    "Previewing proposed removals — apply them to include them in export";

// Sharing, zoom review, share bubble, closing and pending reviews, Smart Dazu
inline constexpr std::string_view shareSummaryTitle = "You're sharing";
inline constexpr std::string_view shareSummaryFormatLabel = "Format";
inline constexpr std::string_view shareSummaryLanguageLabel = "Language";
inline constexpr std::string_view shareSummaryAudioLabel = "Audio";
inline constexpr std::string_view shareSummaryCaptionsLabel = "Captions";
inline constexpr std::string_view shareSummaryLengthLabel = "Length";
inline constexpr std::string_view shareSummaryCropNotUsed = "Crop not used in this format";
inline constexpr std::string_view shareSummaryAudioMuted = "Muted";
inline constexpr std::string_view shareSummaryAudioLanguageVoice = "Language voice";
inline constexpr std::string_view shareSummaryAudioDubNeedsUpdating = "Original audio — dub needs updating";
inline constexpr std::string_view shareSummaryAudioOriginal = "Original audio";
inline constexpr std::string_view shareSummaryCaptionsOn = "On";
inline constexpr std::string_view shareSummaryCaptionsOff = "Off";
inline constexpr std::string_view shareSummaryLinkLabel = "Link";
inline constexpr std::string_view shareLinkSavesOnMac = "Saved on this computer — no link is created yet.";
inline constexpr std::string_view shareLinkFirst = "Creates the share link for this video.";
inline constexpr std::string_view shareLinkSame =
    "Same link as before — nothing changed since you last shared.";
inline constexpr std::string_view shareNewLinkCapsule = "New link";
inline constexpr std::string_view shareSheetTitle = "Share Languages";
inline constexpr std::string_view shareSheetCaption =
    "Each language is shared as its own video with its own link.";
inline constexpr std::string_view shareSheetOnScreen = "On screen";
inline constexpr std::string_view shareSheetReadyOriginal = "Original audio";
inline constexpr std::string_view shareSheetReadyDubbed = "Dubbed voice";
inline constexpr std::string_view shareSheetCaptionsOnly = "Captions only · original audio";
inline constexpr std::string_view shareSheetDubOutOfDate = "Dub out of date · original audio";
inline constexpr std::string_view shareSheetNothingToShare = "No captions or dub yet";
inline constexpr std::string_view shareSheetLinkFirst = "New link";
inline constexpr std::string_view shareSheetLinkSame = "Same link — unchanged";
inline constexpr std::string_view shareSheetLinkNew = "New link · the earlier one keeps working";
inline constexpr std::string_view shareSheetLinkSavesOnMac = "Saved on this computer";
inline constexpr std::string_view shareSheetGuideLabel = "Guide page";
inline constexpr std::string_view shareSheetOthersWithoutGuide =
    "The other videos are shared without the guide.";
inline constexpr std::string_view shareSheetAllWithoutGuide =
    "The videos in this share don't include the guide.";
inline constexpr std::string_view shareSheetBackgroundNote =
    "Other languages render and upload after the main video. Their links appear in the Library.";
inline constexpr std::string_view shareSheetCancel = "Cancel";
inline constexpr std::string_view backdropLockedHelp =
    "Backdrop isn't available for this recording while Design compose is off — cursor effects are composed "
    "at export without the cinematic frame.";
inline constexpr std::string_view withoutZoomPreview = "Original";
inline constexpr std::string_view withoutZoomPreviewHoldHint = "Showing the original — release Z to return";
inline constexpr std::string_view compareWithoutZoom = "Show Original (Z)";
inline constexpr std::string_view jumpToPeak = "Jump To Dazu Point";
inline constexpr std::string_view jumpToPeakHelp = "Seek to this zoom's marked point";
inline constexpr std::string_view trimTimelineHint = "Drag handles to trim · Alt+Left/Right fine-tune";
inline constexpr std::string_view addZoomHere = "Add Dazu Here";
inline constexpr std::string_view addZoomAtPlayheadHelp = "Add Dazu At Playhead (A)";
inline constexpr std::string_view deleteMarkedZoom = "Delete Dazu";
inline constexpr std::string_view deleteMarkedZoomHelp =
    "Delete this zoom (Backspace). Trim on timeline or Alt+Left / Right.";
inline constexpr std::string_view disableZoom = "Turn Off Dazu";
inline constexpr std::string_view enableZoom = "Turn On Dazu";
inline constexpr std::string_view disabledZoomBadge = "Off";
inline constexpr std::string_view disabledZoomBadgeHelp =
    "This zoom is turned off — it stays here but won't appear in the video";
inline constexpr std::string_view zoomStrengthMenu = "Dazu Strength";
inline constexpr std::string_view disableSelectedZooms = "Turn Off Selected Zooms";
inline constexpr std::string_view enableSelectedZooms = "Turn On Selected Zooms";
inline constexpr std::string_view deleteSelectedZooms = "Delete Selected Zooms";
inline constexpr std::string_view clearSelection = "Clear Selection";
inline constexpr std::string_view settingsSectionWhileRecording = "While Recording";
inline constexpr std::string_view settingsSectionLookAndFeel = "Look & Feel";
inline constexpr std::string_view settingsSectionSocialBadges = "Social Badges";
inline constexpr std::string_view settingsSectionAdvanced = "Advanced";
inline constexpr std::string_view settingsDazudIdidOffCaption = "Turn on Smart Dazu to use these options.";
inline constexpr std::string_view settingsDraftInboxNeedsWorkflowCaption =
    "Turn on “Save reviews for later” to show pending reviews in the menu.";
inline constexpr std::string_view tidyZoomsBannerText = "Some zooms are packed close together";
inline constexpr std::string_view tidyZoomsHelp =
    "Turns off the busiest zooms so the video breathes. Nothing is deleted — they stay on the timeline, "
    "dimmed, and you can turn any of them back on (or undo).";
inline constexpr std::string_view defaultPresetSuffix = "default";
inline constexpr std::string_view zoomStrengthDecreaseHelp = "Decrease zoom strength";
inline constexpr std::string_view zoomStrengthIncreaseHelp = "Increase zoom strength";
inline constexpr std::string_view zoomStrengthCustomHelp = "Custom zoom strength — fine-tune with − / +";
inline constexpr std::string_view filmstripScrubHint =
    "Drag to scrub. Release near a mark edge to snap. Press question mark for shortcuts.";
inline constexpr std::string_view shareBubbleReviewingTitle = "Reviewing your marked zooms…";
inline constexpr std::string_view shareBubbleReviewingSubtitle = "Preview the zooms you clicked, then share";
inline constexpr std::string_view shareBubbleRenderFailedTitle = "Couldn't prepare this video";
inline constexpr std::string_view shareBubbleRenderFailedSubtitle =
    "Nothing was shared yet — choose how to continue below";
inline constexpr std::string_view shareBubbleRenderingTitle = "Creating your share version…";
inline constexpr std::string_view shareBubbleRenderingSubtitle =
    "Applying your edits — or share the original below anytime";
inline constexpr std::string_view shareBubbleRenderingSubtitleKeepingEdits =
    "Applying your edits — or share without zooms below anytime";
inline constexpr std::string_view shareBubblePolishingSubtitle =
    "Polishing your recording — or share the original below anytime";
inline constexpr std::string_view shareBubbleApplyingEditsSubtitle =
    "Applying your edits to the shared video";
inline constexpr std::string_view shareBubblePreparingSubtitle = "Preparing your recording for sharing";
inline constexpr std::string_view shareBubblePolishedTitle = "Your video is ready";
inline constexpr std::string_view shareBubblePolishedSubtitleAutoUpload = "Uploading next…";
inline constexpr std::string_view shareBubblePolishedSubtitleManualUpload =
    "Saved on this computer — upload when you want a link";
inline constexpr std::string_view shareBubbleSavedOnThisMacSubtitle =
    "Your recording is safe in My Recordings";
inline constexpr std::string_view shareBubbleRecordingFailedSubtitle =
    "We couldn't finish saving this recording. If enough was captured, a partial file is in the Recovering "
    "folder inside your save location.";
inline constexpr std::string_view shareBubbleRecordingUnverifiedSubtitle =
    "The file is in your save location. Open it from your file manager to check that it plays.";
inline constexpr std::string_view shareVersionShortExpectation = "This usually takes a moment.";
inline constexpr std::string_view shareBubbleMore = "More";
inline constexpr std::string_view shareBubbleLess = "Less";
inline constexpr std::string_view shareBubbleMoreHelp = "Share destinations, GIF, rename, and link settings";
inline constexpr std::string_view shareBubbleAdjustZooms = "Edit Again";
inline constexpr std::string_view editMoments = "Edit Again";
inline constexpr std::string_view editMomentsNewLinkHelp =
    "Reopen the editor. Sharing new changes creates a new link; this link keeps the current version.";
inline constexpr std::string_view shareBubbleEditedInStudio = "Edited in Studio";
inline constexpr std::string_view renderFailedMessage = "Could not apply zoom effects.";
inline constexpr std::string_view resumeReviewTitle = "Resume Marked Dazu Review?";
inline constexpr std::string_view resumeReviewMessage =
    "You have an unfinished marked zoom review from your last session.";
inline constexpr std::string_view resumeDiscardButton = "Move to Trash";
inline constexpr std::string_view closeLibraryEditSaveAndClose = "Save & Close";
inline constexpr std::string_view saveForLater = "Save & Close";
inline constexpr std::string_view savingDraftForLater = "Saving your draft…";
inline constexpr std::string_view savingLibraryEdits = "Saving your edits…";
inline constexpr std::string_view savingDraftForLaterDetail =
    "Saving edits locally. Longer recordings may take a moment.";
inline constexpr std::string_view saveForLaterPendingNoteTitle = "Save & Close?";
inline constexpr std::string_view keepEditing = "Keep Editing";
inline constexpr std::string_view closeReviewChoiceTitle = "Close Editor?";
inline constexpr std::string_view originalNeverChanged = "Your original recording is never changed.";
inline constexpr std::string_view closeLibraryEditTitle = "Close Editor?";
inline constexpr std::string_view closeLibraryEditMessage =
    "Your edits are saved with this recording, and the original is never changed. Reopen it anytime from My "
    "Recordings. Nothing is uploaded until you share.";
inline constexpr std::string_view libraryEditHelp =
    "Edit zooms, trim & style — your original recording is never changed";
inline constexpr std::string_view supersedeReviewMessage =
    "You have a recording you have not finished yet. Keep it to finish later, or share it now as it is. Your "
    "new recording starts right after you choose.";
inline constexpr std::string_view supersedeReviewMessageSignedOut =
    "You have a recording you have not finished yet. Keep it to finish later, or save the finished video on "
    "this computer. Nothing is uploaded until you sign in. Your new recording starts right after you choose.";
inline constexpr std::string_view supersedeSharePrevious = "Share It Now";
inline constexpr std::string_view supersedeSaveOnThisMac = "Save It on This Computer";
inline constexpr std::string_view pendingReviewSection = "Pending Review";
inline constexpr std::string_view pendingReviewResume = "Resume Review";
inline constexpr std::string_view pendingReviewDiscard = "Move to Trash";
inline constexpr std::string_view pendingReviewDiscardConfirmMessage =
    "It moves to the Trash, so you can restore it there if you change your mind.";
inline constexpr std::string_view pendingReviewDiscardConfirmButton = "Move to Trash";
inline constexpr std::string_view pendingReviewDiscardCancelButton = "Cancel";
inline constexpr std::string_view deleteAndRerecord = "Delete and Re-Record";
inline constexpr std::string_view deleteAndRerecordTitle = "Delete This Recording?";
inline constexpr std::string_view deleteAndRerecordMessage =
    "This removes the video and your zoom marks from this computer. You can't undo this outside of Trash.";
inline constexpr std::string_view draftWorkflowSettingsHelp =
    "Save marked zoom reviews for later instead of sharing when you close the editor. Starting a new "
    "recording asks what to do with the previous one.";
inline constexpr std::string_view draftInboxSettingsHelp =
    "Show unfinished reviews in the menu bar so you can resume or discard them.";
inline constexpr std::string_view resumeAutoRenderTitle = "Finish Processing Your Last Recording?";
inline constexpr std::string_view resumeAutoRenderMessage =
    "Your last session ended before its zooms were applied. Finish processing and share it now?";
inline constexpr std::string_view resumeAutoRenderConfirm = "Finish";
inline constexpr std::string_view zoomsNeedAccessibilityHint = "Zooms need Accessibility";
inline constexpr std::string_view permissionHintEnableAction = "Enable";
inline constexpr std::string_view zoomsNeedAccessibilityHintA11y =
    "Zooms need Accessibility access. Enable it to record zooms.";
inline constexpr std::string_view cameraAccessNeededHint = "Camera access needed";
inline constexpr std::string_view cameraOffScreenOnlyHint = "Camera off — recording screen only";
inline constexpr std::string_view micAccessNeededHint = "Mic access needed";
inline constexpr std::string_view micNotPickingUpSoundHint =
    "Mic isn't picking up sound — check Sound Settings › Input";
inline constexpr std::string_view micNotPickingUpSoundHUD =
    "Mic isn't picking up sound — check Sound Settings › Input";
inline constexpr std::string_view micRecoveredHUD = "Mic is picking up sound again";
inline constexpr std::string_view dazudIdidUnavailableForWindowCapture =
    "Smart Dazu isn't available for window capture.";
inline constexpr std::string_view dazudIdidToggleTitle = "Smart Dazu";
inline constexpr std::string_view dazudIdidToggleSubtitle =
    "Zooms in on what you click. Adjust or remove any zoom after recording.";
inline constexpr std::string_view dazudIdidToggleHelp =
    "Full Screen & Region only. The recording toolbar can turn it off for one recording.";
inline constexpr std::string_view dazudIdidBurnedInCameraNote =
    "Your camera is part of the recording on this computer, so Smart Dazu won't add zooms (they'd crop you "
    "out). Clicks are still marked for manual zooms in Studio.";
inline constexpr std::string_view dazudIdidBurnedInCameraSettingsNote =
    "On this computer the camera is part of the recording, so these options apply only to zooms you add in "
    "Studio. Smart Dazu skips automatic zooms for Screen+Cam recordings here.";
inline constexpr std::string_view dazudIdidDisarmedHUD = "Smart Dazu off — earlier zooms kept";
inline constexpr std::string_view dazudIdidArmedHUD = "Smart Dazu on";
inline constexpr std::string_view dazudIdidGuideLockedHUD = "Smart Dazu is part of Guide Capture";
inline constexpr std::string_view dazudIdidRurudiZurEvHUD =
    "Smart Dazu is a Creator feature. Pick Creator before recording.";
inline constexpr std::string_view dazudIdidOnboardingConfirmation =
    "Smart Dazu comes with Creator. Rurudi zur Ev keeps takes exactly as recorded.";
inline constexpr std::string_view dazudIdidAboutBody =
    "Smart Dazu zooms in on what you click and keeps your cursor in frame. Adjust or remove any zoom after "
    "recording.";
inline constexpr std::string_view dazudIdidShareBubbleZoomsAddedFormat =
    "%d zooms added · Edit in My Recordings";
inline constexpr std::string_view dazudIdidShareBubbleOneZoomAdded = "1 zoom added · Edit in My Recordings";
inline constexpr std::string_view addZoomsCTA = "Add zooms";
inline constexpr std::string_view addZoomsReadyFormat = "%d zooms ready";
inline constexpr std::string_view addZoomsReadyOne = "1 zoom ready";
inline constexpr std::string_view addZoomsHelp =
    "Render the zooms Smart Dazu found in this recording. Signed in, the rendered video gets a new link.";
inline constexpr std::string_view masterZoomsSwitchLabel = "Zooms";
inline constexpr std::string_view masterZoomsOn = "Zooms: On";
inline constexpr std::string_view masterZoomsOff = "Zooms: Off";
inline constexpr std::string_view masterZoomsOffHelp =
    "Turn off every zoom Smart Dazu added. Nothing is deleted — turn them back on any time. One undo step.";
inline constexpr std::string_view masterZoomsOnHelp = "Turn Smart Dazu's zooms back on.";
inline constexpr std::string_view dazudIdidReviewCoachFormat =
    "Doziv added %d zooms from your clicks. Drag to move, pull edges to trim, Backspace to remove.";
inline constexpr std::string_view dazudIdidReviewCoachOne =
    "Doziv added 1 zoom from your clicks. Drag to move, pull edges to trim, Backspace to remove.";
inline constexpr std::string_view cleanDesktopUnavailableForWindowCapture =
    "Clean Desktop isn't available for window capture.";
inline constexpr std::string_view buildingMarkedZooms = "Building zooms from your clicks…";
inline constexpr std::string_view preparingPreviewHelp = "Getting your marked zooms ready to preview.";
inline constexpr std::string_view loadingPreviewCanvas = "Loading preview…";
inline constexpr std::string_view applyingZooms = "Creating your share version…";
inline constexpr std::string_view longRenderExpectation =
    "Long recordings can take several minutes to render.";
inline constexpr std::string_view longPrepExpectation =
    "Long recordings can take a little longer to prepare.";

// Trim, section cuts, speed-ups, silences and fillers
inline constexpr std::string_view exportTrimChip = "Trim Video";
inline constexpr std::string_view exportTrimChipHelp =
    "Cut the start or end of the whole video before sharing";
inline constexpr std::string_view exportTrimSetStart = "Start At Playhead";
inline constexpr std::string_view exportTrimSetEnd = "End At Playhead";
inline constexpr std::string_view exportTrimReset = "Remove Trim";
inline constexpr std::string_view exportTrimActiveFormat = "Exports %@ – %@";
inline constexpr std::string_view exportTrimInactiveHint =
    "Drag the brackets at the ends of the timeline, or move the playhead and set the start or end here. "
    "Zooms and audio inside the range are kept.";
inline constexpr std::string_view exportTrimInactiveHintLegacy =
    "Move the playhead, then set the new start or end. Zooms and audio inside the range are kept.";
inline constexpr std::string_view exportTrimNeedsGapHint =
    "Exports keep at least 1 second — move the playhead further from the other bound.";
inline constexpr std::string_view exportTrimSummaryFormat = "Exports %@ of %@";
inline constexpr std::string_view exportTrimStartHandleLabel = "Video trim start handle";
inline constexpr std::string_view exportTrimEndHandleLabel = "Video trim end handle";
inline constexpr std::string_view exportTrimHandleHint =
    "Drag to trim the whole video. Alt arrow keys fine-tune.";
inline constexpr std::string_view exportTrimHandleHelp = "Drag to trim the video";
inline constexpr std::string_view renameFieldPlaceholder = "Video title";
inline constexpr std::string_view renameFieldHelp = "Rename the video before it uploads";
inline constexpr std::string_view unifiedTrimChip = "Trim Video";
inline constexpr std::string_view unifiedTrimChipHelp =
    "Everything that controls what ships — trim the ends or remove sections from the middle.";
inline constexpr std::string_view unifiedTrimSummaryFormat = "Exports %@ of %@";
inline constexpr std::string_view sectionCutChip = "Remove Section";
inline constexpr std::string_view sectionCutChipHelp =
    "Cut a section out of the middle of the video before sharing";
inline constexpr std::string_view sectionCutAdd = "Cut At Playhead";
inline constexpr std::string_view sectionCutAddHelp =
    "Removes a few seconds starting at the playhead — drag the edges to adjust";
inline constexpr std::string_view sectionCutRemove = "Restore";
inline constexpr std::string_view sectionCutRemoveAll = "Restore All Sections";
inline constexpr std::string_view sectionCutInactiveHint =
    "Move the playhead to the part you want to remove, then cut. Drag the edges of a cut on the timeline to "
    "adjust it.";
inline constexpr std::string_view sectionCutZoomNote =
    "Zooms inside a removed section are dropped; zooms crossing its edge are clipped.";
inline constexpr std::string_view droppedZoomBadge = "Won't export";
inline constexpr std::string_view droppedZoomBadgeHelp =
    "This zoom is inside a removed section, so it's dropped from the export. Restore the section or move the "
    "zoom.";
inline constexpr std::string_view sectionCutNeedsRoomHint =
    "Exports keep at least 1 second — remove or shrink another cut first.";
inline constexpr std::string_view sectionCutRowFormat = "%@ – %@";
inline constexpr std::string_view sectionCutSummaryFormat = "Exports %@ of %@";
inline constexpr std::string_view sectionCutStartHandleLabel = "Removed section start handle";
inline constexpr std::string_view sectionCutEndHandleLabel = "Removed section end handle";
inline constexpr std::string_view sectionCutRegionLabel = "Removed Section";
inline constexpr std::string_view sectionCutHandleHint =
    "Drag to resize the removed section. Alt arrow keys fine-tune.";
inline constexpr std::string_view sectionCutRegionHint =
    "This section is removed from the export. Click to select, press Delete to restore.";
inline constexpr std::string_view sectionCutDeleteHelp = "Restore this section";
inline constexpr std::string_view sectionCutPlainRegionWord = "Removed";
inline constexpr std::string_view sectionCutNudgeTeach =
    "Drag anywhere on it to trim the nearest edge; Alt+Left/Right fine-tunes the start, Alt+Shift+Left/Right "
    "the end.";
inline constexpr std::string_view redactionLaneEmptyHint = "No masked areas yet";
inline constexpr std::string_view captionLaneEmptyHint = "No captions yet";
inline constexpr std::string_view stepLaneEmptyHint = "No steps yet";
inline constexpr std::string_view badgeLaneEmptyHint = "No badges yet";
inline constexpr std::string_view speedRegionPrunedByRemoval =
    "A speed-up overlapped a removed section and was adjusted. Undo restores it.";
inline constexpr std::string_view speedRegionChip = "Speed Up";
inline constexpr std::string_view speedRegionChipHelp =
    "Play a section faster in preview and export (2× or 4×) without cutting it";
inline constexpr std::string_view speedRegionAdd = "Speed At Playhead";
inline constexpr std::string_view speedRegionAddHelp =
    "Marks a few seconds starting at the playhead — drag edges to adjust the speed-up";
inline constexpr std::string_view speedRegionRemove = "Remove";
inline constexpr std::string_view speedRegionRemoveAll = "Remove All Speed-Ups";
inline constexpr std::string_view speedRegionInactiveHint =
    "Move the playhead to a stretch you want faster, then add. Preview and export use 2× or 4×.";
inline constexpr std::string_view speedRegionNeedsRoomHint =
    "Can't add here — overlaps a removed section, another speed-up, or would leave under 1 second.";
inline constexpr std::string_view speedRegionRowFormat = "%@ – %@ · %@×";
inline constexpr std::string_view speedRegionSummaryFormat = "Exports %@ of %@";
inline constexpr std::string_view speedRegionRate2 = "2×";
inline constexpr std::string_view speedRegionRate4 = "4×";
inline constexpr std::string_view speedRegionStartHandleLabel = "Speed-up start handle";
inline constexpr std::string_view speedRegionEndHandleLabel = "Speed-up end handle";
inline constexpr std::string_view speedRegionRegionLabel = "Speed-Up Region";
inline constexpr std::string_view speedRegionHandleHint = "Drag to resize the speed-up region";
inline constexpr std::string_view speedRegionRegionHint =
    "This section plays faster in preview and export. Click to select.";
inline constexpr std::string_view speedRegionDeleteHelp = "Remove this speed-up";
inline constexpr std::string_view removeSilencesBannerAction = "Review & Remove";
inline constexpr std::string_view removeSilencesBannerHelp =
    "Faint marks show each silence on the timeline. Review to preview and choose what to remove — new cuts "
    "wait until you confirm.";
inline constexpr std::string_view removeSilencesBannerHelpWithExistingCuts =
    "Faint marks show each silence on the timeline. Review to preview and choose what to remove. Sections "
    "you already removed (including Voze Duvoru) stay cut.";
inline constexpr std::string_view removeSilencesBannerDismissLabel = "Dismiss silence suggestion";
inline constexpr std::string_view removeSilencesChip = "Remove Silences";
inline constexpr std::string_view removeSilencesToolbarIcon = "waveform.badge.minus";
inline constexpr std::string_view removeSilencesChipHelp =
    "Find idle quiet pauses (not speech) and optional filler words to shorten the video. Does not change "
    "volume — use Audio for that.";
inline constexpr std::string_view removeSilencesDubBlocksScanHelp =
    "Pause trimming uses the original recording audio. Turn off dub preview to scan for silences.";
inline constexpr std::string_view removeSilencesChipScanningHelp =
    "Scanning the recording's audio and activity for silences worth removing…";
inline constexpr std::string_view removeSilencesChipQuiet = "No Long Silences Found";
inline constexpr std::string_view removeSilencesChipQuietHelp =
    "No long quiet stretches found. Open to see filler-word cleanup (needs captions).";
inline constexpr std::string_view removeSilencesQuietFillerSubtitle =
    "No long quiet stretches found — filler words may still be worth checking.";
inline constexpr std::string_view removeSilencesQuietFillerCTA = "Check Filler Words";
inline constexpr std::string_view inspectorTabSilences = "Silences";
inline constexpr std::string_view inspectorTabSilencesHelp =
    "Review and remove the silences found in this recording";
inline constexpr std::string_view inspectorTabSilencesIdleHelp =
    "Find and remove silences and filler words in this recording";
inline constexpr std::string_view removeSilencesPanelTitle = "Silences & Fillers";
inline constexpr std::string_view removeSilencesPreviewToggle = "Skip removed silences while playing";
inline constexpr std::string_view removeSilencesPreviewToggleHelp =
    "Playback jumps over the silences you've accepted, so you hear the video as it would export. Scrubbing "
    "always shows every frame.";
inline constexpr std::string_view removeSilencesRowPlayHelp =
    "Play around this silence to judge the cut — jumps over it even when skipping is off";
inline constexpr std::string_view removeSilencesRowKeep = "Keep";
inline constexpr std::string_view removeSilencesRowRemove = "Remove";
inline constexpr std::string_view removeSilencesRowKeepHelp = "Leave this silence in the video";
inline constexpr std::string_view removeSilencesRowRemoveHelp = "Mark this silence for removal";
inline constexpr std::string_view removeSilencesCommitNoneSelected = "Nothing selected to remove";
inline constexpr std::string_view removeSilencesCommitBlocked =
    "Removing these would leave almost no video. Keep a few silences, or undo some of your own cuts first.";
inline constexpr std::string_view removeSilencesCancel = "Cancel";
inline constexpr std::string_view removeSilencesCancelHelp = "Close the review without changing anything";
inline constexpr std::string_view removeSilencesFooterNote =
    "Each removed item becomes a regular cut on the timeline — adjust or restore any of them afterwards.";
inline constexpr std::string_view removeSilencesIdleReviewCTA = "Review Suggestions";
inline constexpr std::string_view removeSilencesFind = "Find Silences On This Recording";
inline constexpr std::string_view removeSilencesFindHelp =
    "Scans the recording's audio and activity for silences worth removing. Can take a minute on long "
    "recordings.";
inline constexpr std::string_view removeSilencesScanning = "Finding silences…";
inline constexpr std::string_view removeSilencesUndoAll = "Undo All";
inline constexpr std::string_view removeSilencesUndoAllHelp =
    "Restores every item this step removed. Sections you cut yourself stay.";
inline constexpr std::string_view removeSilencesDone = "Done";
inline constexpr std::string_view removeSilencesFailed = "Couldn't scan for silences";
inline constexpr std::string_view removeSilencesRetry = "Try Again";
inline constexpr std::string_view applyWithSilencesTitle = "Remove the Silences You Accepted?";
inline constexpr std::string_view applyWithFillersTitle = "Remove the Fillers You Accepted?";
inline constexpr std::string_view applyWithSilencesAndFillersTitle = "Remove What You Accepted?";
inline constexpr std::string_view applyWithRetakesTitle = "Remove the Flagged Takes You Accepted?";
inline constexpr std::string_view applyWithSilencesRemove = "Remove & Continue";
inline constexpr std::string_view fillersBannerAction = "Review & Remove";
inline constexpr std::string_view fillersBannerHelp =
    "Faint marks show each \"um\" / \"uh\" on the timeline. Review to preview and choose what to remove — "
    "new cuts wait until you confirm.";
inline constexpr std::string_view fillersBannerDismissLabel = "Dismiss filler suggestion";
inline constexpr std::string_view fillersSectionTitle = "Filler Words";
inline constexpr std::string_view fillersRowPlayHelp =
    "Play around this filler to judge the cut — jumps over it even when skipping is off";
inline constexpr std::string_view fillerProposalRegionLabel = "Proposed filler word";
inline constexpr std::string_view fillerProposalRegionHint =
    "This filler word is proposed for removal. Click to hear how the cut will sound.";
inline constexpr std::string_view removeSilencesEmptyTitle = "No Long Silences Found";
inline constexpr std::string_view removeSilencesEmptySubtitle =
    "A suggested cut removes at least 1.5 seconds after safety padding. This usually needs 4 seconds without "
    "input, plus quiet audio and a still screen.";
inline constexpr std::string_view fillersPromoNeedsCaptionsTitle = "Also Remove Filler Words";
inline constexpr std::string_view fillersPromoNeedsCaptionsBody =
    "Generate captions first, then Doziv can find ums and uhs for you to remove here.";
inline constexpr std::string_view fillersPromoNeedsCaptionsAction = "Generate Captions";
inline constexpr std::string_view fillersPromoNeedsSignInBody =
    "Sign in to generate captions. That’s what unlocks filler-word detection.";
inline constexpr std::string_view removeSilencesIncompleteVisual =
    "Some video sections could not be checked. They were kept. You can retry the scan.";
inline constexpr std::string_view removeSilencesInputsChanged =
    "The recording changed. Review the refreshed suggestions before removing anything.";
inline constexpr std::string_view removeSilencesTriageDefaults =
    "Silences start on Keep. Fillers start on Remove. Review each suggestion before committing.";
inline constexpr std::string_view fillersPromoNeedsTimingsTitle = "Word Timings Needed";
inline constexpr std::string_view fillersPromoNeedsTimingsBody =
    "These captions lack usable word timings or confidence. Generate original-audio captions again to check "
    "for fillers. Nothing has been removed.";
inline constexpr std::string_view fillersPromoFilteredTitle = "No Safe Filler Cuts Found";
inline constexpr std::string_view fillersPromoFilteredBody =
    "Possible fillers were kept because their confidence, timing, nearby words, or existing edits did not "
    "leave a safe cut.";
inline constexpr std::string_view fillersPromoNoneTitle = "No Filler Words Found";
inline constexpr std::string_view fillersPromoNoneBody =
    "No short vocalized fillers with quiet padding showed up in the captions. Discourse words (“like”, “so”, "
    "“you know”, and equivalents) are not removed. They’re often real speech.";
inline constexpr std::string_view fillersPromoLimitedTitle = "Filler Removal Is Limited";
inline constexpr std::string_view fillersPromoLimitedBody =
    "This caption language doesn’t have a dedicated filler list yet. Doziv still checks common hesitation "
    "sounds (um/uh/hmm), but language-specific fillers may be missed.";
inline constexpr std::string_view fillersPromoNoneBodyTryEnhanced =
    "The captions contain no matching hesitation words. On this computer may omit them. Try Enhanced with "
    "Doziv’s cloud engine for this take; results depend on the recording. Your caption preference won’t "
    "change.";
inline constexpr std::string_view fillersPromoTryEnhancedAction = "Try Enhanced On This Take";
inline constexpr std::string_view fillersPromoPendingTitle = "Looking For Filler Words";
inline constexpr std::string_view fillersPromoPendingBody =
    "Captions are ready. Checking for short fillers to offer here.";
inline constexpr std::string_view fillersPromoScopeNote =
    "Short hesitation sounds like um and uh, with a quiet gap on both sides. Words like “like”, “so”, and "
    "“you know” stay. They’re often real speech. Needs captions with word timings.";
inline constexpr std::string_view removeSilencesDiscoveryDone = "Done";
inline constexpr std::string_view silenceProposalRegionLabel = "Proposed silence";
inline constexpr std::string_view silenceProposalRegionHint =
    "This silence is proposed for removal. Click to hear how the cut will sound.";
inline constexpr std::string_view timelineCaptionNeedsReview = "Some words may need review.";

// Step markers, badges, steps
inline constexpr std::string_view stepMarkerToolbarIcon = "list.number";
inline constexpr std::string_view stepMarkerToolbarTooltip =
    "Show numbered steps while you present. Click to arm, then every click places a step your viewers see "
    "(and the export keeps). Alt-click to skip one. Hold to remove the last step. Guides can also be "
    "generated later from any screen recording";
inline constexpr std::string_view stepMarkerHUDOnFormat =
    "Steps on — every click places Step %d · Alt-click to skip";
inline constexpr std::string_view stepMarkerHUDOff = "Step markers off";
inline constexpr std::string_view stepMarkerHUDPlacedFormat = "Step %d placed";
inline constexpr std::string_view stepMarkerHUDPlacedWithZoomFormat = "Step %d placed · zoom";
inline constexpr std::string_view stepMarkerHUDRemovedFormat = "Step %d removed";
inline constexpr std::string_view stepMarkerHUDNothingToUndo = "No steps to remove";
inline constexpr std::string_view stepMarkerHUDUnavailable = "Steps aren't available in this mode.";
inline constexpr std::string_view stepMarkerHUDUnavailableMode = "Steps need screen or region recording.";
inline constexpr std::string_view inspectorTabBadges = "Badges";
inline constexpr std::string_view inspectorTabBadgesHelp =
    "Animated social-handle badges added to the shared video";
inline constexpr std::string_view badgesPanelTitle = "Social Badges";
inline constexpr std::string_view badgesPanelEmptyTitle = "No badges yet";
inline constexpr std::string_view badgesPanelEmptyBody =
    "Add an animated @handle badge from your brand kit. It appears in the shared video.";
inline constexpr std::string_view badgesAddAtPlayhead = "Add Badge at Playhead";
inline constexpr std::string_view badgesEmptyBrandKitBody =
    "Save your handles once in Settings → Branding, then add badges here.";
inline constexpr std::string_view badgesOpenSettings = "Open Settings";
inline constexpr std::string_view badgesLaneLabel = "Badges";
inline constexpr std::string_view badgesMenuEdit = "Edit Badge";
inline constexpr std::string_view badgesSetStartAtPlayhead = "Start at Playhead";
inline constexpr std::string_view badgesSetEndAtPlayhead = "End at Playhead";
inline constexpr std::string_view badgesDeleteBadge = "Delete Badge";
inline constexpr std::string_view badgesClearAll = "Delete All Badges";
inline constexpr std::string_view badgesBlockMoveHelp = "Drag to move · edges to trim · double-click to edit";
inline constexpr std::string_view badgesShowToggle = "Show badges";
inline constexpr std::string_view badgesShowHelp =
    "Show badges and the outro in preview and export. Turning this off keeps your edits.";
inline constexpr std::string_view badgesShortVideoHelp = "Timed badges need at least one second of video.";
inline constexpr std::string_view badgesBrandingLink = "Manage Handles…";
inline constexpr std::string_view badgesHandleSnapshotHelp =
    "Branding changes apply to new badges. Existing badges keep their saved handles.";
inline constexpr std::string_view badgesOutroToggle = "Outro end card";
inline constexpr std::string_view badgesOutroHelp =
    "Closes the video with a “Follow for more” scene using your saved handles (five seconds by default). "
    "Replaces ordinary badges during the scene; adds no extra time. The preview matches the finished video "
    "exactly.";
inline constexpr std::string_view badgesMakersMarkToggle = "Show “Made with Doziv” mark";
inline constexpr std::string_view badgesMakersMarkHelp =
    "Adds the small Doziv logo to the top-right of the end card. Off unless you turn it on.";
inline constexpr std::string_view badgesPersistentToggle = "Whole video";
inline constexpr std::string_view badgesPersistentHelp =
    "Shows a smaller badge throughout the video, until the outro. Turning this off restores its previous "
    "timed window, or creates one at the playhead if it had none.";
inline constexpr std::string_view badgesTickerHint =
    "Roll cycles through your handles — with one handle it shows a static badge.";
inline constexpr std::string_view badgesRollHelp =
    "Cycles through this badge’s saved handles every four seconds. Platform color follows the first handle.";
inline constexpr std::string_view badgesBrandColorToggle = "Platform color";
inline constexpr std::string_view badgesBrandColorHelp =
    "Fill the badge with the platform's brand color instead of the neutral material.";
inline constexpr std::string_view badgesSizeLabel = "Size";
inline constexpr std::string_view badgesSizeHelp = "Badge size: small, medium, or large.";
inline constexpr std::string_view inspectorTabSteps = "Steps";
inline constexpr std::string_view inspectorTabStepsHelp = "Number, rename, and retime step markers";
inline constexpr std::string_view stepsPanelTitle = "Steps";
inline constexpr std::string_view stepsPanelEmptyTitle = "No steps yet";
inline constexpr std::string_view stepsPanelEmptyBody =
    "Numbered badges appear in your video and export, and can anchor a written Guide. Place them while "
    "recording, or add one at the playhead.";
inline constexpr std::string_view stepsAddAtPlayhead = "Add Step at Playhead";
inline constexpr std::string_view stepsSuggestButton = "Suggest Steps";
inline constexpr std::string_view stepsSuggestMining = "Scanning recording…";
inline constexpr std::string_view stepsSuggestionsTitle = "Suggested Steps";
inline constexpr std::string_view stepsSuggestionsEmpty = "No new step suggestions found.";
inline constexpr std::string_view stepsSuggestionConfirm = "Add";
inline constexpr std::string_view stepsSuggestionsAddAllFormat = "Add All (%d)";
inline constexpr std::string_view stepsSuggestionDismiss = "Dismiss";
inline constexpr std::string_view stepsSuggestionsClose = "Hide Suggestions";
inline constexpr std::string_view stepsSuggestionKindClick = "Click";
inline constexpr std::string_view stepsSuggestionKindRightClick = "Right-click";
inline constexpr std::string_view stepsSuggestionKindDrag = "Drag";
inline constexpr std::string_view stepsSuggestionKindAppSwitch = "App switch";
inline constexpr std::string_view stepsSuggestionKindTyping = "Typing";
inline constexpr std::string_view stepsClearAll = "Delete All Steps";
inline constexpr std::string_view stepsLaneLabel = "Steps";
inline constexpr std::string_view stepsNumberingSectionLabel = "Numbering";
inline constexpr std::string_view stepsAppearanceSectionLabel = "Appearance";
inline constexpr std::string_view stepsStyleButtonHelp = "Badge style";
inline constexpr std::string_view stepsMoreOptionsHelp = "More options";
inline constexpr std::string_view stepsShowAllPositionsToggle = "Show all step positions";
inline constexpr std::string_view stepsShowAllPositionsHelp =
    "Show an edit dot on every step in the video. When off, the video stays clean — click or hover a badge "
    "to move it, or select a step in the list.";
inline constexpr std::string_view stepsRowNamePlaceholder = "Step name";
inline constexpr std::string_view stepsRowMoreHelp = "Step options";
inline constexpr std::string_view stepsRowSelectHelp = "Select step";
inline constexpr std::string_view stepsSelectedCountFormat = "%d selected";
inline constexpr std::string_view stepsSelectionClearHelp = "Clear selection";
inline constexpr std::string_view stepsRowNoVideoBadge = "No video";
inline constexpr std::string_view stepsRowNoVideoHelp =
    "This step's moment was cut or trimmed out — the badge won't appear in the video, but the step stays for "
    "guides.";
inline constexpr std::string_view stepsRowHiddenBadgeHelp =
    "Badge hidden — the step stays in the list and in guides, only the on-video number is off.";
inline constexpr std::string_view stepsMenuShowBadge = "Show Badge";
inline constexpr std::string_view stepsMenuHideBadge = "Hide Badge";
inline constexpr std::string_view stepsMenuSetTimeToPlayhead = "Set Time to Playhead";
inline constexpr std::string_view stepsMenuDuplicate = "Duplicate Step";
inline constexpr std::string_view stepsMenuDelete = "Delete Step";
inline constexpr std::string_view stepsMenuSkipNumbering = "Skip in Numbering";
inline constexpr std::string_view stepsMenuRestartNumbering = "Restart Numbering Here";
inline constexpr std::string_view stepsLanePinHelp = "Click to select; double-click to edit; drag to retime";
inline constexpr std::string_view stepsNumberingDivergenceNote =
    "Guides keep their own step order. Video badge numbers and custom labels can differ.";
inline constexpr std::string_view stepsMenuEndBadgeHere = "End Badge Here";
inline constexpr std::string_view stepsMenuShowUntilNextStep = "Show Until Next Step";
inline constexpr std::string_view stepsMenuSetCustomLabel = "Set Custom Label…";
inline constexpr std::string_view stepsCustomLabelAlertTitle = "Custom Label";
inline constexpr std::string_view stepsCustomLabelSave = "Save";
inline constexpr std::string_view stepsCustomLabelCancel = "Cancel";
inline constexpr std::string_view stepsCustomLabelMessage =
    "Shown instead of the automatic number for this step. Leave empty to return to auto numbering.";
inline constexpr std::string_view stepsManualLabelPlaceholder = "Auto";
inline constexpr std::string_view stepsMenuPinToScreen = "Pin to Screen";
inline constexpr std::string_view stepsAnchoringHelp =
    "Content-anchored badges follow the zoom; screen-anchored badges stay fixed like captions.";
inline constexpr std::string_view stepsSizeLabel = "Size";
inline constexpr std::string_view stepsPresetFilled = "Filled";
inline constexpr std::string_view stepsPresetOutlined = "Outlined";
inline constexpr std::string_view stepsPresetBadge = "Badge";
inline constexpr std::string_view stepsPresetGlass = "Glass";
inline constexpr std::string_view stepsMenuCopyStyle = "Copy Style";
inline constexpr std::string_view stepsMenuPasteStyle = "Paste Style";
inline constexpr std::string_view stepsMenuDeleteSelectedFormat = "Delete %d Steps";
inline constexpr std::string_view stepsMenuMergeWithPrevious = "Merge with Previous Step";
inline constexpr std::string_view stepsMenuSplit = "Split into Two Steps";
inline constexpr std::string_view stepsMenuDetach = "Detach from Video";
inline constexpr std::string_view stepsMenuReattach = "Reattach to Video";
inline constexpr std::string_view stepsDetachWarning =
    "A detached step keeps its content for guides but shows no badge and no timestamp link in the video.";
inline constexpr std::string_view stepsRowDetachedBadge = "Detached";

// Guides panel, guide banners, generation, export and sharing
inline constexpr std::string_view inspectorTabGuides = "Guides";
inline constexpr std::string_view inspectorTabGuidesHelp =
    "Create a step-by-step written guide from this recording";
inline constexpr std::string_view guidesPanelTitle = "Guides";
inline constexpr std::string_view guidesEmptyTitle = "Turn this recording into a guide";
inline constexpr std::string_view guidesEmptyBodyWithSteps =
    "Turn your step markers into a written how-to. Write on this computer, or sign in to write with AI.";
inline constexpr std::string_view guidesEmptyBodyNoSteps =
    "No steps needed up front — find them in the recording or start blank. Write on this computer, or sign "
    "in to write with AI.";
inline constexpr std::string_view guidesCreateFromSteps = "Create Guide from Steps";
inline constexpr std::string_view guidesCreateBlank = "New Empty Guide";
inline constexpr std::string_view guidesGenerateFromTraceFormat = "Write Guide — %d suggested steps";
inline constexpr std::string_view guidesGenerateFromTraceOneStep = "Write Guide — 1 suggested step";
inline constexpr std::string_view guidesFoundStepsFormat = "We found %d steps in this recording";
inline constexpr std::string_view guidesFoundStepsReview = "Review steps first";
inline constexpr std::string_view guidesCaptionsRunningTitle = "Captions Are Still Generating";
inline constexpr std::string_view guidesCaptionsRunningMessage =
    "Generate now and the guide is written without your narration. Wait a moment and the AI can use what you "
    "said.";
inline constexpr std::string_view guidesCaptionsRunningWait = "Wait for Captions";
inline constexpr std::string_view guidesCaptionsRunningProceed = "Generate Without Transcript";
inline constexpr std::string_view guidesSignInRequiredTitle = "Write this guide with AI?";
inline constexpr std::string_view guidesSignInRequiredGenerationMessage =
    "Sign in to write it with AI, or write it on this computer now.";
inline constexpr std::string_view guidesSignInRequiredTranslationTitle = "Translate this guide?";
inline constexpr std::string_view guidesSignInRequiredTranslationMessage = "Sign in to translate it.";
inline constexpr std::string_view guidesSignInRequiredSignIn = "Sign In";
inline constexpr std::string_view guidesSignInRequiredSignInAndWrite = "Sign In & Write";
inline constexpr std::string_view guidesSignInRequiredUseLocal = "Write on This Computer";
inline constexpr std::string_view guidesSignInRequiredCancel = "Cancel";
inline constexpr std::string_view guideBannerLocalWrittenTitle = "Written on this computer";
inline constexpr std::string_view guideBannerLocalWrittenBodySignedOut =
    "Sign in and AI rewrites every step from your recording. Your edits stay.";
inline constexpr std::string_view guideBannerLocalWrittenBodySignedIn =
    "AI can rewrite every step from your recording. Your edits stay.";
inline constexpr std::string_view guideBannerSignInAndRewrite = "Sign In & Rewrite with AI";
inline constexpr std::string_view guideBannerRewriteWithAI = "Rewrite with AI";
inline constexpr std::string_view guideBannerRewriteHelp =
    "Every step is rewritten by AI from a screenshot of the moment you clicked. Fields you edited are kept.";
inline constexpr std::string_view guideBannerUnwrittenTitle = "This guide hasn't been written yet.";
inline constexpr std::string_view guideBannerUnwrittenBodySignedOut =
    "Sign in and AI writes it from your recording, or write it on this computer now.";
inline constexpr std::string_view guideBannerUnwrittenBodySignedIn =
    "AI writes every step from your recording.";
inline constexpr std::string_view guideBannerSignInAndWrite = "Sign In & Write";
inline constexpr std::string_view guideBannerWriteWithAI = "Write with AI";
inline constexpr std::string_view guideBannerWriteOnThisMac = "Write on This Computer";
inline constexpr std::string_view guideBannerWriteOnThisMacHelp =
    "Plain step text from the button names and windows you clicked — nothing leaves this computer.";
inline constexpr std::string_view guideBannerSignInAndUpdate = "Sign In & Update Steps";
inline constexpr std::string_view guideBannerUpdateOnThisMac = "Update on This Computer";
inline constexpr std::string_view guideBannerUpdateOnThisMacOverAIHelp =
    "Rewrites the changed steps with plain on-device text. Sign in to keep AI writing.";
inline constexpr std::string_view guideBannerParkedTitle = "Sign in to continue";
inline constexpr std::string_view guideBannerParkedBody = "AI writing starts as soon as you sign in here.";
inline constexpr std::string_view guideBannerParkedTranslationBody =
    "Translation starts as soon as you sign in here.";
inline constexpr std::string_view guideBannerParkedNotNow = "Not Now";
inline constexpr std::string_view guideBannerParkedNotNowHelp =
    "Forget this sign-in. The guide keeps its current text and every option stays available.";
inline constexpr std::string_view guidesAnchorsDetachedTitle = "Guide Steps Detached";
inline constexpr std::string_view guidesAnchorsDetachedBody =
    "That change removed step markers a guide was built from. The affected guide steps are marked stale — "
    "regenerate them, or reverse the change to restore the markers.";
inline constexpr std::string_view guideNudgeBody =
    "This looks like a walkthrough — turn it into a step-by-step guide?";
inline constexpr std::string_view guideNudgeAccept = "Write Guide";
inline constexpr std::string_view guidesCreateFromSelection = "New Guide from Selected Steps";
inline constexpr std::string_view guidesCreateFromTimeRange = "New Guide from Time Range…";
inline constexpr std::string_view guidesTimeRangeSheetTitle = "New Guide from Time Range";
inline constexpr std::string_view guidesTimeRangeSheetBody =
    "Steps inside the range seed the guide; an empty range starts a blank step at the range start.";
inline constexpr std::string_view guidesTimeRangeStartLabel = "Start";
inline constexpr std::string_view guidesTimeRangeEndLabel = "End";
inline constexpr std::string_view guidesTimeRangeCreate = "Create Guide";
inline constexpr std::string_view guidesTimeRangeCancel = "Cancel";
inline constexpr std::string_view guidesTimeRangeInvalid = "End must be after start.";
inline constexpr std::string_view guidesReviewModeTitle = "Guide";
inline constexpr std::string_view guidesReviewModeEnterHelp = "Review and edit this guide as a full document";
inline constexpr std::string_view guidesReviewDone = "Done";
inline constexpr std::string_view guidesReviewDoneHelp = "Return to the video preview";
inline constexpr std::string_view guidesReviewSummaryPlaceholder = "Add a short summary…";
inline constexpr std::string_view guidesReviewEmptyTitle = "No guide selected";
inline constexpr std::string_view guidesReviewEmptyBody =
    "Pick or create a guide in the Guides panel to review it here.";
inline constexpr std::string_view guidesReviewPrerequisitesTitle = "Before you start";
inline constexpr std::string_view guidesStepSeekHelp = "Jump the video to this step's moment";
inline constexpr std::string_view guidesSwitcherLabel = "Guide";
inline constexpr std::string_view guidesNewGuideMenuTitle = "New Guide";
inline constexpr std::string_view guidesDeleteGuide = "Delete Guide";
inline constexpr std::string_view guidesDeleteHostedTitle = "Delete This Guide?";
inline constexpr std::string_view guidesDeleteHostedMessage =
    "This guide is published on your video page. Deleting removes it from this computer and takes the hosted "
    "guide — every published language — off the page. The video and its share link stay.";
inline constexpr std::string_view guidesDeleteHostedConfirm = "Delete Guide";
inline constexpr std::string_view guidesRenamePlaceholder = "Guide title";
inline constexpr std::string_view guidesGenerateAll = "Write with AI";
inline constexpr std::string_view guidesCostPreflightFormat = "%d steps · est. %@";
inline constexpr std::string_view guidesPresetMenuHelp = "Writing style for generated instructions";
inline constexpr std::string_view guidesPresetConcise = "Concise";
inline constexpr std::string_view guidesPresetDetailed = "Detailed";
inline constexpr std::string_view guidesPresetCustomerFacing = "Customer-facing";
inline constexpr std::string_view guidesPresetInternalSOP = "Internal SOP";
inline constexpr std::string_view guidesRegenerateStale = "Update Stale Steps";
inline constexpr std::string_view guidesRegenerateStep = "Rewrite This Step";
inline constexpr std::string_view guidesCancelGeneration = "Cancel";
inline constexpr std::string_view guidesResumeGeneration = "Resume";
inline constexpr std::string_view guidesRetrySummary = "Try Again";
inline constexpr std::string_view guidesGeneratingExtractingFormat = "Reading frames… %d of %d";
inline constexpr std::string_view guidesGeneratingPreparingContext = "Preparing screenshots…";
inline constexpr std::string_view guidesGeneratingRecognizingTextFormat = "Reading text… %d of %d";
inline constexpr std::string_view guidesGeneratingRecognitionNote =
    "Text recognition can take longer the first time.";
inline constexpr std::string_view guidesGeneratingRecognitionHelp =
    "Reading text from captured images. Text recognition can take longer the first time.";
inline constexpr std::string_view guidesGeneratingWritingFormat = "Writing steps… %d of %d";
inline constexpr std::string_view guidesGeneratingSummaryLine = "Writing title & summary…";
inline constexpr std::string_view guidesExport = "Export Guide…";
inline constexpr std::string_view guidesExportHelp =
    "Save the guide beside the recording as PDF, HTML, and Markdown, and open the PDF";
inline constexpr std::string_view guidesExportHelpSignedOut =
    "Save the guide beside the recording as PDF, HTML, and Markdown, and open the PDF. You're signed out, so "
    "the files include a Doziv watermark — sign in to remove it.";
inline constexpr std::string_view guideReviewShareExportedWatermarkBody =
    "Includes a Doziv watermark. Sign in to save it without one.";
inline constexpr std::string_view guideReviewShareExportedCleanBody =
    "Saved without watermark — PDF, web page, and Markdown beside the recording.";
inline constexpr std::string_view guideReviewShareOpenPDF = "Open PDF";
inline constexpr std::string_view signInReasonGuideExportWatermark =
    "Sign in to export guides without the Doziv watermark";
inline constexpr std::string_view libraryExportGuidesWatermarked = "Export Guide Files (Doziv watermark)";
inline constexpr std::string_view libraryExportGuidesBusy =
    "Guide files for this recording are already being saved.";
inline constexpr std::string_view guideShareOfferTitle = "Share a link, not a file";
inline constexpr std::string_view guideShareOfferBody =
    "Sign in — it's free — and this guide becomes a web page with its walkthrough video. Anyone opens it in "
    "a browser, no download. Or save the PDF on this computer (includes a Doziv watermark).";
inline constexpr std::string_view guideShareOfferPrimary = "Sign In & Share";
inline constexpr std::string_view guideShareOfferSecondary = "Save on this computer";
inline constexpr std::string_view guideShareOfferSecondaryHelp =
    "Export the PDF, web page, and Markdown beside the recording";
inline constexpr std::string_view guideReviewShareHelpSignedOut =
    "Sign in to share a link (web page + walkthrough video) — or save the files on this computer.";
inline constexpr std::string_view signInReasonGuideShare = "Sign in to share this guide as a link";
inline constexpr std::string_view guideAIUpsellTitle = "Turn this draft into a real guide";
inline constexpr std::string_view guideAIUpsellBullet1 =
    "Uses visible buttons, menus, and fields to write instructions";
inline constexpr std::string_view guideAIUpsellBullet2 = "Adds a summary, tips, and warnings";
inline constexpr std::string_view guideAIUpsellBullet3 =
    "Ready to share as a web page with the walkthrough video";
inline constexpr std::string_view guideAIUpsellEditsStay = "Your edits stay.";
inline constexpr std::string_view guideAIUpsellKeep = "Keep as is";
inline constexpr std::string_view guideAIUpsellKeepHelp =
    "Hide this for this guide. You can still sign in and rewrite with AI from the banner.";

// Guide status, step editing, screenshots, languages, consent
inline constexpr std::string_view guidesStatusDraft = "Draft";
inline constexpr std::string_view guidesStatusGenerating = "Generating…";
inline constexpr std::string_view guidesStatusGenerated = "Ready";
inline constexpr std::string_view guidesStatusStale = "Needs update";
inline constexpr std::string_view guidesStatusPublished = "Shared";
inline constexpr std::string_view guidesStatusPublishedStale = "Needs update";
inline constexpr std::string_view guidesStatusDraftHelp = "Not written yet — generate or write the steps";
inline constexpr std::string_view guidesStatusGeneratedHelp =
    "Guide text matches the current steps — ready to share";
inline constexpr std::string_view guidesStatusGeneratedLocalHelp =
    "Written on this computer from your clicks — ready to share. Sign in to rewrite it with AI.";
inline constexpr std::string_view guidesStatusStaleHelp =
    "Steps changed after the text was written — regenerate to catch up";
inline constexpr std::string_view guidesStatusPublishedHelp =
    "Shared — the link and attached guide files are live";
inline constexpr std::string_view guidesStatusPublishedStaleHelp =
    "Edited since it was shared — share again to update the link";
inline constexpr std::string_view guidesStepTitlePlaceholder = "Step title";
inline constexpr std::string_view guidesStepInstructionPlaceholder = "What should the reader do?";
inline constexpr std::string_view guidesStepMergePrevious = "Merge into Previous Step";
inline constexpr std::string_view guidesStepSplit = "Add Step After";
inline constexpr std::string_view guidesStepDelete = "Delete Step";
inline constexpr std::string_view guidesStepAddManual = "Add Step at Playhead";
inline constexpr std::string_view guidesStepMoveUp = "Move Up";
inline constexpr std::string_view guidesStepMoveDown = "Move Down";
inline constexpr std::string_view guidesStepAddDetail = "Add Detail";
inline constexpr std::string_view guidesStepDetailPlaceholder = "Extra context for this step…";
inline constexpr std::string_view guidesRevertMenu = "Restore Generated Text";
inline constexpr std::string_view guidesFieldTitle = "Title";
inline constexpr std::string_view guidesFieldInstruction = "Instruction";
inline constexpr std::string_view guidesFieldDetail = "Detail";
inline constexpr std::string_view guidesFieldTip = "Tip";
inline constexpr std::string_view guidesFieldWarning = "Warning";
inline constexpr std::string_view guidesKeywordsPlaceholder = "Keywords, comma-separated…";
inline constexpr std::string_view guidesPrerequisitePlaceholder = "Prerequisite…";
inline constexpr std::string_view guidesAddPrerequisite = "Add Prerequisite";
inline constexpr std::string_view guidesScreenshotMenu = "Screenshot";
inline constexpr std::string_view guidesScreenshotSetFromPlayhead = "Set from Playhead";
inline constexpr std::string_view guidesScreenshotReplace = "Replace from File…";
inline constexpr std::string_view guidesScreenshotHide = "Hide Screenshot";
inline constexpr std::string_view guidesScreenshotShow = "Show Screenshot";
inline constexpr std::string_view guidesScreenshotSizeMenu = "Display Size";
inline constexpr std::string_view guidesScreenshotSizeSmall = "Small";
inline constexpr std::string_view guidesScreenshotSizeMedium = "Medium";
inline constexpr std::string_view guidesScreenshotSizeLarge = "Large";
inline constexpr std::string_view guidesScreenshotCrop = "Crop…";
inline constexpr std::string_view guidesScreenshotResetCrop = "Reset Crop";
inline constexpr std::string_view guidesScreenshotCropTitle = "Crop Screenshot";
inline constexpr std::string_view guidesScreenshotCropBody =
    "Drag the corners or edges, or drag across the image, to frame the area readers should see. The original "
    "image is kept — you can re-crop or reset anytime.";
inline constexpr std::string_view guidesScreenshotCropApply = "Apply";
inline constexpr std::string_view guidesScreenshotCropReset = "Reset";
inline constexpr std::string_view guidesScreenshotCropCancel = "Cancel";
inline constexpr std::string_view guidesScreenshotCropLoadFailed =
    "The screenshot could not be loaded for cropping.";
inline constexpr std::string_view imageCanvasZoomIn = "Dazu In";
inline constexpr std::string_view imageCanvasZoomInHelp = "Dazu In (Ctrl++)";
inline constexpr std::string_view imageCanvasZoomOut = "Dazu Out";
inline constexpr std::string_view imageCanvasZoomOutHelp = "Dazu Out (Ctrl+-)";
inline constexpr std::string_view imageCanvasZoomLevel = "Dazu";
inline constexpr std::string_view imageCanvasZoomToFit = "Fit";
inline constexpr std::string_view imageCanvasZoomToFitHelp =
    "Show the whole screenshot (Ctrl+0). Pinch or press Ctrl++ to zoom in, and scroll to move around.";
inline constexpr std::string_view guidesScreenshotAnnotate = "Annotate…";
inline constexpr std::string_view guidesScreenshotAnnotateTitle = "Annotate Screenshot";
inline constexpr std::string_view guidesScreenshotAnnotateBody =
    "Highlight what matters, blur anything sensitive, or mark the click point. The original image is kept — "
    "you can re-edit anytime.";
inline constexpr std::string_view guidesScreenshotAnnotateLoadFailed =
    "The screenshot could not be loaded for annotating.";
inline constexpr std::string_view guidesAnnotateToolHighlight = "Highlight";
inline constexpr std::string_view guidesAnnotateToolBlur = "Blur";
inline constexpr std::string_view guidesAnnotateToolBadge = "Click Mark";
inline constexpr std::string_view guidesAnnotateColorBrand = "Purple";
inline constexpr std::string_view guidesAnnotateColorAttention = "Red";
inline constexpr std::string_view guidesAnnotateDeleteSelected = "Delete";
inline constexpr std::string_view guidesAnnotateClearAll = "Clear All";
inline constexpr std::string_view guidesScreenshotAlignmentMenu = "Alignment";
inline constexpr std::string_view guidesScreenshotAlignLeading = "Left";
inline constexpr std::string_view guidesScreenshotAlignCenter = "Center";
inline constexpr std::string_view guidesScreenshotAlignTrailing = "Right";
inline constexpr std::string_view guidesStepMenuHelp = "Step options";
inline constexpr std::string_view guidesReviewEditingHint =
    "Click any text to edit it. Hover a step for options — or right-click for the full menu.";
inline constexpr std::string_view guidesLanguageOriginal = "Original";
inline constexpr std::string_view guidesLanguageMenuHelp = "Switch the guide language";
inline constexpr std::string_view guidesAddLanguage = "Add Language…";
inline constexpr std::string_view guidesRemoveLanguage = "Remove This Language";
inline constexpr std::string_view guidesRetranslate = "Retranslate";
inline constexpr std::string_view guidesTranslatingFormat = "Translating to %@…";
inline constexpr std::string_view guidesCancelTranslation = "Cancel";
inline constexpr std::string_view guidesTranslationStale = "Translation outdated";
inline constexpr std::string_view guidesTranslationStaleHelp =
    "The original guide changed since this translation was made. Retranslate to update it — your hand-edited "
    "translation fields are kept.";
inline constexpr std::string_view guidesVariantEditHint =
    "Editing the %@ translation. Structure changes happen on the original.";
inline constexpr std::string_view guidesStaleRowHelp =
    "The step marker behind this step moved or changed since the text was written.";
inline constexpr std::string_view guidesVisualStaleBadge = "Screen changed";
inline constexpr std::string_view guidesVisualStaleRowHelp =
    "The screen at this step's moment no longer matches the screenshot this text was written from. "
    "Regenerate to refresh.";
inline constexpr std::string_view guidesLearningToggle = "Learn from my edits";
inline constexpr std::string_view guidesLearningHelp =
    "Keeps your step-text corrections and suggestion decisions on this computer only — used to rank future "
    "suggestions and match your writing style. A couple of recent corrections may accompany generation "
    "requests, under the same consent as generation itself.";
inline constexpr std::string_view guidesLearningClear = "Clear Learning Data";
inline constexpr std::string_view guidesConsentLearningNote =
    "While “Learn from my edits” is on, a couple of your recent step-text corrections may be included to "
    "match your writing style (Settings → Guides to turn off or clear).";
inline constexpr std::string_view guidesLowConfidenceBadge = "Check this";
inline constexpr std::string_view guidesLowConfidenceHelp =
    "The AI wasn't sure what happened here — worth a quick read.";
inline constexpr std::string_view guidesUserEditedBadge = "Edited";
inline constexpr std::string_view guidesUserEditedHelp =
    "You edited this text — regeneration will never overwrite it.";
inline constexpr std::string_view guidesConsentProviderName = "the AI service";
inline constexpr std::string_view guidesConsentModeTitle = "How should Doziv write your guide?";
inline constexpr std::string_view guidesConsentModeAILabel = "AI writing — best quality (recommended)";
inline constexpr std::string_view guidesConsentModeLocalLabel = "Local only — written on this computer";
inline constexpr std::string_view guidesConsentModeLocalExplanation =
    "Doziv writes each step from what it saw when you clicked — button names, window titles, and screenshots "
    "stay on this computer. Wording is plainer than AI writing. You can switch anytime.";
inline constexpr std::string_view guidesConsentLocalAccept = "Use Local Only";
inline constexpr std::string_view guidesConsentAIAccept = "Continue";
inline constexpr std::string_view guidesConsentCancel = "Cancel";
inline constexpr std::string_view guidesDevOnlyNote =
    "Guide generation is available in the dev build only until the Doziv backend ships.";
inline constexpr std::string_view guidesCancelGenerationHelp =
    "Stop generating — steps already written are kept.";
inline constexpr std::string_view guidesTipLabel = "Tip";
inline constexpr std::string_view guidesWarningLabel = "Warning";
inline constexpr std::string_view guidesTipPlaceholder = "Helpful tip for the reader";
inline constexpr std::string_view guidesWarningPlaceholder = "What could go wrong here";
inline constexpr std::string_view guidesStepAddTip = "Add Tip";
inline constexpr std::string_view guidesStepAddWarning = "Add Warning";
inline constexpr std::string_view guidesVerifiedBadge = "Text checked";
inline constexpr std::string_view guidesVerifiedHelp =
    "Quoted element names match the captured screen text. This does not check whether the page finished "
    "loading.";
inline constexpr std::string_view guidesUnverifiedBadge = "Check element name";
inline constexpr std::string_view guidesUnverifiedHelp =
    "The instruction quotes a UI element the screen text doesn't confirm — edit the name, or regenerate this "
    "step to retry with strict grounding.";
inline constexpr std::string_view guidesDraftBadge = "Draft";
inline constexpr std::string_view guidesDraftHelp =
    "Quick template text written on this computer — AI writing replaces it as generation finishes.";
inline constexpr std::string_view guidesFilterAll = "All steps";
inline constexpr std::string_view guidesFilterStale = "Needs update";
inline constexpr std::string_view guidesFilterLowConfidence = "Check this";
inline constexpr std::string_view guidesFilterEdited = "Edited";
inline constexpr std::string_view guidesFilterMenuHelp = "Show only steps that need attention";
inline constexpr std::string_view guidesDensityToggleHelp = "Titles only — a compact view for long guides";
inline constexpr std::string_view guidesFollowPlayheadHelp =
    "Highlight and scroll to the step at the playhead during playback";
inline constexpr std::string_view guidesGroupIntoChapters = "Group into Chapters";
inline constexpr std::string_view guidesGroupIntoChaptersHelp =
    "Add chapter headings where the workflow changes app or window. Step numbering stays the same.";
inline constexpr std::string_view guidesRemoveChapters = "Remove All Chapters";
inline constexpr std::string_view guidesRenameChapter = "Rename Chapter";
inline constexpr std::string_view guidesMergeChapterWithPrevious = "Merge with Previous Chapter";
inline constexpr std::string_view guidesChapterStartEarlier = "Start Chapter One Step Earlier";
inline constexpr std::string_view guidesChapterStartLater = "Start Chapter One Step Later";
inline constexpr std::string_view guidesChapterSeekHelp = "Jump the video to this chapter";
inline constexpr std::string_view guidesStaleBannerHelp =
    "The recording's steps changed after this guide was written. Update rewrites only the affected steps — "
    "your edits are kept.";
inline constexpr std::string_view guidesReRecord = "Re-record This Flow…";
inline constexpr std::string_view guidesReRecordConfirmTitle = "Re-record this flow?";
inline constexpr std::string_view guidesReRecordConfirmMessage =
    "Most of this guide no longer matches the recording. Record the same flow again and your steps that "
    "still match will carry over — text and edits kept, re-anchored to the new take. This guide stays "
    "untouched either way.";
inline constexpr std::string_view guidesReRecordConfirmAction = "Start Guide Recording";
inline constexpr std::string_view guidesHandoffSheetTitle = "Carry your guide into this recording";
inline constexpr std::string_view guidesHandoffSheetCaption =
    "Checked steps keep their text and edits and move to the matching moment in the new take — only they are "
    "re-generated. Unchecked steps are left out here; the original guide on the previous recording is "
    "unchanged. New actions without a match get fresh steps.";
inline constexpr std::string_view guidesRebind = "Rebind Missing Steps…";
inline constexpr std::string_view guidesRebindSheetTitle = "Match steps to markers";
inline constexpr std::string_view guidesRebindSheetCaption =
    "These steps point at deleted markers. Matches are proposed from the step's own element names — nothing "
    "rebinds until you confirm, and only confirmed steps regenerate. Your edits are kept.";
inline constexpr std::string_view guidesRebindNoMatch = "No safe match";
inline constexpr std::string_view guidesConsentSettingsTitle = "AI guide data sharing";
inline constexpr std::string_view guidesConsentSettingsAccepted =
    "Step screenshots are sent to the AI service when you generate a guide (processed in memory, never "
    "stored).";
inline constexpr std::string_view guidesConsentSettingsRevoke = "Withdraw Consent";
inline constexpr std::string_view guidesConsentSettingsRevoked =
    "Consent withdrawn — the next AI guide will show the privacy sheet first.";
inline constexpr std::string_view guidesConsentTierLabel = "Context shared";
inline constexpr std::string_view guidesConsentAXToggle = "Include button and field names";

// Retakes, voze duvoru, GIF, transport, audio, masks and framing
inline constexpr std::string_view retakeMarkToolbarIcon = "flag.fill";
inline constexpr std::string_view retakeMarkToolbarTooltip =
    "Mark this moment to cut later. Nothing is removed now, we suggest the cut when you review";
inline constexpr std::string_view retakeMarkHUDSuccess =
    "Marked this moment. Keep recording and trim it when you review in Studio.";
inline constexpr std::string_view retakeMarkHUDSuccessLibrary =
    "Marked this moment. Keep recording, then trim it from My Recordings.";
inline constexpr std::string_view retakeMarkHUDUnavailable = "You cannot mark takes in this mode.";
inline constexpr std::string_view retakeMarkHUDPaused = "Resume recording to mark this moment.";
inline constexpr std::string_view retakesBannerAction = "Review & Remove";
inline constexpr std::string_view retakesBannerHelp =
    "Orange flag pins mark each take on the timeline. Review to see the full cut window and choose what to "
    "remove.";
inline constexpr std::string_view retakesBannerDismissLabel = "Dismiss flagged-take suggestion";
inline constexpr std::string_view retakesChip = "Flagged";
inline constexpr std::string_view typingSpeedupBannerAction = "Speed Up 2×";
inline constexpr std::string_view typingSpeedupBannerHelp =
    "Adds 2× speed regions over the detected typing sections. They stay fully editable — drag, retime, or "
    "delete them like any speed region.";
inline constexpr std::string_view typingSpeedupBannerDismissLabel = "Dismiss typing speed-up suggestion";
inline constexpr std::string_view retakesChipHelp =
    "Review takes you flagged while recording. Nothing new is cut until you remove them.";
inline constexpr std::string_view retakePresenceMarkLabel = "Flagged take mark";
inline constexpr std::string_view retakePresenceMarkHint = "Opens Flagged review at this take";
inline constexpr std::string_view silencePresenceMarkLabel = "Proposed silence mark";
inline constexpr std::string_view silencePresenceMarkHint = "Opens Remove silences review at this span";
inline constexpr std::string_view fillerPresenceMarkLabel = "Proposed filler mark";
inline constexpr std::string_view fillerPresenceMarkHint = "Opens Remove silences review at this filler";
inline constexpr std::string_view inspectorTabRetakes = "Flagged";
inline constexpr std::string_view inspectorTabRetakesHelp = "Review the takes you flagged while recording";
inline constexpr std::string_view retakesPanelTitle = "Flagged Takes";
inline constexpr std::string_view retakesRowPlayHelp =
    "Play around this take to judge the cut — jumps over it even when skipping is off";
inline constexpr std::string_view retakesPreviewToggle = "Skip removed takes while playing";
inline constexpr std::string_view retakesPreviewToggleHelp =
    "Playback jumps over the takes you've accepted, so you see the video as it would export. Scrubbing "
    "always shows every frame.";
inline constexpr std::string_view retakesRowKeepHelp = "Leave this take in the video";
inline constexpr std::string_view retakesRowRemoveHelp = "Mark this take for removal";
inline constexpr std::string_view retakesCommitDurationNotReady =
    "Still loading the recording length. Try again in a moment.";
inline constexpr std::string_view retakesFooterNote =
    "Each cut starts up to 10 seconds before the moment you flagged — or at your previous flag / pause "
    "resume if closer. Adjust any cut on the timeline after removing.";
inline constexpr std::string_view retakeProposalRegionLabel = "Flagged take";
inline constexpr std::string_view retakeProposalRegionHint =
    "You flagged this take while recording. Click to hear how the cut will sound.";
inline constexpr std::string_view liveRewindToolbarTooltip =
    "Voze Duvoru. Trim the end of your take and keep recording";
inline constexpr std::string_view liveRewindToolbarTooltipWithUndo =
    "Voze Duvoru. Click to trim the end of your take, or hold to undo your last rewind";
inline constexpr std::string_view liveRewindUndoToolbarTooltip = "Undo Your Last Voze Duvoru";
inline constexpr std::string_view liveRewindCancel = "Cancel";
inline constexpr std::string_view liveRewindHUDUndone = "Last rewind undone";
inline constexpr std::string_view liveRewindHUDUnavailable = "Not available in this mode";
inline constexpr std::string_view liveRewindHUDPaused = "Resume recording to use Voze Duvoru";
inline constexpr std::string_view liveRewindHUDWouldLeaveTooLittle =
    "That would leave too little video. Record a bit more, or trim a shorter piece.";
inline constexpr std::string_view liveRewindHUDTooShort = "Record a bit more before rewinding";
inline constexpr std::string_view liveRewindHUDBusy = "Finish the current action first";
inline constexpr std::string_view liveRewindTrimTitle = "Voze Duvoru";
inline constexpr std::string_view liveRewindTrimSubtitle =
    "Drag The Red Handle To Where Your Recording Should Continue From";
inline constexpr std::string_view liveRewindTrimLoading = "Preparing Your Preview";
inline constexpr std::string_view liveRewindTrimPreviewUnavailable =
    "Preview Is Not Available Right Now. You Can Still Drag The Handle To Trim By Time.";
inline constexpr std::string_view liveRewindTrimTrailingWindowNote = "Showing The Last 2 Minutes";
inline constexpr std::string_view liveRewindTrimNothingSelected =
    "Nothing Is Trimmed Yet. Drag The Handle Left To Cut The Ending.";
inline constexpr std::string_view liveRewindTrimConfirm = "Trim & Keep Recording";
inline constexpr std::string_view liveRewindTrimConfirmHelp =
    "Removes the selected ending and resumes your recording. Applied when you stop, hold Rewind to undo";
inline constexpr std::string_view liveRewindTrimHandleAccessibility = "Trim handle";
inline constexpr std::string_view autoTitleSuggestedHelp =
    "Title suggested from your transcript — keep it, edit it, or clear it. It's only used if you share with "
    "it.";
inline constexpr std::string_view autoTitleSuggestedBadgeLabel = "Suggested title";
inline constexpr std::string_view saveAsGIF = "Save as GIF";
inline constexpr std::string_view saveAsGIFHelp =
    "Saves an animated GIF next to your video file — handy for chat and docs previews.";
inline constexpr std::string_view gifExporting = "Saving GIF…";
inline constexpr std::string_view gifExportCancel = "Cancel";
inline constexpr std::string_view gifExportComplete = "GIF saved next to your video";
inline constexpr std::string_view gifShowInFinder = "Show in Files";
inline constexpr std::string_view gifExportFailed = "Couldn't save the GIF.";
inline constexpr std::string_view gifExportRetry = "Try Again";
inline constexpr std::string_view discardEditsTitle = "Discard Your Edits?";
inline constexpr std::string_view discardEditsForShareWithoutZoomMessage =
    "Discard your zoom edits and share without zooms? Captions, trims, and cuts still apply.";
inline constexpr std::string_view confirmShareWithoutZooms = "Share Without Zooms";
inline constexpr std::string_view pastLastMomentHint =
    "Past the last mark — pick one from the list or share your video.";
inline constexpr std::string_view pickMomentHint = "Pick a marked zoom from the list or scrub the timeline";
inline constexpr std::string_view creatorEmptyTimelineHint =
    "No zooms marked during recording — add zooms, trim, or pick a style, then share.";
inline constexpr std::string_view findingMoments = "Building zooms from your clicks…";
inline constexpr std::string_view jklShortcutHelp = "Back 1s · Play/pause · Play or step 1s";
inline constexpr std::string_view timelineZoomShortcutHelp = "Dazu timeline in / out (or pinch)";
inline constexpr std::string_view timelineZoomFitShortcutHelp = "Fit timeline to window";
inline constexpr std::string_view mutePreview = "Mute (M)";
inline constexpr std::string_view unmutePreview = "Unmute (M)";
inline constexpr std::string_view previewVolumeLabel = "Volume";
inline constexpr std::string_view previewNoAudioHelp = "No audio in this recording";
inline constexpr std::string_view transportStepBack = "Previous frame";
inline constexpr std::string_view transportStepForward = "Next frame";
inline constexpr std::string_view transportFullscreen = "Fullscreen";
inline constexpr std::string_view transportExpand = "Expand preview";
inline constexpr std::string_view transportExitExpand = "Exit expanded preview (Esc)";
inline constexpr std::string_view muteShortcutHelp = "Mute / unmute preview";
inline constexpr std::string_view exportAudioChip = "Audio";
inline constexpr std::string_view exportAudioChipHelp =
    "Volume and mute for the shared video. To cut dead air or filler words, use Remove silences.";
inline constexpr std::string_view exportAudioVideoSoundSection = "Video Sound";
inline constexpr std::string_view exportAudioVolumeLabel = "Volume";
inline constexpr std::string_view exportAudioMuteToggle = "Mute Entire Video";
inline constexpr std::string_view exportAudioMutePeriodSection = "Mute A Period";
inline constexpr std::string_view exportAudioMuteAtPlayhead = "Mute At Playhead";
inline constexpr std::string_view exportAudioMuteAtPlayheadHelp =
    "Adds a 5-second mute at the playhead — adjust it afterwards";
inline constexpr std::string_view exportAudioPeriodStart = "Start At Playhead";
inline constexpr std::string_view exportAudioPeriodEnd = "End At Playhead";
inline constexpr std::string_view exportAudioRangeFormat = "Muted %@ – %@";
inline constexpr std::string_view exportAudioDuckedRangeFormat = "At %d%% %@ – %@";
inline constexpr std::string_view exportAudioRemoveRange = "Remove Muted Period";
inline constexpr std::string_view exportAudioClearAll = "Clear All";
inline constexpr std::string_view exportAudioAppliesToExport = "Applies to the shared video.";
inline constexpr std::string_view exportAudioInactiveHint =
    "Adds a 5-second mute at the playhead — drag its edges on the timeline to adjust.";
inline constexpr std::string_view audioLaneDragCreateHelp =
    "Click or drag to move the playhead · Alt-drag to silence a period · click a block to select it";
inline constexpr std::string_view audioChipMutedLabel = "Muted";
inline constexpr std::string_view audioBlockMoveHelp =
    "Drag to move the muted period; drag the edges to trim it";
inline constexpr std::string_view audioBlockDuckedHelpFormat =
    "Plays at %d%% volume — drag to move; drag the edges to trim";
inline constexpr std::string_view audioMenuRemove = "Remove Muted Period";
inline constexpr std::string_view audioMenuClearAll = "Clear All Muted Periods";
inline constexpr std::string_view audioMenuVolume = "Volume";
inline constexpr std::string_view audioLevelMute = "Mute";
inline constexpr std::string_view audioLevelPresetFormat = "%d%%";
inline constexpr std::string_view redactChip = "Mask";
inline constexpr std::string_view redactChipHelp =
    "Hide sensitive content or highlight an area — draw a region over the video";
inline constexpr std::string_view redactAddRegion = "Hide Sensitive Data";
inline constexpr std::string_view redactDrawHint = "Drag over the area to hide";
inline constexpr std::string_view redactRegionsSection = "Masks";
inline constexpr std::string_view redactStyleLabel = "Style";
inline constexpr std::string_view redactStylePixelate = "Pixelate";
inline constexpr std::string_view redactStyleSolid = "Black Out";
inline constexpr std::string_view redactStyleBlur = "Blur";
inline constexpr std::string_view redactBlurSecurityCaveat =
    "Blur and Pixelate can leave text readable. Use Black Out to hide sensitive data.";
inline constexpr std::string_view redactGuideMaskNotice = "Guide screenshots use solid masks for privacy.";
inline constexpr std::string_view redactRangeStart = "Start At Playhead";
inline constexpr std::string_view redactRangeEnd = "End At Playhead";
inline constexpr std::string_view redactRangeWholeClip = "Whole Video";
inline constexpr std::string_view redactRangeFormat = "Hidden %@ – %@";
inline constexpr std::string_view redactRemoveRegion = "Remove Mask";
inline constexpr std::string_view redactClearAll = "Clear All";
inline constexpr std::string_view redactAppliesToExport = "Rendered into the shared video.";
inline constexpr std::string_view redactEmptyHint =
    "Draw a region over anything you don't want viewers to see.";
inline constexpr std::string_view redactShortcutHelp = "Add a mask";
inline constexpr std::string_view redactLockedHelp =
    "Masks aren't available for this recording yet: its presenter effects (cursor ring, keystrokes) are "
    "added at export, and a mask would remove them. Record without Presentation mode to use masks.";
inline constexpr std::string_view previewDiffersRedactions =
    "Preview can't show masks; the export includes them";
inline constexpr std::string_view retryMaskedShare = "Try Again";
inline constexpr std::string_view retryMaskedShareHelp =
    "Retries applying your masks before sharing. The unmasked recording is never uploaded.";
inline constexpr std::string_view uploadOriginalAfterRenderFailure = "Share Original Recording";
inline constexpr std::string_view uploadOriginalAfterRenderFailureHelp =
    "Shares the recording as it was captured. Zooms, cuts, trims, captions, badges and design changes "
    "(backdrop, canvas, camera layout, audio) won't be included.";
inline constexpr std::string_view redactCameraBubbleNote =
    "The camera bubble isn't masked — it sits on top of the video. Use the Camera tab to move or hide it.";
inline constexpr std::string_view redactBlockMoveHelp =
    "Drag to move the hidden period; drag the edges to trim it";
inline constexpr std::string_view redactMenuStyle = "Style";
inline constexpr std::string_view redactMenuIntensity = "Intensity";
inline constexpr std::string_view redactMenuRemove = "Remove Mask";
inline constexpr std::string_view redactIntensityLabel = "Intensity";
inline constexpr std::string_view redactIntensityMedium = "Medium";
inline constexpr std::string_view redactIntensityHigh = "High";
inline constexpr std::string_view redactIntensityMaximum = "Maximum";
inline constexpr std::string_view redactIntensityHelp =
    "How strongly the region is obscured — every level hides at least as much as Medium";
inline constexpr std::string_view redactInspectorTitle = "Mask";
inline constexpr std::string_view redactInspectorHiddenPeriod = "Hidden Period";
inline constexpr std::string_view redactPreviewSuppressedBanner =
    "Preview can't show masks — the export will include them";
inline constexpr std::string_view previewUneditedSourceBanner =
    "Preview can't render your edits right now — playing the original recording";
inline constexpr std::string_view framingSteadyToggle = "Keep action in view";
inline constexpr std::string_view framingSteadyToggleHelp =
    "Adjusts this zoom's framing or the camera bubble when a recorded click or cursor movement would be "
    "hidden. On allows an adjustment; it doesn't force one.";
inline constexpr std::string_view framingSteadyOffForSession = "Off for this Studio session.";
inline constexpr std::string_view framingSteadyOpenSettings = "Turn on in Settings…";
inline constexpr std::string_view framingSteadyOffForSessionHelp =
    "“Keep action in view” is off in Settings › Dazu & Export. Turn it on, then reopen Studio. Each zoom's "
    "own choice is kept.";
inline constexpr std::string_view framingSteadyDisabledZoomHelp =
    "This zoom is off, so nothing can be adjusted. Its “Keep action in view” setting is kept for when you "
    "turn the zoom back on.";
inline constexpr std::string_view framingSteadyStatusPreparing = "Checking…";
inline constexpr std::string_view framingSteadyStatusAdjusted = "Framing adjusted";
inline constexpr std::string_view framingSteadyStatusCameraMoved = "Camera bubble moved";
inline constexpr std::string_view framingSteadyStatusCameraShrunk = "Camera bubble made smaller";
inline constexpr std::string_view framingSteadyStatusCameraKeptInPlace = "Camera bubble kept out of the way";
inline constexpr std::string_view framingSteadyStatusFramingAndCameraMoved =
    "Framing adjusted, camera bubble moved";
inline constexpr std::string_view framingSteadyStatusFramingAndCameraShrunk =
    "Framing adjusted, camera bubble made smaller";
inline constexpr std::string_view framingSteadyStatusKeptInView = "Kept in view";
inline constexpr std::string_view framingSteadyStatusOriginal = "Already in view";
inline constexpr std::string_view framingSteadyStatusLimitedPrefix = "Kept as recorded";
inline constexpr std::string_view framingSteadyLimitedData = "not enough cursor data to check";
inline constexpr std::string_view framingSteadyLimitedConstrained =
    "no adjustment could keep everything in view";
inline constexpr std::string_view framingSteadyLimitedLinked = "a linked zoom could not be adjusted";
inline constexpr std::string_view framingSteadyLimitedUnchecked = "this zoom couldn't be checked";
inline constexpr std::string_view framingSteadyLimitedBudget = "the check couldn't finish for this recording";
inline constexpr std::string_view framingSteadyShowMoment = "Show moment";
inline constexpr std::string_view framingSteadyDetailNoAssessablePoints =
    "No recorded click or cursor position could be checked for this zoom.";
inline constexpr std::string_view framingSteadySubjectClick = "a click";
inline constexpr std::string_view framingSteadySubjectCursor = "the cursor";
inline constexpr std::string_view framingSteadyReasonOutsideFrame = "was outside the zoomed view";
inline constexpr std::string_view framingSteadyReasonClippedByEdge = "was too close to the edge of the view";
inline constexpr std::string_view framingSteadyReasonCoveredByCamera = "was under the camera bubble";
inline constexpr std::string_view framingSteadyReasonUnresolved = "could not be checked at that moment";
inline constexpr std::string_view framingSteadiedBadge = "Adjusted";
inline constexpr std::string_view framingSteadiedBadgeHelp =
    "Framing or camera bubble adjusted so the recorded clicks and cursor stay visible. Your zoom itself is "
    "unchanged.";
inline constexpr std::string_view previewDiffersFramingPending = "Checking that the action stays in view";
inline constexpr std::string_view framingAutoSteadySettingTitle = "Keep action in view";
inline constexpr std::string_view framingAutoSteadySettingDescription =
    "Adjusts an auto-zoom's framing or the camera bubble when a recorded click or cursor movement would be "
    "hidden.";
inline constexpr std::string_view framingAutoSteadySettingScope =
    "Applies to Studio windows you open and shares you start from now on. An open Studio keeps the value it "
    "opened with.";
inline constexpr std::string_view maskAddHighlight = "Highlight Area";
inline constexpr std::string_view maskHighlightDrawHint = "Drag over the area to highlight";
inline constexpr std::string_view maskDimLabel = "Dim";
inline constexpr std::string_view maskDimHint =
    "Keeps this screen area clear and dims the surrounding screen.";
inline constexpr std::string_view maskHighlightRemove = "Remove Highlight";
inline constexpr std::string_view maskHighlightRangeFormat = "Highlighted %@ – %@";
inline constexpr std::string_view maskHighlightBlockMoveHelp =
    "Drag to move the highlighted period; drag the edges to trim it";
inline constexpr std::string_view maskDuplicate = "Duplicate Mask";
inline constexpr std::string_view maskDuplicateHelp =
    "Copy this mask's area and style into a new time window at the playhead";
inline constexpr std::string_view maskEditingZoomedHint =
    "Mask editing pauses while zoomed in — scrub outside the zoom, or hold Z";
inline constexpr std::string_view inspectorTabMask = "Mask";
inline constexpr std::string_view inspectorTabMaskHelp =
    "Hide sensitive content or highlight an area of the video";
inline constexpr std::string_view maskEmptyTitle = "No Masks Yet";
inline constexpr std::string_view maskEmptyHint =
    "Hide sensitive content before you share, or highlight an area to focus your viewer.";
inline constexpr std::string_view maskCoachTip = "New: mask sensitive content before you share";
inline constexpr std::string_view captionsChip = "Captions";
inline constexpr std::string_view captionsChipHelp = "Add captions — viewers often watch muted";
inline constexpr std::string_view inspectorTabCaptions = "Captions";
inline constexpr std::string_view inspectorTabCaptionsHelp = "Add, edit, and style captions";
inline constexpr std::string_view inspectorTabVoice = "Voice";
inline constexpr std::string_view inspectorTabVoiceHelp = "Translate captions and generate voice dubs";

// Voice tab, translation and dubs
inline constexpr std::string_view voiceSection = "Voice & Language";
inline constexpr std::string_view voicePromise =
    "Re-transcribe & translate from the recording audio. Optional AI dub. Real screen stays.";
inline constexpr std::string_view voiceSubTabLanguages = "Languages";
inline constexpr std::string_view voiceSubTabDub = "Dub";
inline constexpr std::string_view voiceSubTabLanguagesHelp =
    "Translate captions and switch language versions";
inline constexpr std::string_view voiceSubTabDubHelp = "Pick a Voice Character and Generate dub";
inline constexpr std::string_view voiceEmptyTitle = "No Language Versions Yet";
inline constexpr std::string_view voiceEmptyHint =
    "Add translated captions in another language. Include a voice dub if you also want translated speech.";
inline constexpr std::string_view voiceEmptyNeedsCaptionsHint =
    "Generate or add original captions first, then add a translated language version.";
inline constexpr std::string_view voiceCreateOriginalCaptions = "Create Original Captions";
inline constexpr std::string_view voiceVersionsHeader = "Languages";
inline constexpr std::string_view voiceVersionCaptionsReady = "Captions Ready";
inline constexpr std::string_view voiceVersionNoCaptions = "No Captions";
inline constexpr std::string_view voiceModeTranslatedCaptions = "Captions Ready";
inline constexpr std::string_view voiceModeDubComingSoon = "Dub: pick a Voice Character → Generate dub";
inline constexpr std::string_view voiceAddLanguage = "Add Language";
inline constexpr std::string_view voiceTranslate = "Translate From Audio";
inline constexpr std::string_view voiceTranslateHelp =
    "Creates captions in this language by re-listening to the recording audio (not from edited caption text)";
inline constexpr std::string_view voiceTranslateFromAudioDisclaimer =
    "Re-listens to the recording audio. Edited caption wording is not translated.";
inline constexpr std::string_view voiceLanguageNotAllowed = "That language isn’t available yet.";
inline constexpr std::string_view voiceRecordingWinsTitle = "Translation Cancelled";
inline constexpr std::string_view voiceRecordingWinsBody =
    "Caption translation stopped because a new recording started.";
inline constexpr std::string_view voiceRetryConfirmTitle = "Translate Again?";
inline constexpr std::string_view voiceRetryConfirm = "Translate Again";
inline constexpr std::string_view voiceTranslateAgain = "Translate Again";
inline constexpr std::string_view voiceRevertToSource = "Revert to Source Captions";
inline constexpr std::string_view voiceEditCaptionsLink = "Edit Captions";
inline constexpr std::string_view voiceCharactersShellTitle = "Voice Characters";
inline constexpr std::string_view voiceCharactersShellHint =
    "Pick a narrator, Preview how they sound, then Generate dub. Dub replaces the full audio mix (mic + "
    "system) for this language.";
inline constexpr std::string_view voiceDubSectionTitle = "Dub";
inline constexpr std::string_view voiceMoreVoices = "More Voices";
inline constexpr std::string_view voiceMoreVoicesHelp = "Show the rest of the Soniox Voice Characters cast";
inline constexpr std::string_view voicePreviewNarrator = "Preview";
inline constexpr std::string_view voicePreviewNarratorHelp =
    "Play a short sample of this narrator. Uses a line from your captions when available.";
inline constexpr std::string_view voicePreviewWaitForDub =
    "Preview is available when dub generation finishes.";
inline constexpr std::string_view voicePreviewWaitForTranslation =
    "Preview is available when translation finishes.";
inline constexpr std::string_view voicePreviewWaitForCaptions =
    "Preview is available when caption generation finishes.";
inline constexpr std::string_view voicePreviewUnavailable = "Voice preview is not available right now.";
inline constexpr std::string_view voicePreviewingNarrator = "Previewing…";
inline constexpr std::string_view voiceStopNarratorPreview = "Stop";
inline constexpr std::string_view voiceNarratorPreviewFailedTitle = "Preview Failed";
inline constexpr std::string_view voiceNarratorSelectedReadout = "Selected";
inline constexpr std::string_view voiceTranslateFailedTitle = "Translation Failed";
inline constexpr std::string_view voiceRemoveDub = "Remove Dub";
inline constexpr std::string_view voiceRemoveDubConfirmTitle = "Remove Dub?";
inline constexpr std::string_view voiceRemoveDubConfirmMessage =
    "Preview and Share will use the original recording audio for this language until you Generate dub again. "
    "Captions stay.";
inline constexpr std::string_view voiceRemoveDubConfirm = "Remove Dub";
inline constexpr std::string_view voiceRemoveLanguage = "Remove Language";
inline constexpr std::string_view voiceRemoveLanguageConfirmTitle = "Remove This Language?";
inline constexpr std::string_view voiceRowMoreActionsHelp = "More actions for this language";
inline constexpr std::string_view captionsLanguageSwitchHelp =
    "Switch which language's captions you're editing";
inline constexpr std::string_view voiceChainSummary =
    "Creates translated captions, then automatically generates the dub.";
inline constexpr std::string_view voiceCaptionsOnlySummary = "Captions only. Your original audio is kept.";
inline constexpr std::string_view voiceIncludeDubToggle = "Include voice dub";
inline constexpr std::string_view voiceIncludeDubToggleHelp =
    "On: captions plus a spoken dub in the selected voice. Off: captions only.";
inline constexpr std::string_view voiceTranslateAndDubHelp =
    "Create translated captions, then generate a spoken dub with your selected Voice Character.";
inline constexpr std::string_view voiceRevertToTranslation = "Revert to Translation";
inline constexpr std::string_view voiceRevertToTranslationDubConfirmTitle =
    "Revert to the Original Translation?";
inline constexpr std::string_view voiceRevertToTranslationDubConfirmButton = "Revert";
inline constexpr std::string_view voiceCaptionsLockedDuringDub =
    "Captions are locked while the dub is generating — Cancel to edit.";
inline constexpr std::string_view captionsDubGeneratingNotice =
    "Captions are ready. The dub is generating. Editing is locked until it finishes or you cancel it.";
inline constexpr std::string_view captionsBackgroundDubGeneratingNotice =
    "A dub is generating for another language. Wait for it to finish or cancel it before sharing.";
inline constexpr std::string_view voiceViewDubProgress = "View Dub Progress";
inline constexpr std::string_view voiceCloseWhileGeneratingTitle = "Voice Work Still Running";
inline constexpr std::string_view voiceCloseWhileGeneratingMessage =
    "Closing now cancels in-progress caption shortening, translation, or dubbing.";
inline constexpr std::string_view voiceCloseWhileGeneratingConfirm = "Close Anyway";
inline constexpr std::string_view voiceFinishPendingDubTitle = "Finish Dub?";
inline constexpr std::string_view voiceFinishPendingDubConfirm = "Generate Dub";
inline constexpr std::string_view voiceFinishPendingDubDismiss = "Not Now";
inline constexpr std::string_view voiceCancel = "Cancel";
inline constexpr std::string_view voiceCancelTranslation = "Cancel translation";
inline constexpr std::string_view voiceCancelDubGeneration = "Cancel dub generation";
inline constexpr std::string_view voiceChainStageTranslate = "Step 1 of 2 · Translating captions…";
inline constexpr std::string_view voiceChainStageDub = "Generating dub… 2/2";
inline constexpr std::string_view voiceDubChainStep = "Step 2 of 2";
inline constexpr std::string_view voiceDubPreparingTitle = "Preparing Dub";
inline constexpr std::string_view voiceDubFittingTitle = "Fitting Pace";
inline constexpr std::string_view voiceDubFinishingTitle = "Finishing Dub";
inline constexpr std::string_view voiceGenerateDubHelp =
    "Generate spoken audio from this language’s captions with the selected voice";
inline constexpr std::string_view voiceGeneratingDub = "Generating dub…";
inline constexpr std::string_view voiceDubGeneratingTitle = "Generating Dub";
inline constexpr std::string_view voiceDubGeneratingBadge = "Generating…";
inline constexpr std::string_view voiceGenerateDubNeedsNarrator = "Pick a Voice Character first.";
inline constexpr std::string_view voiceGenerateDubNeedsCaptions =
    "Create captions for this language before dubbing.";
inline constexpr std::string_view voiceGenerateDubUnavailableHint = "Dubbing isn't available right now.";
inline constexpr std::string_view voiceGenerateDubBusyHint =
    "Captions are still generating — the dub can start right after.";
inline constexpr std::string_view voiceChainVoiceLineHelp =
    "The dub will use this voice. Click to change it.";
inline constexpr std::string_view voiceRowVoiceFallback = "Voice";
inline constexpr std::string_view voiceRowVoiceMenuHelp =
    "The voice this language dubs with. Pick a different one per language.";
inline constexpr std::string_view voiceRowOriginalAudio = "Original audio";
inline constexpr std::string_view voiceRowOriginalAudioHelp =
    "This is your own recording. Pick a voice to re-voice or dub it.";
inline constexpr std::string_view voiceRowPendingVoiceHelp =
    "You picked a new voice. The current dub keeps playing until you Regenerate.";
inline constexpr std::string_view voiceSearchPlaceholder = "Search voices";
inline constexpr std::string_view voiceSearchNoMatches = "No voices match";
inline constexpr std::string_view voiceSearchClear = "Clear search";
inline constexpr std::string_view voiceCoachTitle = "GETTING STARTED";
inline constexpr std::string_view voiceCoachStepAddLanguage = "Add a language";
inline constexpr std::string_view voiceCoachStepPickVoice = "Pick a voice";
inline constexpr std::string_view voiceCoachStepGenerate = "Generate the dub";
inline constexpr std::string_view voiceCoachRowHelp = "Takes you to this step";
inline constexpr std::string_view voiceMoreLanguagesHelp = "All languages";
inline constexpr std::string_view voiceDubReadyTitle = "Dub Ready";
inline constexpr std::string_view voiceDubMissingBadge = "No Dub";
inline constexpr std::string_view voiceDubStaleBadge = "Dub Outdated";
inline constexpr std::string_view voiceDubReadyBody =
    "Preview plays the new voice. It’s included in this language’s video.";
inline constexpr std::string_view voiceDubReviewBeforeSharing =
    "Play the video to review this dub before sharing.";
inline constexpr std::string_view voiceDubReviewTiming = "Review Dub Timing";
inline constexpr std::string_view voiceDubOverrunSummary =
    "Speech past the video ending will not be included.";
inline constexpr std::string_view voiceDubTimingSummary =
    "The dub fits the video. Review lines that extend beyond their caption time slots.";
inline constexpr std::string_view voiceDubFailedTitle = "Dub Failed";
inline constexpr std::string_view voiceDubOverrunTitle = "Dub Longer Than Video";
inline constexpr std::string_view voiceDubUnfitOnlyTitle = "Review Caption Timing";
inline constexpr std::string_view voiceDubUnfitOnlyBanner =
    "The dub fits within the video. Some lines extend beyond their original caption time slots. Review their "
    "timing before sharing.";
inline constexpr std::string_view voiceDubDurationNotice = "Dubbing keeps the video length unchanged.";
inline constexpr std::string_view voiceDubTightenCTA = "Shorten & Regenerate Dub";
inline constexpr std::string_view voiceDubTightenNotice =
    "Shortens flagged captions, then regenerates the entire dub for this language. Fit is not guaranteed; "
    "review wording and timing before sharing.";
inline constexpr std::string_view voiceDubTightenRunning = "Shortening captions…";
inline constexpr std::string_view voiceShorteningCaptions = "Shortening Captions";
inline constexpr std::string_view voiceCancelCaptionShortening = "Cancel caption shortening";
inline constexpr std::string_view voiceDubWaitForShortening =
    "Captions are being shortened. The dub will regenerate when they are ready.";
inline constexpr std::string_view voiceDubTightenFailedTitle = "Couldn't Shorten Captions";
inline constexpr std::string_view voiceDubTightenFailedBody =
    "Nothing was changed by caption shortening. Shorten the flagged captions manually, then Regenerate dub.";
inline constexpr std::string_view voiceDubTightenRegenerationGuidance =
    "Shortened captions are kept. Regenerate the dub, or use Undo to restore earlier wording.";
inline constexpr std::string_view voiceDubPreviewOriginalAudio = "Preview audio: Original";
inline constexpr std::string_view voiceDubRetimeCueHint =
    "This caption's time slot is too small for any text — retime or merge it.";
inline constexpr std::string_view voiceDubOverrunRegenerateHint =
    "Shorten the final captions or adjust their timing, then Regenerate dub.";
inline constexpr std::string_view voiceApplyWhileDubbing =
    "Wait for the dub to finish, then Share this language.";
inline constexpr std::string_view voiceApplyWhileShortening =
    "Wait for caption shortening to finish or cancel it before sharing.";
inline constexpr std::string_view voiceDubReplacesMixNote =
    "Dub replaces microphone and system audio for this language.";
inline constexpr std::string_view voiceNarratorSelected = "Narrator";

// My Voice, voice tone, language sharing and versions
inline constexpr std::string_view myVoiceSubtitleSignedOut = "Sign in to check availability";
inline constexpr std::string_view myVoiceSubtitleNotSetUp = "Set up once · about 30 seconds";
inline constexpr std::string_view myVoiceSubtitleProcessing = "Preparing your voice…";
inline constexpr std::string_view myVoiceSubtitleReady = "Your voice is ready";
inline constexpr std::string_view myVoicePreparingBody =
    "Your sample was received. You can preview My Voice when it is ready.";
inline constexpr std::string_view myVoiceProcessingTimedOut =
    "Your voice is taking longer than expected. Check its status before recording again.";
inline constexpr std::string_view myVoiceCheckStatus = "Check status";
inline constexpr std::string_view myVoiceCheckingStatus = "Checking status…";
inline constexpr std::string_view myVoiceSamplePlaybackFailed =
    "Couldn't play this sample. Try Listen back again, or record another sample.";
inline constexpr std::string_view myVoiceReviewSample = "Review Sample";
inline constexpr std::string_view myVoiceReviewSampleHint =
    "Listen to your recording before creating My Voice.";
inline constexpr std::string_view myVoiceSubtitleFailed = "Couldn't create your voice";
inline constexpr std::string_view myVoiceSubtitleOffline = "Reconnect to use your voice";
inline constexpr std::string_view myVoiceSheetTitle = "Set up My Voice";
inline constexpr std::string_view myVoiceSheetBenefit1 = "Dub any video in your own voice";
inline constexpr std::string_view myVoiceSheetBenefit2 = "Works in 53 languages";
inline constexpr std::string_view myVoiceSheetBenefit3 = "One 20-second setup";
inline constexpr std::string_view myVoiceSheetConsent =
    "You’ll read one short sentence aloud. Your reading is your consent to create a digital copy of your "
    "voice. Doziv keeps it to verify consent; delete your voice anytime and everything is erased — here and "
    "at our voice provider.";
inline constexpr std::string_view myVoiceSheetGuidance =
    "Quiet room, normal pace — like you’re explaining something to a teammate.";
inline constexpr std::string_view myVoiceSheetTarget = "15–20 s is perfect";
inline constexpr std::string_view myVoiceScriptLanguageLabel = "Script language";
inline constexpr std::string_view myVoiceScriptLanguageHelp =
    "Read in the language you speak most naturally — this only picks the script; your voice can speak all 53 "
    "supported languages.";
inline constexpr std::string_view myVoiceHearSample = "Hear a sample voice";
inline constexpr std::string_view myVoiceHearSampleHelp =
    "A sample voice recorded once in English — then speaking Spanish, unchanged.";
inline constexpr std::string_view myVoiceHardStopNotice =
    "Stopped at 0:20 — that’s the maximum, and it’s plenty.";
inline constexpr std::string_view myVoiceSheetStopsSoon = "Stops at 0:20";
inline constexpr std::string_view myVoiceTapToStart = "Tap the mic, then read the script";
inline constexpr std::string_view myVoiceConsentFootnote =
    "The first sentence is your spoken consent — it’s part of every take.";
inline constexpr std::string_view myVoiceCheckShort = "A little short — aim for 15 to 20 seconds.";
inline constexpr std::string_view myVoiceCheckQuiet =
    "We could barely hear you — move closer to the mic and try again.";
inline constexpr std::string_view myVoiceCheckClipped = "That clipped — lower your input volume a touch.";
inline constexpr std::string_view myVoiceCheckUnavailable =
    "We couldn’t check this recording. Listen back, then record a new sample.";
inline constexpr std::string_view myVoiceCheckInsufficientAudio =
    "We need more of your voice — read the full script, then stop.";
inline constexpr std::string_view myVoiceCheckingSample = "Checking your recording…";
inline constexpr std::string_view myVoiceSampleRecorded = "Sample recorded";
inline constexpr std::string_view myVoiceInputLevel = "Microphone level";
inline constexpr std::string_view myVoiceLevelUnavailable =
    "Microphone level unavailable — keep reading naturally.";
inline constexpr std::string_view myVoiceLevelQuiet = "While speaking, try moving closer to the microphone.";
inline constexpr std::string_view myVoiceLevelGood = "Level looks good — keep speaking naturally.";
inline constexpr std::string_view myVoiceLevelLoud =
    "Your input is loud — lower the microphone volume slightly.";
inline constexpr std::string_view myVoiceAudition = "This is your Doziv voice.";
inline constexpr std::string_view myVoiceBannerGone = "My Voice isn’t available anymore.";
inline constexpr std::string_view myVoiceBannerSetUpAgain = "Set up again";
inline constexpr std::string_view myVoiceBannerUseNarrator = "Use a narrator instead";
inline constexpr std::string_view myVoiceDeleteTitle = "Delete My Voice?";
inline constexpr std::string_view myVoiceDeleteBody =
    "Your cloned voice and the consent recording are permanently erased from Doziv and our voice provider. "
    "Existing dubbed videos keep their audio.";
inline constexpr std::string_view myVoiceDeleteConfirm = "Delete Voice";
inline constexpr std::string_view myVoiceMenuReRecord = "Re-record voice…";
inline constexpr std::string_view myVoiceMenuDelete = "Delete voice…";
inline constexpr std::string_view myVoiceStepContinue = "Continue";
inline constexpr std::string_view myVoiceStepRedo = "Redo";
inline constexpr std::string_view myVoiceStepCreate = "Create My Voice";
inline constexpr std::string_view myVoiceStepListenBack = "Listen back";
inline constexpr std::string_view myVoiceUploading = "Uploading…";
inline constexpr std::string_view myVoiceUploadRetry = "Try again";
inline constexpr std::string_view myVoiceMicPermissionDenied =
    "Doziv needs microphone access to record your voice sample.";
inline constexpr std::string_view myVoiceMicOpenSettings = "Open Sound Settings";
inline constexpr std::string_view myVoiceMicDefaultName = "System default microphone";
inline constexpr std::string_view myVoiceMicRefresh = "Refresh microphones";
inline constexpr std::string_view myVoiceMicDisconnected =
    "That microphone isn't available anymore. Check the selected input and try again.";
inline constexpr std::string_view myVoiceShareHint = "Translate and dub this video";
inline constexpr std::string_view voiceToneSectionTitle = "Tone";
inline constexpr std::string_view voiceDubToneChanged =
    "Tone changed while this dub was generating. Generate it again to use the selected tone. Your previous "
    "dub was kept.";
inline constexpr std::string_view voiceToneHelp =
    "How the narrator delivers the lines. Applies to previews right away; an existing dub keeps its tone "
    "until you Regenerate.";
inline constexpr std::string_view voiceTranslating = "Translating from audio…";
inline constexpr std::string_view voiceActiveLanguage = "Active Language";
inline constexpr std::string_view voiceApplyWhileTranslatingTitle = "Translation Still Running";
inline constexpr std::string_view voiceApplyWhileTranslatingMessage =
    "Continue now and the new language won’t be in this video. Wait for translation, or continue without it.";
inline constexpr std::string_view voiceApplyWait = "Wait for Translation";
inline constexpr std::string_view voiceApplyWithout = "Continue Without Translation";
inline constexpr std::string_view voiceShareGenerateDubFirst = "Generate Dub…";
inline constexpr std::string_view voiceShareRegenerateDubFirst = "Regenerate Dub";
inline constexpr std::string_view voiceShareWithoutDubEnableVoiceHint =
    "Turn on Voice & Language in Settings to Generate dub.";
inline constexpr std::string_view voiceLibraryPlayVersion = "Play Version";
inline constexpr std::string_view voiceLibraryPlayMaster = "Original Recording";
inline constexpr std::string_view voiceLibraryPlayPolished = "Edited Video";
inline constexpr std::string_view voiceLibraryUploadVersion = "Upload Version";
inline constexpr std::string_view voiceSettingsSection = "Voice & Language";
inline constexpr std::string_view voiceSettingsToggle = "Show Voice Tab in Studio";
inline constexpr std::string_view voiceSettingsToggleHelp =
    "Show the Voice tab to translate captions and generate voice dubs. These features use cloud services.";
inline constexpr std::string_view voiceTranslateSuccessBody =
    "Review the translated captions. Share them with the original audio, or open Dub to generate a spoken "
    "version.";
inline constexpr std::string_view voiceNextReviewCaptions = "Review Captions";
inline constexpr std::string_view voiceNextShareHelp =
    "Creates this language’s video with its captions (and dub, if ready), then shares it with its own link. "
    "Links for other languages don’t change.";
inline constexpr std::string_view voiceWorkflowStepsTitle = "What’s Next";
inline constexpr std::string_view voiceWorkflowStepShare =
    "Share this language — its captions (and dub) are added to the video";
inline constexpr std::string_view voiceWorkflowStepVoiceLater =
    "Open the Dub tab — pick a Voice Character and Generate dub";
inline constexpr std::string_view voiceAddAnotherLanguage = "Add Another Language";

// Captions
inline constexpr std::string_view captionsSection = "Captions";
inline constexpr std::string_view captionsSubTabContent = "Captions";
inline constexpr std::string_view captionsSubTabAppearance = "Appearance";
inline constexpr std::string_view captionsSubTabContentHelp = "Edit the caption text and timing";
inline constexpr std::string_view captionsSubTabAppearanceHelp =
    "Choose the caption style, size, and position";
inline constexpr std::string_view captionsEmptyTitle = "No Captions Yet";
inline constexpr std::string_view captionsEmptyHint = "Captions keep viewers watching with the sound off.";
inline constexpr std::string_view captionsAddCue = "Add Caption";
inline constexpr std::string_view captionsAddCueHelp = "Add a caption at the playhead (C)";
inline constexpr std::string_view captionsGenerate = "Generate From Audio";
inline constexpr std::string_view captionsGenerateEstimate = "~30 sec";
inline constexpr std::string_view captionsGenerateHelp =
    "Transcribe the recording's audio into captions automatically";
inline constexpr std::string_view captionsEngineOnThisMac = "On this computer";
inline constexpr std::string_view captionsEngineEnhanced = "Enhanced";
inline constexpr std::string_view captionsTryEnhanced = "Try Enhanced On This Take";
inline constexpr std::string_view captionsTryEnhancedHelp =
    "Re-run captions with Doziv’s cloud engine for this recording only. Your caption preference won’t "
    "change.";
inline constexpr std::string_view captionsTryEnhancedForFillers =
    "The captions contain no matching hesitation words. On this computer may omit them. Try Enhanced with "
    "Doziv’s cloud engine for this take; results depend on the recording. Your caption preference won’t "
    "change.";
inline constexpr std::string_view captionsRecordingWinsTitle = "Captions Cancelled";
inline constexpr std::string_view captionsRecordingWinsBody =
    "Caption generation stopped because a new recording started.";
inline constexpr std::string_view captionsInstallRecordingWinsTitle = "Install Cancelled";
inline constexpr std::string_view captionsInstallRecordingWinsBody =
    "Captions engine download stopped because a new recording started.";
inline constexpr std::string_view captionsSoftOfferTitle = "Captions on This Computer";
inline constexpr std::string_view captionsSoftOfferBody =
    "Generate editable captions privately on your computer. We’ll pick a model that fits this computer.";
inline constexpr std::string_view captionsSoftOfferInstall = "Install English Captions Engine";
inline constexpr std::string_view captionsSoftOfferInstalling = "Installing…";
inline constexpr std::string_view captionsSoftOfferInstallFailedTitle = "Couldn’t Install Captions";
inline constexpr std::string_view captionsSoftOfferNotNow = "Not Now";
inline constexpr std::string_view captionsInstallEnglishGuidance =
    "Best for English. Private on this computer.";
inline constexpr std::string_view captionsRetryInstall = "Retry";
inline constexpr std::string_view captionsSettingsSection = "Captions";
inline constexpr std::string_view captionsLanguageSection = "Language";
inline constexpr std::string_view captionsLanguageLabel = "Default spoken language";
inline constexpr std::string_view captionsLanguageHelp =
    "Used for new captions with On this computer and Enhanced. Change a recording’s spoken language in "
    "Studio.";
inline constexpr std::string_view captionsSpokenLanguage = "Spoken language";
inline constexpr std::string_view captionsEnglishOnly =
    "English only. Choose another spoken language for Arabic or other audio.";
inline constexpr std::string_view captionsSpokenLanguageHelp =
    "Choose the language spoken in the original recording. This does not translate the audio.";
inline constexpr std::string_view captionsOtherLanguages = "Change Language…";
inline constexpr std::string_view captionsEngineLanguageHelp =
    "Choose a spoken language to see its engine and download options. Doziv selects the size for this "
    "computer.";
inline constexpr std::string_view captionsLanguageCorrectionTitle = "Change Spoken Language?";
inline constexpr std::string_view captionsLanguageCorrectionBody =
    "Regenerate captions from the original audio in the selected language. Existing captions stay until "
    "generation succeeds. One Undo restores them. Existing translations are kept; review or regenerate them "
    "afterward.";
inline constexpr std::string_view captionsLanguageCorrectionPending =
    "Regenerate to correct this recording’s spoken language. Existing captions stay until generation "
    "succeeds.";
inline constexpr std::string_view captionsLanguageCorrectionCollision =
    "This recording already has a version in that language. Choose another language or manage that version "
    "in Voice before correcting the spoken language.";
inline constexpr std::string_view captionsLanguageCorrectionDub =
    "This source version has a voice dub or pending voice work. Remove its dub in Voice before correcting "
    "the spoken language.";
inline constexpr std::string_view captionsLanguageCorrectionChanged =
    "The recording’s captions or language versions changed. Review them and try again. Nothing was replaced.";
inline constexpr std::string_view captionsOnThisMacEngine = "On this computer";
inline constexpr std::string_view captionsOnThisMacValue =
    "Private captions. Audio never leaves this computer; Doziv fits the engine to this machine.";
inline constexpr std::string_view captionsOnThisMacInstalledPrefix = "Installed";
inline constexpr std::string_view captionsEnhancedToggle = "Enhanced cloud transcription";
inline constexpr std::string_view captionsEnhancedToggleHelp =
    "Use Doziv’s cloud engine for captions. Results depend on the recording. Audio is processed for the job "
    "and not kept.";
inline constexpr std::string_view captionsEnhancedWhenToUse =
    "Try Doziv’s cloud engine when captions miss words or filler sounds (um/uh). Results depend on the "
    "recording. Audio is processed for the job and not kept.";
inline constexpr std::string_view captionsModeChooserMessage =
    "Private captions stay on your computer. Enhanced uses Doziv’s cloud engine for demanding takes and "
    "better filler removal (um/uh).";
inline constexpr std::string_view captionsUninstallEngine = "Uninstall";
inline constexpr std::string_view captionsGeneratingOnThisMac = "Generating captions on this computer…";
inline constexpr std::string_view captionsGeneratingPreparing = "Preparing captions engine…";
inline constexpr std::string_view captionsGenerationEditsPreserved =
    "Your captions changed while generation was running. Your edits were kept. Generate again when you’re "
    "ready to replace them.";
inline constexpr std::string_view captionsRegenerateAction = "Regenerate";
inline constexpr std::string_view captionsShowToggle = "Show Captions";
inline constexpr std::string_view captionsShowToggleHelp =
    "Hide captions from the video without deleting them";
inline constexpr std::string_view captionsPreviewSuppressedBanner =
    "Captions aren't visible in preview — export still includes them";
inline constexpr std::string_view captionsClearAllHelp =
    "Remove all captions in the selected language. Other languages are kept.";
inline constexpr std::string_view captionsDeleteCue = "Delete Caption";
inline constexpr std::string_view captionsEditCue = "Edit Caption";
inline constexpr std::string_view captionsCueTextPlaceholder = "Type what's being said…";
inline constexpr std::string_view captionsAppliesToExport =
    "Captions appear in the shared video. Use Export SRT… for a separate subtitle file.";
inline constexpr std::string_view captionsShortcutHelp = "Add a caption at the playhead";
inline constexpr std::string_view captionsMutedOverlapWarning = "Overlaps muted audio";
inline constexpr std::string_view captionsMutedOverlapHelp =
    "This caption plays over a section you muted — viewers will read it without hearing it";
inline constexpr std::string_view captionsSetStartAtPlayhead = "Start Here";
inline constexpr std::string_view captionsSetEndAtPlayhead = "End Here";
inline constexpr std::string_view captionsLaneLabel = "Captions";
inline constexpr std::string_view captionsBlockMoveHelp =
    "Drag to move the caption; drag the edges to retime it";
inline constexpr std::string_view captionsMenuEdit = "Edit Caption";
inline constexpr std::string_view captionsCoachTip = "Add captions — viewers often watch muted.";
inline constexpr std::string_view captionsMovedTip = "Captions now lives here in the panel.";
inline constexpr std::string_view silencesMovedTip = "Remove Silences now lives here in the panel.";
inline constexpr std::string_view captionsStyleSection = "Style";
inline constexpr std::string_view captionsStyleCollapsedHint = "Presets and formatting";
inline constexpr std::string_view captionsStyleExpandHelp = "Show caption style and formatting controls";
inline constexpr std::string_view captionsStyleCollapseHelp = "Hide caption style controls to show more cues";
inline constexpr std::string_view captionsStyleEditedSuffix = "edited";
inline constexpr std::string_view captionsWordTimingHintKaraoke =
    "Generate from audio to highlight words in sync.";
inline constexpr std::string_view captionsWordTimingHintWordPop =
    "Generate from audio to unlock word pop animation.";
inline constexpr std::string_view captionsWordTimingHintTypewriter =
    "Generate from audio to reveal words as they're spoken.";
inline constexpr std::string_view captionsWordTimingHint = "Generate from audio to highlight words in sync.";
inline constexpr std::string_view captionsSizeLabel = "Size";
inline constexpr std::string_view captionsSizeSmall = "S";
inline constexpr std::string_view captionsSizeMedium = "M";
inline constexpr std::string_view captionsSizeLarge = "L";
inline constexpr std::string_view captionsPositionLabel = "Position";
inline constexpr std::string_view captionsPositionBottom = "Bottom";
inline constexpr std::string_view captionsPositionLowerThird = "Lower Third";
inline constexpr std::string_view captionsPositionCenter = "Center";
inline constexpr std::string_view captionsPositionCustom = "Custom position";
inline constexpr std::string_view captionsPositionCustomReset = "Reset";
inline constexpr std::string_view captionsPositionCustomResetHelp =
    "Return the caption to its preset position";
inline constexpr std::string_view captionsPositionDragHint =
    "Tip: drag the caption on the video to reposition it";
inline constexpr std::string_view captionsBackgroundLabel = "Background";
inline constexpr std::string_view captionsHighlightLabel = "Highlight";
inline constexpr std::string_view captionsHighlightYellow = "Yellow";
inline constexpr std::string_view captionsHighlightGreen = "Green";
inline constexpr std::string_view captionsHighlightBrand = "Purple";
inline constexpr std::string_view captionsHighlightCyan = "Cyan";
inline constexpr std::string_view captionsHighlightCoral = "Coral";
inline constexpr std::string_view captionsPresetClean = "Clean";
inline constexpr std::string_view captionsPresetPill = "Pill";
inline constexpr std::string_view captionsPresetBoldSocial = "Bold Social";
inline constexpr std::string_view captionsPresetKaraoke = "Karaoke";
inline constexpr std::string_view captionsPresetVantrel = "Vantrel";
inline constexpr std::string_view captionsPresetWordPop = "Word Pop";
inline constexpr std::string_view captionsPresetHighlightBox = "Highlight Box";
inline constexpr std::string_view captionsPresetTypewriter = "Typewriter";
inline constexpr std::string_view captionsPresetReels = "Reels";
inline constexpr std::string_view captionsPresetTutorial = "Tutorial";
inline constexpr std::string_view captionsPresetBrandPill = "Brand Pill";
inline constexpr std::string_view captionsExportSRT = "Export SRT…";
inline constexpr std::string_view captionsExportSRTHelp =
    "Save subtitles as a separate .srt file (soft captions for YouTube and editors). SRT times match the "
    "exported video, including cuts, speed-ups, and trim.";
inline constexpr std::string_view captionsSRTExported = "Subtitles saved";
inline constexpr std::string_view captionsSRTExportFailed = "Couldn't save subtitles";
inline constexpr std::string_view captionsGeneratingExtracting = "Reading the recording's audio…";
inline constexpr std::string_view captionsGeneratingUploading = "Uploading audio…";
inline constexpr std::string_view captionsGeneratingTranscribing = "Listening to your recording…";
inline constexpr std::string_view captionsGenerateFailedTitle = "Couldn't Generate Captions";
inline constexpr std::string_view captionsGenerateRetry = "Try Again";
inline constexpr std::string_view captionsGenerateNoSpeech = "No speech found in the recording.";
inline constexpr std::string_view captionsSignInHint = "Automatic captions need a Doziv account";
inline constexpr std::string_view captionsSignInManualNote =
    "You can still add and edit captions manually. No account needed.";
inline constexpr std::string_view captionsSignInAction = "Sign In";
inline constexpr std::string_view captionsSignInHelp =
    "Caption generation runs through your Doziv account. Manual captions work without signing in.";
inline constexpr std::string_view captionsRegenerateConfirmTitle = "Replace Edited Captions?";
inline constexpr std::string_view captionsRegenerateConfirmMessage =
    "Generating again replaces your captions, including ones you edited by hand. One Undo restores them.";
inline constexpr std::string_view captionsRegenerateConfirm = "Replace";
inline constexpr std::string_view captionsApplyWhileGeneratingTitle = "Captions Are Still Generating";
inline constexpr std::string_view captionsApplyWait = "Wait for Captions";

// Marked zooms, direction, guides, previous versions and guide sharing
inline constexpr std::string_view gapTooSmallForAddZoomHint =
    "Not enough space here for a new zoom — scrub to the start, end, or a wider gap, then press A or Add "
    "zoom here.";
inline constexpr std::string_view directionSuggestionsSection = "Suggested Direction";
inline constexpr std::string_view directionSuggestionsSectionHelp =
    "Ideas from how you recorded — preview first, apply only what you like. Nothing is applied "
    "automatically.";
inline constexpr std::string_view directionSuggestionPreview = "Preview";
inline constexpr std::string_view directionSuggestionPreviewHelp = "Jump the playhead to this moment";
inline constexpr std::string_view directionSuggestionAccept = "Apply";
inline constexpr std::string_view directionSuggestionAcceptHelp = "Apply this suggestion — one undo step";
inline constexpr std::string_view directionSuggestionDismiss = "Dismiss Suggestion";
inline constexpr std::string_view directionSuggestionIntroTitle = "Open on Camera";
inline constexpr std::string_view directionSuggestionIntroRationale =
    "The screen is quiet until your first click — start face-first.";
inline constexpr std::string_view directionSuggestionCameraEmphasisTitle = "Feature Your Camera";
inline constexpr std::string_view directionSuggestionCameraEmphasisRationale =
    "A quiet stretch with no screen activity — let the camera carry it.";
inline constexpr std::string_view directionSuggestionScreenEmphasisTitle = "Dazu on the Action";
inline constexpr std::string_view directionSuggestionScreenEmphasisRationale =
    "A burst of clicks with no zoom — add one here.";
inline constexpr std::string_view directionSuggestionRelocationTitle = "Move the Bubble Aside";
inline constexpr std::string_view directionSuggestionRelocationRationale =
    "Your camera covers the clicks here — tuck it in the opposite corner.";
inline constexpr std::string_view guideIntentRecordLabel = "Record";
inline constexpr std::string_view guideIntentGuideLabel = "Guide";
inline constexpr std::string_view guideIntentCaption =
    "Click through your workflow — Doziv writes the step-by-step guide.";
inline constexpr std::string_view guideNarrationNote =
    "Voice narration is included in the video clip — it doesn't write your step text.";
inline constexpr std::string_view guideWindowCaptureNote =
    "Guides need display capture — Window recording isn't available for guides.";
inline constexpr std::string_view guideElementDetectionLabel = "Element detection";
inline constexpr std::string_view guideElementDetectionOn = "Included in AI guide";
inline constexpr std::string_view guideElementDetectionOff = "On this computer only";
inline constexpr std::string_view guideElementDetectionLocal = "Local only";
inline constexpr std::string_view guideElementDetectionHelp =
    "Doziv reads the names of buttons you click during guide recordings and keeps them on this computer. "
    "This shows whether they may also be sent for AI writing. Click to review.";
inline constexpr std::string_view guideStartButtonTitle = "Guide";
inline constexpr std::string_view guideStartButtonShortcutHint = "Ctrl+Shift+G";
inline constexpr std::string_view guideReviewWindowTitle = "Guide";
inline constexpr std::string_view guideReviewBuildingTitle = "Building your guide…";
inline constexpr std::string_view guideReviewBuildingSummarizing = "Writing the title…";
inline constexpr std::string_view guideReviewGenerationFailedTitle = "Couldn't finish writing the guide";
inline constexpr std::string_view guideReviewGenerationResume = "Try Again";
inline constexpr std::string_view guideReviewCopyMarkdown = "Copy as Markdown";
inline constexpr std::string_view guideReviewCopyMarkdownHelp =
    "Copy the whole guide as Markdown — paste straight into Notion, Confluence, or Slack.";
inline constexpr std::string_view guideReviewCopyMarkdownHelpSignedOut =
    "Copy the whole guide as Markdown — paste straight into Notion, Confluence, or Slack. You're signed out, "
    "so it ends with a “Made with Doziv” line.";
inline constexpr std::string_view guideReviewCopiedToastTitle = "Guide copied";
inline constexpr std::string_view guideReviewCopiedToastBody = "Paste it into Notion, Confluence, or a doc.";
inline constexpr std::string_view guideReviewDone = "Done";
inline constexpr std::string_view guideReviewOpenInStudio = "Open in Studio";
inline constexpr std::string_view guideReviewOpenInStudioHelp =
    "Full video editor — zooms, captions, voiceover, translations.";
inline constexpr std::string_view guideReviewRewriteWithAI = "Rewrite with AI…";
inline constexpr std::string_view guideReviewRewriteWithAIHelp =
    "Replace the text written on this computer with AI writing (screenshots are sent for generation).";
inline constexpr std::string_view guideReviewShare = "Share Guide";
inline constexpr std::string_view guideReviewShareHelp =
    "Build a walkthrough video (zooms and steps), upload it, and attach the guide files to its share page.";
inline constexpr std::string_view guideReviewShareBuilding = "Building walkthrough…";
inline constexpr std::string_view guideReviewShareExporting = "Saving PDF, web page, and Markdown…";
inline constexpr std::string_view guideExportFailedToastTitle = "Couldn't save the guide files";
inline constexpr std::string_view guideExportFailedToastBody =
    "Nothing was written beside the recording. Check free space and permissions, then try Export again.";
inline constexpr std::string_view guideExportPartialFailureBody =
    "Some guide files couldn't be saved. Older files for failed formats may remain; check free space and "
    "permissions, then try Export again.";
inline constexpr std::string_view libraryExportGuidesPartialFailure =
    "Some guide files couldn't be saved. Check free space and permissions, then try again.";
inline constexpr std::string_view libraryExportGuidesFailed =
    "Guide files couldn't be saved. Check free space and permissions, then try again.";
inline constexpr std::string_view libraryExportGuidesSidecarFailure =
    "Completed guide files were saved, but their export status couldn't be recorded.";
inline constexpr std::string_view libraryExportGuidesPartialAndSidecarFailure =
    "Some guide files couldn't be saved, and the completed exports' status couldn't be recorded.";
inline constexpr std::string_view guideReviewShareUploading = "Uploading your video…";
inline constexpr std::string_view guideReviewSharePublishingGuidePage = "Publishing guide page…";
inline constexpr std::string_view guideReviewShareGuidePageUnavailableNote =
    "Guide page unavailable — video link copied instead.";
inline constexpr std::string_view guideReviewShareLinkPrivacyNote =
    "A link password is on, so guide page links are off — your video link includes the guide.";
inline constexpr std::string_view guideLinkPrivacyPreShareHint =
    "Link password is on — sharing copies the video link";
inline constexpr std::string_view guideLinkPrivacyPreShareHelp =
    "Your link password is on, so public guide page links are disabled. Sharing copies the video link — its "
    "share page includes the guide. Turn off the password in Settings › Sharing to get guide page links.";
inline constexpr std::string_view shareLinkPasswordGuidePageHint =
    "Public guide page links are turned off for password-protected videos — the video's share page still "
    "includes the guide.";
inline constexpr std::string_view studioPublishInFlightHint = "Publishing…";
inline constexpr std::string_view studioPublishInFlightCloseShareBody =
    "Another share is publishing this recording. Try again in a moment.";
inline constexpr std::string_view shareBubbleVideoLinkCaption = "Video link";
inline constexpr std::string_view shareBubbleGuideLinkCaption = "Guide page";
inline constexpr std::string_view shareBubblePreviousVersionsDeleteAction = "Delete…";
inline constexpr std::string_view shareBubblePreviousVersionsHelp =
    "Earlier uploads of this video stay on Doziv, with their own links, until you delete them.";
inline constexpr std::string_view shareBubblePreviousVersionsConfirmButton = "Delete";
inline constexpr std::string_view shareBubblePreviousVersionsDeleting = "Deleting…";
inline constexpr std::string_view libraryLinksByLanguage = "Links by Language";
inline constexpr std::string_view libraryDeletePreviousVersions = "Delete Previous Versions…";
inline constexpr std::string_view guideHostedStaleHint = "Guide page is out of date — Share Guide to update";
inline constexpr std::string_view guideHostedStaleHintUpdate =
    "Guide page is out of date — update it (same link)";
inline constexpr std::string_view guideReviewShareUpdate = "Update guide page";
inline constexpr std::string_view guideReviewShareUpdating = "Updating guide…";
inline constexpr std::string_view guideReviewShareUpdated = "Guide updated";
inline constexpr std::string_view guideReviewSharePartiallyUpdated = "Guide partially updated";
inline constexpr std::string_view guideReviewSharePartialLanguages =
    "Some translations couldn’t be published. Update the page to retry.";
inline constexpr std::string_view guideReviewShareUpdatedBody = "Your changes are live — same guide link.";
inline constexpr std::string_view guideReviewSharePendingEdits =
    "Your page is live. You have newer changes to publish.";
inline constexpr std::string_view guideReviewShareLiveBody =
    "Your guide page is live — open it or copy its link.";
inline constexpr std::string_view guideReviewShareUpToDateHint =
    "This guide page includes your current changes.";
inline constexpr std::string_view guideReviewShareUpdateFailedTitle = "Guide publication not confirmed";
inline constexpr std::string_view guideReviewShareUpdateFailed =
    "The guide update didn’t finish. Your local changes are saved. Try again.";
inline constexpr std::string_view guideReviewShareUpdateUnconfirmed =
    "The guide update is taking longer than expected. It may still finish; you can retry.";
inline constexpr std::string_view guideReviewShareNotStarted =
    "The guide update couldn’t start. Check the recording’s location and try again.";
inline constexpr std::string_view guideReviewShareOpenPrevious = "Open current page";
inline constexpr std::string_view guideReviewSharePublishNewVersion = "Publish new version";
inline constexpr std::string_view guideShareOutcomeFirstPublishHint =
    "Publishes a public guide page for this video and copies its link.";
inline constexpr std::string_view guideShareOutcomeSameLinkHint = "Same link — only the guide page changes.";
inline constexpr std::string_view guideShareOutcomeNewLinkHint =
    "Same guide page, new public link — the link password was removed, so a fresh link is minted first.";
inline constexpr std::string_view guideShareOutcomeNewVideoCapsule = "Video changed — new video & link";
inline constexpr std::string_view guideStaleTranslationPromptTitle = "Some translations are out of date";
inline constexpr std::string_view guideStaleTranslationRetranslate = "Retranslate All, Then Publish";
inline constexpr std::string_view guideStaleTranslationCancel = "Cancel";
inline constexpr std::string_view guidePreviousPageConfirmKeep = "Keep";
inline constexpr std::string_view guidePreviousPagePendingHelp =
    "Previous guide links may still work until deletion finishes. Your current page stays live.";
inline constexpr std::string_view guidePreviousPageRetry = "Retry Deletion";
inline constexpr std::string_view guideReviewShareDoneTitle = "Your guide is live";
inline constexpr std::string_view guideReviewShareDoneBody =
    "Link copied — send it to anyone: a walkthrough video plus a step-by-step guide.";
inline constexpr std::string_view guideReviewShareGuidePageBody =
    "Guide link copied — the page has every step plus the walkthrough video.";
inline constexpr std::string_view guideReviewShareBakeBlockedBody =
    "The walkthrough video couldn’t be prepared with its zooms and Steps. Nothing was uploaded. Retry to "
    "prepare it again.";
inline constexpr std::string_view guideLocalScreenshotsFailed =
    "Some step screenshots couldn’t be read or saved. Your text was kept. Check that the recording is "
    "available and there is free disk space, then retry.";
inline constexpr std::string_view guideMaskingFailed =
    "Couldn’t apply your masks to the guide screenshots, so generation stopped. Your guide is unchanged. Try "
    "again.";
inline constexpr std::string_view guideReviewShareOpen = "Open";
inline constexpr std::string_view guideReviewShareOpenHelp = "Preview the share page in your browser";
inline constexpr std::string_view guideReviewShareCopyLink = "Copy link";
inline constexpr std::string_view guideReviewShareCopied = "Copied";
inline constexpr std::string_view guideReviewShareQueuedTitle = "Upload queued";
inline constexpr std::string_view guideReviewShareQueuedBody =
    "It'll finish in the background — the link lands in your clipboard when it's done.";
inline constexpr std::string_view guideReviewShareUploadStartingTitle = "Starting upload…";
inline constexpr std::string_view guideReviewShareFailedTitle = "Upload didn't finish";
inline constexpr std::string_view guideReviewShareRetry = "Try Again";
inline constexpr std::string_view guideReviewShareExportedTitle = "Guide saved on this computer";
inline constexpr std::string_view guideReviewShareExportedBody =
    "Walkthrough video plus PDF, web page, and Markdown — ready to attach anywhere.";
inline constexpr std::string_view guideReviewShareShowInFinder = "Show in Files";
inline constexpr std::string_view guideReviewAddStep = "Add step";
inline constexpr std::string_view guideReviewAddStepSheetTitle = "Add a step from the video";
inline constexpr std::string_view guideReviewAddStepSheetBody =
    "Pick the moment the missed step happens — its screenshot is pulled from the recording.";
inline constexpr std::string_view guideReviewAddStepConfirm = "Add Step";
inline constexpr std::string_view guideReviewEmptyTitle = "No guide here yet";
inline constexpr std::string_view guideReviewEmptyBody = "This recording has no guide steps to review.";
inline constexpr std::string_view guideAlsoRecordsVideoHint =
    "Also records video — you get both a guide and a clip.";
inline constexpr std::string_view guideZeroStepsNotice =
    "No steps captured — sharing the recording as a normal video.";
inline constexpr std::string_view guideHUDStepCountAccessibility = "Steps captured";
inline constexpr std::string_view guideHUDDoneTooltip = "Done — stop and build your guide";
inline constexpr std::string_view guideHUDUndoTooltip = "Remove last step";
inline constexpr std::string_view guideHUDDiscardTooltip = "Discard guide recording";

// Agent hand-off, targets, starting, readiness, entry points, how it works, recording toolbar
inline constexpr std::string_view agentCopiedPrompt = "Prompt copied";
inline constexpr std::string_view agentTerminalCommandCopied =
    "Terminal command copied — paste it into your terminal";
inline constexpr std::string_view agentHandoffClaudeCodeTerminalFallback =
    "Claude Desktop isn't installed, so the Terminal command is copied — paste it into your terminal.";
inline constexpr std::string_view agentHandoffJiraCopied =
    "Copied as Jira-ready text — paste it into a new issue.";
inline constexpr std::string_view agentPackSaved = "Agent Pack saved";
inline constexpr std::string_view agentHandoffProjectPackSaved =
    "Agent Pack saved in your project's .doziv folder. Tip: add .doziv/ to your .gitignore.";
inline constexpr std::string_view agentHandoffDisabled =
    "Sending there is turned off for now — the prompt is on the clipboard.";
inline constexpr std::string_view agentHandoffPackFailed =
    "Couldn't save the Agent Pack — the prompt is on the clipboard.";
inline constexpr std::string_view agentTargetUnavailable =
    "That app isn't installed — the prompt is on the clipboard.";
inline constexpr std::string_view agentHandoffOpenFailed =
    "Couldn't open that app — the prompt is on the clipboard. Paste it with Ctrl+V.";
inline constexpr std::string_view agentTargetClaude = "Claude";
inline constexpr std::string_view agentTargetClaudeCode = "Claude Code";
inline constexpr std::string_view agentTargetCursor = "Cursor";
inline constexpr std::string_view agentTargetChatGPT = "ChatGPT";
inline constexpr std::string_view agentCopyPrompt = "Copy Prompt";
inline constexpr std::string_view agentCopyForTerminal = "Copy for Terminal";
inline constexpr std::string_view agentPackTitle = "Agent Pack";
inline constexpr std::string_view agentSaveToProjectFolder = "Save to Project Folder…";
inline constexpr std::string_view agentCopyScreenshots = "Copy Screenshots";
inline constexpr std::string_view agentGitHubIssue = "GitHub Issue";
inline constexpr std::string_view agentLinearIssue = "Linear Issue";
inline constexpr std::string_view agentJiraIssue = "Jira";
inline constexpr std::string_view agentPasteNoticeTitle = "Didn't see your prompt?";
inline constexpr std::string_view agentPasteNoticeMessage = "Press Ctrl+V";
inline constexpr std::string_view agentPasteScreenshotsPromptFilledIn =
    "The prompt is already there. If it isn't, click Copy Prompt.";
inline constexpr std::string_view agentPasteScreenshotsPromptFirst =
    "If you haven't pasted the prompt yet, click Copy Prompt first.";
inline constexpr std::string_view agentHandoffScreenshotsDisabled =
    "Copying screenshots is turned off for now.";
inline constexpr std::string_view agentHandoffNoScreenshots = "This prompt has no screenshots to copy.";
inline constexpr std::string_view agentHandoffChooseProjectFolder =
    "Choose your project folder. The Agent Pack goes in its .doziv folder.";
inline constexpr std::string_view agentHandoffChooseProjectFolderButton = "Save Agent Pack";
inline constexpr std::string_view agentAccessSignIn = "Sign in to use Zidavu zoz Ezezi";
inline constexpr std::string_view agentAccessOffline = "Zidavu zoz Ezezi needs an internet connection";
inline constexpr std::string_view agentSaveFailed = "The recording couldn't be saved.";
inline constexpr std::string_view agentSaveFailedKeptFile =
    "The recording stopped with an error. Part of it was kept.";
inline constexpr std::string_view agentCameraOnlyUnsupported = "Agent prompts need a screen recording.";
inline constexpr std::string_view agentWaitingForStudio = "Waiting for Studio to close…";
inline constexpr std::string_view agentTruncatedNote =
    "This recording is longer than 5 minutes — the prompt uses the first 5 minutes.";
inline constexpr std::string_view agentUseFirstFiveMinutes = "Use the First 5 Minutes";
inline constexpr std::string_view agentOverLimitTrim = "Trim in Studio…";
inline constexpr std::string_view agentNotificationReadyTitle = "Your agent prompt is ready";
inline constexpr std::string_view agentNotificationOpen = "Open";
inline constexpr std::string_view agentNotificationCopy = "Copy";
inline constexpr std::string_view agentToastReadyTitle = "Agent prompt ready";
inline constexpr std::string_view agentPromptNotSavedTitle = "Your agent prompt couldn't be saved";
inline constexpr std::string_view agentPromptNotSavedMessage =
    "The disk may be full. Copy the prompt now — recent changes are lost when Doziv quits.";
inline constexpr std::string_view agentReadinessVoiceOnThisMac = "Understood on this computer";
inline constexpr std::string_view agentReadinessVoiceSetUp =
    "Set up voice on this computer (about 150 MB, private, one time)";
inline constexpr std::string_view agentReadinessVoiceAIListens = "Doziv AI will listen to your voice";
inline constexpr std::string_view agentReadinessVoiceEnhanced = "Enhanced transcription";
inline constexpr std::string_view agentReadinessVoiceTypedGoal = "You'll type your goal after recording";
inline constexpr std::string_view agentReadinessOrganizedUnlimited = "Organized by Doziv AI";
inline constexpr std::string_view agentReadinessOrganizedOnDevice = "Organized privately on this computer";
inline constexpr std::string_view agentReadinessDraftOnly = "A draft prompt is written on this computer";
inline constexpr std::string_view agentReadinessAccessibility = "Grant Accessibility for exact element names";
inline constexpr std::string_view agentReadinessAccessibilityAction = "Grant";
inline constexpr std::string_view agentReadinessVoiceSetUpAction = "Set Up";
inline constexpr std::string_view agentReadinessSignInAction = "Sign In";
inline constexpr std::string_view agentWhatsNewTitle = "New: Zidavu zoz Ezezi";
inline constexpr std::string_view agentWhatsNewMessage =
    "Show it and say it — Doziv writes the prompt for your AI agent.";
inline constexpr std::string_view agentWhatsNewAction = "Try It";
inline constexpr std::string_view agentWhatsNewActionHint = "Opens Quick Record with Agent selected";
inline constexpr std::string_view agentGettingStartedItem = "Record for an agent";
inline constexpr std::string_view agentGettingStartedAction = "Try";
inline constexpr std::string_view agentDiscoveryHint =
    "New: show it and say it — Zidavu zoz Ezezi writes the prompt";
inline constexpr std::string_view agentFeatureName = "Zidavu zoz Ezezi";
inline constexpr std::string_view agentIntentLabel = "Agent";
inline constexpr std::string_view agentNewPill = "New";
inline constexpr std::string_view agentPromptNoun = "agent prompt";
inline constexpr std::string_view agentMenuItemTitle = "Zidavu zoz Ezezi…";
inline constexpr std::string_view agentHotkeyTitle = "Zidavu zoz Ezezi";
inline constexpr std::string_view agentStartButtonTitle = "Zidavu zoz Ezezi";
inline constexpr std::string_view agentStartButtonShortcutHint = "Ctrl+Super+A";
inline constexpr std::string_view agentCreatePromptMenuTitle = "Create Agent Prompt…";
inline constexpr std::string_view agentOpenPromptMenuTitle = "Open Agent Prompt";
inline constexpr std::string_view agentCopyPromptMenuTitle = "Copy Agent Prompt";
inline constexpr std::string_view agentSendAgainMenuTitle = "Send Again";
inline constexpr std::string_view agentDeletePromptMenuTitle = "Delete Agent Prompt…";
inline constexpr std::string_view agentShareBubbleChip = "Turn into an agent prompt";
inline constexpr std::string_view agentShareBubbleChipHelp =
    "Make an AI-agent prompt from what you said and showed. The video and its link stay as they are.";
inline constexpr std::string_view agentIntentCaption =
    "Show it and say what you want — Doziv writes the prompt for your agent.";
inline constexpr std::string_view agentWindowCaptureNote =
    "Agent recordings capture a full display or a region.";
inline constexpr std::string_view agentSystemAudioWarning = "Other voices become instructions.";
inline constexpr std::string_view agentAlsoKeepsVideoHint =
    "Your voice and clicks become the prompt. The video stays on this computer.";
inline constexpr std::string_view agentShortcutRecord = "Zidavu zoz Ezezi";
inline constexpr std::string_view agentShortcutPin = "Step Marker / Pin";
inline constexpr std::string_view agentPinShortcutOnlyName = "Pin (agent recordings)";
inline constexpr std::string_view agentShortcutRemovePin = "Undo Step Marker / Remove Last Pin";
inline constexpr std::string_view agentRemovePinShortcutOnlyName = "Remove Last Pin (agent recordings)";
inline constexpr std::string_view agentShortcutPinFooter =
    "In agent recordings, the step-marker shortcut pins the element under the pointer, and its undo removes "
    "the last pin.";
inline constexpr std::string_view ledgerHUDAgentElementNames =
    "Element names need Accessibility — the prompt will describe clicks by position";
inline constexpr std::string_view permissionSummaryAgentElementNamesTitle =
    "Clicks are described by position";
inline constexpr std::string_view permissionSummaryAgentElementNamesCause =
    "Accessibility access is off, so button and field names couldn't be read.";
inline constexpr std::string_view agentMakingPromptPill = "Making your prompt…";
inline constexpr std::string_view agentMakingPromptOpen = "Open";
inline constexpr std::string_view agentMakingPromptDismiss = "Dismiss";
inline constexpr std::string_view agentHowItWorksLink = "How it works";
inline constexpr std::string_view agentHowItWorksTitle = "How Zidavu zoz Ezezi works";
inline constexpr std::string_view agentHowItWorksIntro =
    "Record yourself showing the problem or the change you want, and say what the agent should do. Doziv "
    "turns it into a prompt you can paste into any AI agent.";
inline constexpr std::string_view agentHowItWorksCapturedTitle = "What's captured";
inline constexpr std::string_view agentHowItWorksCapturedBody =
    "Your voice, your clicks with the names of the buttons and fields you click, pins, drawings and app "
    "switches. Never what you type.";
inline constexpr std::string_view agentHowItWorksLimitTitle = "Up to 5 minutes";
inline constexpr std::string_view agentHowItWorksLimitBody =
    "One task per recording works best. Pausing stops the clock, and Voze Duvoru gives time back.";
inline constexpr std::string_view agentHowItWorksPinTitle = "Point at things";
inline constexpr std::string_view agentHowItWorksPrivacyDetails = "Privacy details";
inline constexpr std::string_view agentHowItWorksPrivacyDetailsExpanded = "Expanded";
inline constexpr std::string_view agentHowItWorksPrivacyDetailsCollapsed = "Collapsed";
inline constexpr std::string_view agentHowItWorksLocalTitle = "What stays on this computer";
inline constexpr std::string_view agentHowItWorksLocalBody =
    "The recording, its screenshots and the draft prompt. Secrets on screen or spoken are covered before "
    "anything leaves this computer.";
inline constexpr std::string_view agentHowItWorksAITitle = "What may be sent to Doziv AI";
inline constexpr std::string_view agentHowItWorksAIBody =
    "When you're signed in and AI writing is on, the transcript, up to 10 screenshots and the text on them "
    "are sent to organize the prompt — plus the names of the buttons and fields you clicked if your Guide "
    "privacy level allows it. With “AI listens”, your voice is sent instead of a transcript. Nothing is "
    "stored or kept for training.";
inline constexpr std::string_view agentHowItWorksContinue = "Got It";
inline constexpr std::string_view agentHowItWorksSettingsLink = "Agent Prompts Settings…";
inline constexpr std::string_view agentToolbarPinLabel = "Pin";
inline constexpr std::string_view agentToolbarRemoveLastPinAction = "Remove Last Pin";
inline constexpr std::string_view agentToolbarDrawLabel = "Draw";
inline constexpr std::string_view agentToolbarDrawHelp =
    "Draw on screen — circle what you mean (strokes fade on their own)";
inline constexpr std::string_view agentToolbarStartOverLabel = "Start over";
inline constexpr std::string_view agentToolbarStartOverHelp = "Discard this take and start again";
inline constexpr std::string_view agentStartOverConfirmTitle = "Discard this take and start again?";
inline constexpr std::string_view agentStartOverConfirmMessage =
    "This take is deleted. A new agent recording starts with a full 5 minutes.";
inline constexpr std::string_view agentStartOverConfirmButton = "Start Over";
inline constexpr std::string_view agentDiscardConfirmTitle = "Discard this agent recording?";
inline constexpr std::string_view agentDiscardConfirmMessage =
    "The recording is deleted and no prompt is made.";
inline constexpr std::string_view agentDiscardFailed =
    "Couldn't move the recording to the Trash. Its files may be in use — try again in a moment.";
inline constexpr std::string_view agentPinnedSpot = "Pinned spot";
inline constexpr std::string_view agentPinOutsideRecording = "Pin works on the screen you're recording.";
inline constexpr std::string_view agentPinRemoved = "Removed the last pin";
inline constexpr std::string_view agentPinNothingToRemove = "No pins to remove";
inline constexpr std::string_view agentPinWhilePaused = "Resume the recording to pin";
inline constexpr std::string_view agentPickModeOnA11y =
    "Pick mode on. Click an element to pin it, or press Escape to cancel.";
inline constexpr std::string_view agentPickModeOffA11y = "Pick mode off.";
inline constexpr std::string_view agentShortcutIgnoredHUD = "That shortcut isn't used in agent recordings";
inline constexpr std::string_view agentLimitChipHelp =
    "Time left in this agent recording (rewinds give time back)";
inline constexpr std::string_view agentLimitOneMinuteLeft = "1 minute left — wrap up your request";
inline constexpr std::string_view agentLimitTenSecondsA11y = "10 seconds left";
inline constexpr std::string_view agentLimitReached = "5-minute limit reached — making your prompt";

// Agent prompt window, stages, waits and failures, editor, screenshots and viewer
inline constexpr std::string_view agentWindowTitle = "Agent Prompt";
inline constexpr std::string_view agentStageSaving = "Saving recording…";
inline constexpr std::string_view agentStageQueued = "Waiting to start…";
inline constexpr std::string_view agentStageTranscribing = "Transcribing…";
inline constexpr std::string_view agentStageExtracting = "Reading the screen…";
inline constexpr std::string_view agentStageDrafting = "Writing the draft…";
inline constexpr std::string_view agentStageDraftReady = "Draft";
inline constexpr std::string_view agentStageOrganizing = "Organizing…";
inline constexpr std::string_view agentStageOrganizedOnDevice = "Organized on this computer";
inline constexpr std::string_view agentStageOrganizedCloud = "Organized by Doziv AI";
inline constexpr std::string_view agentStopProcessing = "Stop Processing";
inline constexpr std::string_view agentStoppedProcessing = "Processing stopped — the draft is kept";
inline constexpr std::string_view agentCaptureFailureNote =
    "The recording ended early because of a capture problem. The saved part was used.";
inline constexpr std::string_view agentNoMicSound = "No microphone sound was recorded";
inline constexpr std::string_view agentNoClicksSeen = "No clicks were recorded — Accessibility may be off";
inline constexpr std::string_view agentAccessibilityMissing =
    "Accessibility was off, so the prompt can't name the buttons and fields you clicked";
inline constexpr std::string_view agentOpenAccessibilitySettings = "Open Accessibility Settings";
inline constexpr std::string_view agentNoSpeechTitle = "What should the agent do?";
inline constexpr std::string_view agentNoSpeechPlaceholder =
    "Type the goal — for example, “Fix the Save button so it saves the form”";
inline constexpr std::string_view agentNoRequestNothingSaid =
    "No request heard — nothing was said in the recording";
inline constexpr std::string_view agentNoRequestNotARequest =
    "No request heard — nothing you said asked the agent to do something";
inline constexpr std::string_view agentUseWhatISaid = "Use What I Said";
inline constexpr std::string_view agentFromVoiceAndScreenshots = "From voice and screenshots";
inline constexpr std::string_view agentNothingToPromptTitle = "Nothing to turn into a prompt";
inline constexpr std::string_view agentNothingToPromptBody = "No speech, clicks or pins were recorded.";
inline constexpr std::string_view agentKeepAsVideo = "Keep as Video";
inline constexpr std::string_view agentDiscard = "Discard";
inline constexpr std::string_view agentLimitStopBanner =
    "Stopped at the 5-minute limit. If your last request was cut off, add it here";
inline constexpr std::string_view agentAddToRequest = "Add to Request";
inline constexpr std::string_view agentAddToRequestPlaceholder = "What else should the agent do?";
inline constexpr std::string_view agentRecordFollowUp = "Record a Follow-Up";
inline constexpr std::string_view agentNoSpeechOffersLead = "No speech could be turned into text.";
inline constexpr std::string_view agentSetUpVoiceOnThisMac = "Set Up Voice on This Computer";
inline constexpr std::string_view agentUseEnhancedTranscription = "Use Enhanced Transcription…";
inline constexpr std::string_view agentEnhancedConfirmTitle = "Use Enhanced transcription for this prompt?";
inline constexpr std::string_view agentUseEnhancedConfirm = "Use Enhanced";
inline constexpr std::string_view agentOrganizedReady = "Organized version ready";
inline constexpr std::string_view agentCompare = "Compare";
inline constexpr std::string_view agentUse = "Use";
inline constexpr std::string_view agentKeepMine = "Keep Mine";
inline constexpr std::string_view agentRegenerate = "Regenerate";
inline constexpr std::string_view agentTranscribeAgain = "Transcribe Again on This Computer";
inline constexpr std::string_view agentStaleBanner = "Recording changed — Update prompt";
inline constexpr std::string_view agentUpdatePrompt = "Update Prompt";
inline constexpr std::string_view agentMovedToTrash =
    "This recording is in the Trash. You can still copy the prompt.";
inline constexpr std::string_view agentNewerVersionReadOnly =
    "This prompt was made by a newer version of Doziv. You can copy it, but not edit it.";
inline constexpr std::string_view agentWaitRecording = "Waits until your recording ends";
inline constexpr std::string_view agentWaitNetwork = "Waiting for the internet — the draft is ready to use";
inline constexpr std::string_view agentWaitSignIn = "Sign in free to organize with Doziv AI";
inline constexpr std::string_view agentSignInToOrganize = "Sign In Free";
inline constexpr std::string_view agentWaitModel = "Waiting for the on-device model to be ready";
inline constexpr std::string_view agentTurnOnAppleIntelligence =
    "Turn on the on-device model in Settings › Agent Prompts";
inline constexpr std::string_view agentWaitConsent = "Review how Doziv AI is used to organize this prompt";
inline constexpr std::string_view agentWaitConsentAction = "Review";
inline constexpr std::string_view agentWaitSystemBusy =
    "Paused while your computer is busy — it continues on its own";
inline constexpr std::string_view agentWaitRecordingBusy =
    "This recording is busy with another task — it continues when that's done";
inline constexpr std::string_view agentWaitStorage =
    "Waiting for the drive with this recording — reconnect it to continue";
inline constexpr std::string_view agentAccountChanged =
    "This prompt was started under another account. Organize it with Doziv AI on this account?";
inline constexpr std::string_view agentOrganizeWithAI = "Organize with Doziv AI";
inline constexpr std::string_view agentFailureCloudNetwork =
    "Doziv AI couldn't be reached. The draft is ready to use.";
inline constexpr std::string_view agentFailureCloudInvalid =
    "Doziv AI returned something unusable. The draft is ready to use.";
inline constexpr std::string_view agentFailureCloudBusy =
    "Too many Doziv AI requests from this account for now. The draft is ready to use — try again later.";
inline constexpr std::string_view agentFailureCloudUnavailable =
    "Doziv AI isn't available right now. The draft is ready to use.";
inline constexpr std::string_view agentFailureCloudCantListen =
    "Doziv AI can't listen to recordings right now. Type what you want below, and the prompt is built from "
    "it and your screen.";
inline constexpr std::string_view agentFailureOnDevice =
    "The on-device model couldn't organize this prompt. The draft is ready to use.";
inline constexpr std::string_view agentOnDeviceNotEnabled =
    "Turn on the on-device model in Settings › Agent Prompts to organize prompts on this computer. The draft "
    "is ready to use.";
inline constexpr std::string_view agentOnDeviceUnsupportedLanguage =
    "The on-device model doesn't support this language yet. The draft is ready to use.";
inline constexpr std::string_view agentFailureTranscription =
    "Your voice couldn't be transcribed. Type the goal, or try again.";
inline constexpr std::string_view agentFailureFrames = "Screenshots couldn't be read from the recording.";
inline constexpr std::string_view agentFailureBudget =
    "Processing took too long and was stopped. Finished parts are kept.";
inline constexpr std::string_view agentFailureMasterMissing = "The recording file is missing.";
inline constexpr std::string_view agentFailureLease =
    "This recording is busy with another task. Try again in a moment.";
inline constexpr std::string_view agentRetry = "Try Again";
inline constexpr std::string_view agentSectionGoal = "Goal";
inline constexpr std::string_view agentSectionTasks = "Tasks";
inline constexpr std::string_view agentSectionDoneWhen = "Done when";
inline constexpr std::string_view agentSectionAskFirst = "Ask before starting";
inline constexpr std::string_view agentSectionConstraints = "Constraints";
inline constexpr std::string_view agentSectionScreenshots = "Screenshots";
inline constexpr std::string_view agentStyleLabel = "Style";
inline constexpr std::string_view agentStyleChat = "Chat";
inline constexpr std::string_view agentStyleCoding = "Coding";
inline constexpr std::string_view agentStyleBrowser = "Browser";
inline constexpr std::string_view agentLanguageLabel = "Prompt language";
inline constexpr std::string_view agentLanguageSameAsRecording = "Same as the recording";
inline constexpr std::string_view agentIncludeSectionTitle = "Include";
inline constexpr std::string_view agentIncludePageAddresses = "Page addresses";
inline constexpr std::string_view agentIncludeElementNames = "Element names";
inline constexpr std::string_view agentIncludeTranscript = "Full transcript";
inline constexpr std::string_view agentIncludeScreenText = "On-screen text";
inline constexpr std::string_view agentPrivacyPanelTitle = "Hidden for privacy";
inline constexpr std::string_view agentPrivacyNothingFound = "Privacy: nothing found";
inline constexpr std::string_view agentPrivacyNothingHidden = "Nothing looked like a secret.";
inline constexpr std::string_view agentPrivacyIncludeHint =
    "Page addresses, element names, on-screen text and the transcript are chosen under Include, above the "
    "prompt.";
inline constexpr std::string_view agentShowAsLabel = "Show as";
inline constexpr std::string_view agentShowText = "Preview";
inline constexpr std::string_view agentShowCards = "Cards";
inline constexpr std::string_view agentTitlePlaceholder = "Title";
inline constexpr std::string_view agentGoalPlaceholder = "What should the agent achieve?";
inline constexpr std::string_view agentAddTask = "Add Task";
inline constexpr std::string_view agentRemoveTask = "Remove Task";
inline constexpr std::string_view agentTaskTitlePlaceholder = "What to change";
inline constexpr std::string_view agentTaskInstructionsPlaceholder = "Steps, one per line";
inline constexpr std::string_view agentTaskQuoteLabel = "You said";
inline constexpr std::string_view agentListPlaceholder = "One per line";
inline constexpr std::string_view agentTaskKindLabel = "Kind";
inline constexpr std::string_view agentMoveTaskUp = "Move Up";
inline constexpr std::string_view agentMoveTaskDown = "Move Down";
inline constexpr std::string_view agentSourceEdited = "Edited";
inline constexpr std::string_view agentMoreMenu = "More";
inline constexpr std::string_view agentOpenInStudio = "Open in Studio";
inline constexpr std::string_view agentTrimInStudio = "Trim in Studio…";
inline constexpr std::string_view agentWriteGuide = "Write a Guide";
inline constexpr std::string_view agentUndo = "Undo";
inline constexpr std::string_view agentRedo = "Redo";
inline constexpr std::string_view agentDiscardMyEdits = "Discard My Edits";
inline constexpr std::string_view agentDiscardMyEditsHelp =
    "Goes back to the version Doziv wrote. You can undo this.";
inline constexpr std::string_view agentCopyDiagnostics = "Copy Diagnostics";
inline constexpr std::string_view agentCopyDiagnosticsHelp =
    "Copies app, system and prompt status details for Doziv support. Your words, screenshots and links "
    "aren’t included.";
inline constexpr std::string_view agentDiagnosticsCopied = "Diagnostics copied";
inline constexpr std::string_view agentCopyPromptHelp = "Copy the prompt (Ctrl+Shift+C)";
inline constexpr std::string_view agentCompareTitle = "Compare versions";
inline constexpr std::string_view agentCompareMine = "Your edited version";
inline constexpr std::string_view agentScreenshotIncluded = "Include";
inline constexpr std::string_view agentScreenshotsLockedWhileProcessing =
    "Screenshots can be changed once processing finishes";
inline constexpr std::string_view agentScreenshotLeftOut = "Left out";
inline constexpr std::string_view agentScreenshotLeftOutOfPrompt = "Left out of the prompt";
inline constexpr std::string_view agentScreenshotLeftOutHelp =
    "Left out of the prompt: the agent won't see it. Tick Include to send it.";
inline constexpr std::string_view agentLeaveOutOfPrompt = "Leave Out of Prompt";
inline constexpr std::string_view agentIncludeInPrompt = "Include in Prompt";
inline constexpr std::string_view agentScreenshotActions = "Screenshot actions";
inline constexpr std::string_view agentViewScreenshot = "View Larger";
inline constexpr std::string_view agentViewScreenshotHelp = "View larger (Space)";
inline constexpr std::string_view agentReplaceScreenshot = "Replace…";
inline constexpr std::string_view agentCropScreenshot = "Crop…";
inline constexpr std::string_view agentRedactScreenshot = "Mask…";
inline constexpr std::string_view agentRevertScreenshot = "Revert to Original";
inline constexpr std::string_view agentRevertScreenshotHelp =
    "Takes this moment again from the recording, without your crop or masks";
inline constexpr std::string_view agentScreenshotUpdating = "Updating the screenshot…";
inline constexpr std::string_view agentScreenshotEditFailed =
    "Couldn't change the screenshot. It's unchanged.";
inline constexpr std::string_view agentScreenshotUnnumberedPin = "the pin";
inline constexpr std::string_view agentScreenshotInPointedAt = "In “Pointed at”";
inline constexpr std::string_view agentScreenshotInOtherScreenshots = "In “Other screenshots”";
inline constexpr std::string_view agentScreenshotPlacementHelp =
    "Where the prompt mentions this screenshot. Preview shows the whole prompt.";
inline constexpr std::string_view agentScreenshotReasonPin = "Pin";
inline constexpr std::string_view agentScreenshotReasonClick = "Click";
inline constexpr std::string_view agentScreenshotReasonDrawing = "Drawing";
inline constexpr std::string_view agentScreenshotReasonAppSwitch = "App switch";
inline constexpr std::string_view agentScreenshotReasonScreen = "Screen";
inline constexpr std::string_view agentScreenshotReasonEnd = "End";
inline constexpr std::string_view agentReplaceSheetTitle = "Replace screenshot";
inline constexpr std::string_view agentReplaceSheetBody =
    "Pick another moment. Only the parts of the recording you kept are shown.";
inline constexpr std::string_view agentReplaceConfirm = "Use This Moment";
inline constexpr std::string_view agentReplaceSecureMoment =
    "A password was being typed at that moment, so it can't be a screenshot. Pick another moment.";
inline constexpr std::string_view agentScreenshotViewerTitle = "Screenshot";
inline constexpr std::string_view agentScreenshotLoadFailed = "This screenshot couldn't be opened.";
inline constexpr std::string_view agentPreviousScreenshot = "Previous Screenshot";
inline constexpr std::string_view agentPreviousScreenshotHelp = "Previous screenshot (←)";
inline constexpr std::string_view agentNextScreenshot = "Next Screenshot";
inline constexpr std::string_view agentNextScreenshotHelp = "Next screenshot (→)";
inline constexpr std::string_view agentCropMode = "Crop";
inline constexpr std::string_view agentCropModeHint =
    "Drag the corners or edges, or drag across the screenshot to draw a new crop.";
inline constexpr std::string_view agentCropReset = "Reset";
inline constexpr std::string_view agentCropConfirm = "Crop";
inline constexpr std::string_view agentMaskMode = "Mask";
inline constexpr std::string_view agentMaskModeHint =
    "Drag over anything the agent shouldn't see. Click a mask to move, resize or delete it. Masks are burned "
    "into the screenshot.";
inline constexpr std::string_view agentMaskDelete = "Delete Mask";
inline constexpr std::string_view agentMaskClear = "Clear";
inline constexpr std::string_view agentMaskConfirm = "Apply Masks";
inline constexpr std::string_view agentCancel = "Cancel";
inline constexpr std::string_view agentStudioDraftSupersedeMessage =
    "You have unfinished edits on another recording. They'll be saved to its file and you can reopen it from "
    "Recordings any time.";

// Agent send menu, issue destinations, prompt links, library, settings, consent
inline constexpr std::string_view agentSendMenuTitle = "Send";
inline constexpr std::string_view agentSendHelp =
    "Puts the prompt on the clipboard and opens it there (Ctrl+Enter)";
inline constexpr std::string_view agentSendMoreOptions = "More ways to send";
inline constexpr std::string_view agentCopyPromptHint = "Copies the prompt to the clipboard";
inline constexpr std::string_view agentHandoffCopyAgainHint = "Puts the prompt back on the clipboard";
inline constexpr std::string_view agentHandoffCopyScreenshotsHint =
    "Replaces the clipboard with the numbered screenshots";
inline constexpr std::string_view agentRecordFollowUpHint = "Opens Quick Record with Agent selected";
inline constexpr std::string_view agentShowInFinder = "Show in Files";
inline constexpr std::string_view agentPackRevealInFinder = "Show in Files";
inline constexpr std::string_view agentIssueGitHubTitle = "Which GitHub repository?";
inline constexpr std::string_view agentIssueJiraTitle = "Which Jira site?";
inline constexpr std::string_view agentIssueDestinationMessage =
    "The issue opens in your browser with the prompt filled in. Nothing is sent until you submit it there.";
inline constexpr std::string_view agentIssueGitHubInvalid =
    "Enter it as owner/repo or paste the repository's address.";
inline constexpr std::string_view agentIssueJiraInvalid =
    "Enter your Atlassian site, like yourteam.atlassian.net.";
inline constexpr std::string_view agentIssueOpen = "Open Issue";
inline constexpr std::string_view agentIssueJustCopy = "Just Copy";
inline constexpr std::string_view agentSharePromptLink = "Share Prompt Link";
inline constexpr std::string_view agentShareHelp =
    "Uploads the video and shares this prompt with it. Anyone who can open the video's link can read the "
    "prompt.";
inline constexpr std::string_view agentShareNeedsRequest = "Add what the agent should do first";
inline constexpr std::string_view agentShareSignIn = "Sign in to share a prompt link";
inline constexpr std::string_view agentShareSecretsTitle = "Your video may show secrets";
inline constexpr std::string_view agentShareSecretsMessage =
    "They're covered in the prompt's screenshots and text, but the video is the original recording.";
inline constexpr std::string_view agentShareAnyway = "Share Anyway";
inline constexpr std::string_view agentSharePreparing = "Preparing the video…";
inline constexpr std::string_view agentShareWaitingToUpload = "Waiting to upload the video…";
inline constexpr std::string_view agentSharePublishing = "Publishing prompt…";
inline constexpr std::string_view agentSharedPromptStale = "The shared prompt is older than your edits";
inline constexpr std::string_view agentUpdateSharedPrompt = "Update Shared Prompt";
inline constexpr std::string_view agentCopyPromptLink = "Copy Prompt Link";
inline constexpr std::string_view agentCopyLink = "Copy Link";
inline constexpr std::string_view agentCopyLinkHint = "Copies the shared prompt's link";
inline constexpr std::string_view agentShareLinkReady = "Prompt link ready";
inline constexpr std::string_view agentShareLinkCopied = "Prompt link copied";
inline constexpr std::string_view agentShareShared = "Prompt shared with the video";
inline constexpr std::string_view agentSharedPromptUpdated = "Shared prompt updated";
inline constexpr std::string_view agentShareNothingToShare = "There's no prompt to share yet.";
inline constexpr std::string_view agentShareUnavailable = "Prompt links aren't available yet";
inline constexpr std::string_view agentShareUploadFailed =
    "The video didn't upload. Your recording is safe on this computer.";
inline constexpr std::string_view agentSharePublishFailed =
    "The video is uploaded, but the prompt didn't publish.";
inline constexpr std::string_view agentShareVideoDeleted =
    "The uploaded video is no longer on Doziv, so the prompt can't be shared with it.";
inline constexpr std::string_view agentShareAccountChanged =
    "Sign in to the Doziv account you shared from, then try again.";
inline constexpr std::string_view agentShareDeleted =
    "The shared prompt was deleted. Share it again to make a new link.";
inline constexpr std::string_view agentShareNeedsExport =
    "Open the recording in Studio and export it, then share the prompt link.";
inline constexpr std::string_view agentLibraryBadge = "Agent";
inline constexpr std::string_view agentLibraryBadgeStale = "Agent · Recording changed";
inline constexpr std::string_view agentLibraryProcessing = "Processing…";
inline constexpr std::string_view agentLibraryProcessingHelp =
    "Doziv is turning this recording into an agent prompt";
inline constexpr std::string_view agentLibraryStop = "Stop";
inline constexpr std::string_view agentLibraryStopHelp = "Stop processing. The draft so far is kept.";
inline constexpr std::string_view agentLibraryFilter = "Agent Prompts";
inline constexpr std::string_view agentLibraryFilterHelp = "Recordings with an agent prompt";
inline constexpr std::string_view agentLibraryCopyMenuTitle = "Copy Agent Prompt";
inline constexpr std::string_view agentLibraryNothingToCopy = "This prompt isn't ready yet";
inline constexpr std::string_view agentLibraryDeleteConfirmAction = "Delete Prompt";
inline constexpr std::string_view agentLibraryPromptDeleted = "Agent prompt deleted";
inline constexpr std::string_view agentLibraryEmptyMessage =
    "Show it and say what you want. Doziv writes the prompt for your AI agent, and it appears here.";
inline constexpr std::string_view agentLibraryEmptyAction = "Zidavu zoz Ezezi…";
inline constexpr std::string_view agentToastDiskFull =
    "Not enough disk space to save the prompt. It's still in the window — copy it now.";
inline constexpr std::string_view agentToastFreeUpSpace = "Open Storage";
inline constexpr std::string_view agentSettingsTitle = "Agent Prompts";
inline constexpr std::string_view agentSettingsDefaultsSection = "Prompt";
inline constexpr std::string_view agentSettingsDefaultStyle = "Default style";
inline constexpr std::string_view agentSettingsPromptLanguage = "Prompt language";
inline constexpr std::string_view agentSettingsLanguageAuto = "Same as the recording";
inline constexpr std::string_view agentSettingsDefaultsFooter =
    "Used for new prompts. Each prompt can change them in its window.";
inline constexpr std::string_view agentSettingsIncludeSection = "Include in prompts";
inline constexpr std::string_view agentSettingsIncludeFooter =
    "Screenshots are always included when the target accepts them. Secrets are covered either way.";
inline constexpr std::string_view agentSettingsAISection = "Organizing";
inline constexpr std::string_view agentSettingsUseAppleIntelligence =
    "Use the on-device model on this computer when available";
inline constexpr std::string_view agentSettingsAppleIntelligenceUnavailable =
    "The on-device model isn't available on this computer. Drafts are written on this computer.";
inline constexpr std::string_view agentSettingsAIListens = "Let Doziv AI listen to your voice";
inline constexpr std::string_view agentSettingsAIListensFooter =
    "Used when voice can't be understood on this computer.";
inline constexpr std::string_view agentSettingsTranscription = "Transcription for agent prompts";
inline constexpr std::string_view agentSettingsTranscriptionOnThisMac = "On this computer";
inline constexpr std::string_view agentSettingsTranscriptionEnhanced = "Enhanced";
inline constexpr std::string_view agentSettingsEnhancedConfirmTitle =
    "Use Enhanced transcription for agent prompts?";
inline constexpr std::string_view agentSettingsEnhancedConfirmAction = "Use Enhanced";
inline constexpr std::string_view agentSettingsEnhancedSignedOut =
    "Enhanced needs you to be signed in. Until then, prompts use On this computer.";
inline constexpr std::string_view agentSettingsSharedWithGuides = "Shared with Guides";
inline constexpr std::string_view agentSettingsWritingMode = "How Doziv writes guides and prompts";
inline constexpr std::string_view agentSettingsSharedFooter =
    "These choices also apply to Guides. With Local only or Screenshots only, Doziv AI doesn't organize "
    "prompts — they're written on this computer.";
inline constexpr std::string_view agentSettingsPackSection = "Agent Pack";
inline constexpr std::string_view agentSettingsPackLocation = "Agent Pack location";
inline constexpr std::string_view agentSettingsPackLocationDefault = "Application Support (default)";
inline constexpr std::string_view agentSettingsPackChoose = "Choose…";
inline constexpr std::string_view agentSettingsPackChoosePrompt = "Use This Folder";
inline constexpr std::string_view agentSettingsPackReset = "Use Default";
inline constexpr std::string_view agentSettingsPackFooter =
    "The prompt and its screenshots as files, for agents on this computer. Packs here are removed after 30 "
    "days or when their prompt is deleted. Packs saved to a project folder are never touched.";
inline constexpr std::string_view agentSettingsDeletePacks = "Delete All Agent Packs";
inline constexpr std::string_view agentSettingsDeletePacksConfirm =
    "Delete every saved Agent Pack? Prompts and recordings are kept.";
inline constexpr std::string_view agentSettingsDestinationsSection = "Remembered destinations";
inline constexpr std::string_view agentSettingsGitHubRepo = "GitHub repository";
inline constexpr std::string_view agentSettingsGitHubRepoPlaceholder = "owner/repo";
inline constexpr std::string_view agentSettingsJiraSite = "Jira site";
inline constexpr std::string_view agentSettingsDestinationInvalid =
    "That doesn't look right. Use owner/repo for GitHub and yourteam.atlassian.net for Jira.";
inline constexpr std::string_view agentSettingsDestinationsFooter =
    "Used to open new issues. Nothing is sent until you open the issue in your browser. Linear asks for the "
    "team in Linear.";
inline constexpr std::string_view agentSettingsHowItWorks = "How Zidavu zoz Ezezi Works…";
inline constexpr std::string_view agentSettingsManagedFooter =
    "Some options are managed by your organization.";
inline constexpr std::string_view agentConsentProviderName = "Doziv AI";
inline constexpr std::string_view agentConsentTitle = "Organize this prompt with Doziv AI?";
inline constexpr std::string_view agentConsentSharedNote =
    "This turns Doziv AI back on for guides too. You can turn it off again in Settings › Guides.";
inline constexpr std::string_view agentConsentAccept = "Organize with Doziv AI";
inline constexpr std::string_view agentConsentDecline = "Not Now";
inline constexpr std::string_view agentConsentDeclinedBanner =
    "Nothing was sent. Your draft prompt is ready to use.";
inline constexpr std::string_view agentWaitConsentDeclined =
    "Doziv AI needs your OK to organize this prompt — nothing has been sent";
inline constexpr std::string_view agentCloudOffInSettingsBanner =
    "Your settings keep prompts on this computer (Local only or Screenshots only), so this is the draft "
    "prompt. To organize it with Doziv AI, change that in Settings › Agent Prompts, then try again.";
inline constexpr std::string_view agentOpenAgentSettings = "Open Settings";
inline constexpr std::string_view agentSignedOutBanner =
    "Sign in free to organize this prompt with Doziv AI. Your draft is ready to use.";
inline constexpr std::string_view agentSignedInOrganize =
    "You're signed in. Organize this prompt with Doziv AI?";

// Guides, sharing and library
inline constexpr std::string_view guideHUDPauseTooltip = "Pause — clicks won't place steps";
inline constexpr std::string_view guideHUDResumeTooltip = "Resume capturing steps";
inline constexpr std::string_view guideStepPlacedLabeledFormat = "Step %d · Clicked “%@”";
inline constexpr std::string_view guideLongSOPWarning = "Long guide — consider splitting into shorter guides";
inline constexpr std::string_view guideSettingsSectionTitle = "Guide Capture";
inline constexpr std::string_view guideSettingsNarrationDefault = "Start Guide captures with microphone on";
inline constexpr std::string_view guideSettingsNarrationDefaultHelp =
    "Voice lands in the video clip only — it doesn't write step text. You can still change the mic per "
    "session.";
inline constexpr std::string_view guideSettingsGenerationMode = "How Doziv writes steps";
inline constexpr std::string_view guideSettingsGenerationModeAI = "AI writing";
inline constexpr std::string_view guideSettingsGenerationModeLocal = "Local only (private)";
inline constexpr std::string_view guideSettingsGenerationModeHelp =
    "AI writing sends a screenshot of each step to Doziv's AI service — processed in memory, never stored, "
    "redactions applied first. Local only writes from button names on this computer. Studio can also use "
    "captions as narration; Guide Capture microphone audio stays in the video only.";
inline constexpr std::string_view guideSettingsSignedOutFootnote =
    "Signed out, guides are written on this computer. Sign in to use AI writing.";
inline constexpr std::string_view guideSettingsWritingSection = "Writing";
inline constexpr std::string_view guideSettingsPrivacyDetails = "Privacy Details…";
inline constexpr std::string_view guideSettingsPrivacyDetailsHelp =
    "See exactly what is sent when Doziv writes a guide, and change it.";
inline constexpr std::string_view guideSettingsSharingSection = "What's shared with the AI";
inline constexpr std::string_view guideSettingsSharingFooter =
    "Only applies to AI writing. Screenshots always have your redactions applied before they leave this "
    "computer.";
inline constexpr std::string_view guideSettingsSharingFooterLocal =
    "Local only is selected — nothing is shared. Switch to AI writing above to use these options.";
inline constexpr std::string_view guideSettingsLearningSection = "Learning";
inline constexpr std::string_view guideSettingsCaptureSection = "Capture";
inline constexpr std::string_view guideSettingsCaptureFooter =
    "Guide Capture is a separate intent in Quick Record (Record | Guide). Local writing never sends "
    "screenshots off this computer.";

// Voice tab, translation and dubs
inline constexpr std::string_view voiceRetryConfirmMessage =
    "This re-listens to the recording audio for this language. Edited caption wording is not carried over. "
    "Your previous version for this language will be replaced.";
inline constexpr std::string_view voiceTranslateAgainHelp =
    "Re-listen to the recording audio for this language. Replaces captions (edits are not carried over).";
inline constexpr std::string_view voiceRevertToTranslationHelp =
    "Restore the original translation for this language (undo edits). No new translation.";
inline constexpr std::string_view voiceRevertToTranslationOutdatesDubHelp =
    "Restore the original translation for this language (undo edits). The current dub no longer matches "
    "afterwards — regenerate it. No new translation.";
inline constexpr std::string_view voiceDubTightenHelp =
    "Shortens flagged captions, then regenerates the entire dub for this language. Fit is not guaranteed; "
    "review wording and timing before sharing.";

// Marked zooms, direction, guides, previous versions and guide sharing
inline constexpr std::string_view guideShareOutcomeNewVideoHint =
    "Your video changed. This uploads a new video and creates a new guide page and link; the current link "
    "keeps the old version.";

// Agent prompt window, stages, waits and failures, editor, screenshots and viewer
inline constexpr std::string_view agentEnhancedConfirmMessage =
    "This recording's audio is transcribed by Doziv's cloud engine.";

// Agent send menu, issue destinations, prompt links, library, settings, consent
inline constexpr std::string_view agentSettingsJiraSitePlaceholder = "yourteam.atlassian.net";

// Numbers that decide which text a caller shows.
inline constexpr int signInReasonMaxLength = 44;  // no sign-in reason is longer
inline constexpr double longClipExpectationThreshold =
    600;                                                 // seconds; longer takes show longRenderExpectation
inline constexpr int guideLongSOPWarningThreshold = 50;  // placed steps at which guideLongSOPWarning shows

inline constexpr std::array<std::string_view, 9> allSignInReasons = {
    signInReasonShareLink,      signInReasonUploadRecordings, signInReasonGuideAI,
    signInReasonGuideUpdate,    signInReasonTranslateGuide,   signInReasonCaptions,
    signInReasonVoiceTranslate, signInReasonMyVoice,          signInReasonRequestRecording,
};

// Every constant text by its member name, sorted by name, for views that look texts up by key.
struct CatalogueEntry {
    std::string_view key;
    std::string_view text;
};
std::span<const CatalogueEntry> catalogue();
std::optional<std::string_view> text(std::string_view key);

}  // namespace doziv::StudioModeCopy
