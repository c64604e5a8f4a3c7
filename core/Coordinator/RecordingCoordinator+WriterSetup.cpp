// The master writer: fragments for crash durability, the screen track, the audio track(s) with the
// mixer, the camera-only track, then writing starts.
#include "Coordinator/RecordingCoordinator.h"
#include "Utilities/Log.h"
#include "Utilities/UserDefaults.h"

#include <cmath>

namespace doziv {

AudioOutputSettings RecordingCoordinator::createAudioSettings(const RecordingConfiguration& configuration) {
    AudioOutputSettings settings;
    settings.sampleRate = static_cast<int>(configuration.audioSampleRate);
    settings.channels = static_cast<int>(configuration.audioChannels);
    settings.bitRate = configuration.audioBitRate;
    logInfo("Coordinator", "🎵 Audio Settings:");
    logInfo("Coordinator", "  - Format: AAC (FFmpeg aac encoder)");
    logInfo("Coordinator", "  - Sample Rate: {} Hz", configuration.audioSampleRate);
    logInfo("Coordinator", "  - Channels: {}", configuration.audioChannels);
    logInfo("Coordinator", "  - Bitrate: {} bps ({} kbps)", configuration.audioBitRate,
            configuration.audioBitRate / 1000);
    return settings;
}

namespace {
int64_t percent(float volume) {
    return std::isfinite(volume) ? static_cast<int64_t>(volume * 100) : 0;
}
}  // namespace

void RecordingCoordinator::setupMasterWriter(const RecordingConfiguration& configuration) {
    const Path outputURL = configuration.outputURL;
    logInfo("Coordinator", "Creating AssetWriter for: {}", outputURL.string());
    std::shared_ptr<MasterWriter> writer;
    try {
        writer = environment_.makeWriter(outputURL, configuration.fileType);
        if (!writer) throw EngineError("The writer could not be created");
    } catch (const std::exception& error) {
        logError("Coordinator", "Failed to create AssetWriter: {}", error.what());
        stateMachine.forceState(RecordingSessionState::error);
        throw RecordingError::writerSetupFailed(error.what(), std::current_exception());
    }
    logInfo("Coordinator", "AssetWriter created successfully");

    // Fragmented master unless the key holds the Boolean false.
    auto stored = defaults().object("enableFragmentedMP4");
    if (stored && stored->is_boolean() && !stored->get<bool>()) {
        logWarning("Coordinator",
                   "⚠️ Fragmented MP4 DISABLED (legacy single-moov output) — crash durability "
                   "is "
                   "OFF for "
                   "this recording");
        sendEvent(RecordingSessionEvent::FragmentedMP4Disabled{});
    } else {
        writer->setMovieFragmentInterval(MediaTime(600, 600));
        logInfo("Coordinator", "Fragmented MP4 enabled (movieFragmentInterval = 1s)");
    }

    std::shared_ptr<MasterWriterInput> newVideoInput, newCameraInput, newMicInput, newSystemInput,
        newMixedInput;
    std::shared_ptr<SimpleAudioMixer> newMixer;

    // Screen track.
    if (effectiveCaptureScreen) {
        logInfo("Coordinator", "Setting up screen capture video input");
        VideoEncoderSettings encoder(
            static_cast<int>(configuration.videoWidth), static_cast<int>(configuration.videoHeight),
            static_cast<int>(configuration.frameRate), VideoEncoderSettings::ContentType::screenContent,
            VideoEncoderSettings::Quality::high);
        auto settings = configuration.studioMode ? encoder.h264Settings(configuration.videoBitRate)
                                                 : encoder.h264Settings();
        int64_t bitrate =
            VideoEncoderSettings::averageBitrate(settings).value_or(encoder.recommendedBitrate());
        logInfo("Coordinator", "Using adaptive bitrate: {} Mbps for {}x{}@{}fps", bitrate / 1'000'000,
                configuration.videoWidth, configuration.videoHeight, configuration.frameRate);
        auto validation = VideoEncoderSettings::validate(settings);
        if (!validation.valid) {
            std::string joined;
            for (size_t i = 0; i < validation.errors.size(); ++i)
                joined += (i ? ", " : "") + validation.errors[i];
            logError("Coordinator", "Invalid video configuration: [{}]", joined);
            throw RecordingError::invalidVideoConfiguration(joined);
        }
        auto input = writer->makeVideoInput(settings);
        if (writer->canAdd(input)) {
            writer->add(input);
            newVideoInput = input;
            logInfo("Coordinator", "Video input added to writer");
        } else {
            logError("Coordinator", "WARNING: Cannot add video input to writer");
        }
    }

    // Audio.
    auto audioSettings = createAudioSettings(configuration);
    const bool mic = microphone_->capturesMicrophone(), system = microphone_->capturesSystemAudio();
    if (mic && system) {
        logInfo("Coordinator", "✅ Using SimpleAudioMixer (mic + system → single track)");
        SimpleAudioMixer::Configuration mixerConfiguration;
        mixerConfiguration.sampleRate = 48000;
        mixerConfiguration.channels = 2;
        mixerConfiguration.framesPerBuffer = 1024;
        mixerConfiguration.microphoneVolume = configuration.microphoneVolume;
        mixerConfiguration.systemAudioVolume = configuration.systemAudioVolume;
        // The mixed track carries the mixer's own rate: its samples are 48 kHz whatever was asked.
        AudioOutputSettings mixedSettings = audioSettings;
        mixedSettings.sampleRate = static_cast<int>(mixerConfiguration.sampleRate);
        mixedSettings.channels = mixerConfiguration.channels;
        auto input = writer->makeAudioInput(mixedSettings);
        if (writer->canAdd(input)) {
            writer->add(input);
            newMixedInput = input;
            logInfo("Coordinator", "✅ Mixed audio input added to writer");
        } else {
            logError("Coordinator", "❌ WARNING: Cannot add mixed audio input to writer");
        }
        logInfo("Coordinator", "Audio levels: Mic {}%, System {}%", percent(configuration.microphoneVolume),
                percent(configuration.systemAudioVolume));
        newMixer = SimpleAudioMixer::create(mixerConfiguration, clock);
        newMixer->setMicrophoneMuted(getMicrophoneMuted());
        std::weak_ptr<RecordingCoordinator> weak = weak_from_this();
        newMixer->setOnMixedAudio([weak](const AudioBuffer& buffer) {
            auto self = weak.lock();
            if (!self) return;
            self->pipeline().queue().async([weak, buffer] {
                if (auto inner = weak.lock()) inner->pipeline().handleMixedAudio(buffer);
            });
        });
        newMixer->setOnLevelUpdate([weak](float micLevel, float systemLevel) {
            if (auto self = weak.lock()) {
                self->updateStatus([&](RecordingStatus& s) {
                    s.microphoneLevel = micLevel;
                    s.systemAudioLevel = systemLevel;
                });
            }
        });
    } else if (system) {
        auto input = writer->makeAudioInput(audioSettings);
        if (writer->canAdd(input)) {
            writer->add(input);
            newSystemInput = input;
            logInfo("Coordinator", "✅ System audio input added to writer");
        } else {
            logError("Coordinator", "❌ WARNING: Cannot add system audio input to writer");
        }
    } else if (mic) {
        auto input = writer->makeAudioInput(audioSettings);
        if (writer->canAdd(input)) {
            writer->add(input);
            newMicInput = input;
            logInfo("Coordinator", "✅ Microphone audio input added to writer");
        } else {
            logError("Coordinator", "❌ WARNING: Cannot add microphone audio input to writer");
        }
    }

    // Camera.
    if (effectiveCaptureCamera && configuration.mode == CaptureMode::camera) {
        logInfo("Coordinator", "Setting up camera-only mode (separate track)");
        session_.cameraWidth = static_cast<int>(configuration.videoWidth);
        session_.cameraHeight = static_cast<int>(configuration.videoHeight);
        VideoOutputSettings settings;
        settings.codec = std::string(VideoOutputSettings::codecH264);
        settings.width = session_.cameraWidth;
        settings.height = session_.cameraHeight;
        settings.compression.averageBitRate = configuration.videoBitRate;
        settings.compression.expectedSourceFrameRate = static_cast<int>(configuration.frameRate);
        settings.compression.allowFrameReordering = false;
        settings.compression.profileLevel = "H264_High_AutoLevel";
        settings.compression.maxKeyFrameInterval = static_cast<int>(2 * configuration.frameRate);
        auto input = writer->makeVideoInput(settings);
        if (writer->canAdd(input)) {
            writer->add(input);
            newCameraInput = input;
            logInfo("Coordinator", "Camera input added to writer (camera-only mode)");
        }
    } else if (effectiveCaptureCamera) {
        logInfo("Coordinator",
                "Camera overlay source configured; separate-camera timeline determines "
                "excluded-camera delivery");
        logInfo("Coordinator", "✅ No separate camera track needed for PIP mode");
    }

    // Start writing.
    logInfo("Coordinator", "Starting AssetWriter...");
    logInfo("Coordinator", "Writer status before startWriting: {}", static_cast<int>(writer->status()));
    if (!writer->startWriting()) {
        auto error = writer->errorDescription();
        logError("Coordinator", "Failed to start writing: {}", error.value_or("unknown error"));
        if (error) logError("Coordinator", "Writer error details: {}", *error);
        std::string underlying = error.value_or("");
        throw RecordingError::writerStartFailed(underlying, std::make_exception_ptr(EngineError(underlying)));
    }
    logInfo("Coordinator", "AssetWriter.startWriting() returned true");
    logInfo("Coordinator", "Writer status after startWriting: {}", static_cast<int>(writer->status()));
    if (auto error = writer->errorDescription())
        logWarning("Coordinator", "WARNING: Writer has error despite startWriting success: {}", *error);

    // Publish the writer and its inputs on the writer queue, so that no
    // sample path sees half of it.
    pipeline_->queue().sync([&] {
        pipeline_->installTracks(
            {writer, newVideoInput, newCameraInput, newMicInput, newSystemInput, newMixedInput});
        pipeline_->setMixer(newMixer);
    });
}

}  // namespace doziv
