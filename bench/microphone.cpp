// The microphone's per-buffer cost: the manager's delivery path (queue hop, mono→stereo, rate change,
// gain, level) on synthetic 4096-frame buffers, its pieces on their own, and AAC encoding per packet.
#include "Audio/AudioCaptureManager.h"
#include "Audio/AudioEncoder.h"
#include "Audio/AudioResampler.h"
#include "Utilities/UserDefaults.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cmath>
#include <condition_variable>
#include <mutex>

using namespace doziv;

namespace {

constexpr size_t kFrames = 4096;  // the tap size the engine asks for

AudioBuffer sine(double rate, int channels, size_t frames) {
    AudioBuffer b;
    b.format = {rate, channels};
    b.samples.resize(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            b.samples[i * size_t(channels) + size_t(c)] =
                0.5f * float(std::sin(2 * M_PI * 440 * double(i) / rate));
    b.pts = MediaTime(0, 1'000'000'000);
    return b;
}

// An engine whose tap the benchmark drives directly.
class BenchEngine : public MicrophoneEngine {
public:
    explicit BenchEngine(AudioFormat f) : format(f) {}
    AudioFormat format;
    std::function<void(AudioBuffer)> tap;
    AudioFormat inputFormat() override { return format; }
    bool hasInputs() override { return true; }
    void installTap(std::function<void(AudioBuffer)> t) override { tap = std::move(t); }
    void removeTap() override { tap = nullptr; }
    void start() override {}
    void stop() override {}
    void pause() override {}
    bool isRunning() override { return true; }
    void setVoiceProcessingEnabled(bool) override {}
    bool isVoiceProcessingEnabled() override { return false; }
    bool setInputDevice(AudioDeviceID) override { return true; }
    std::optional<AudioDeviceID> inputDevice() override { return std::nullopt; }
    void setConfigurationChangeHandler(std::function<void()>) override {}
};

struct NoDevices : AudioInputDeviceEvents {
    uint64_t observe(std::function<void(Change)>) override { return 1; }
    void stopObserving(uint64_t) override {}
};

// Buffers in, delivered buffers counted: the whole engine path of one manager, 48 kHz stereo out.
void BM_DeliveryPath(benchmark::State& state) {
    const double rate = double(state.range(0));
    const int channels = int(state.range(1));
    UserDefaults::overrideStandard(UserDefaults::inMemory());
    auto engine = std::make_shared<BenchEngine>(AudioFormat{rate, channels});
    MicrophoneBackendFactory f;
    f.makeEngine = [engine] { return engine; };
    auto manager = AudioCaptureManager::create(
        48000, 2, false, f, AudioInterruptionHandler::create(std::make_shared<NoDevices>(), nullptr));
    std::mutex m;
    std::condition_variable cv;
    int64_t delivered = 0;
    manager->setOnAudioBuffer([&](const AudioBuffer&) {
        std::lock_guard g(m);
        ++delivered;
        cv.notify_all();
    });
    manager->setOnAudioLevel([](float, float) {});
    manager->start();
    manager->setInputGain(0.8f);
    const auto input = sine(rate, channels, kFrames);
    int64_t sent = 0;
    for (auto _ : state) {
        engine->tap(input);
        ++sent;
        std::unique_lock l(m);
        cv.wait(l, [&] { return delivered == sent; });
    }
    manager->stop();
    UserDefaults::overrideStandard(nullptr);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(fmt::format("{} Hz {}ch → 48000 Hz 2ch, gain 0.8", rate, channels));
}
BENCHMARK(BM_DeliveryPath)
    ->Args({48000, 1})
    ->Args({48000, 2})
    ->Args({44100, 1})
    ->Args({44100, 2})
    ->UseRealTime();

void BM_UpmixMonoToStereo(benchmark::State& state) {
    const auto mono = sine(48000, 1, kFrames);
    for (auto _ : state) benchmark::DoNotOptimize(AudioCaptureManager::upmixMonoToStereo(mono));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UpmixMonoToStereo);

void BM_GainAndLevel(benchmark::State& state) {
    auto buffer = sine(48000, 2, kFrames);
    for (auto _ : state) benchmark::DoNotOptimize(AudioCaptureManager::applyGainAndMeasure(buffer, 1.0001f));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GainAndLevel);

void BM_Resample44100To48000(benchmark::State& state) {
    const auto input = sine(44100, 2, kFrames);
    AudioResampler resampler(44100, 48000, 2);
    std::vector<float> out;
    for (auto _ : state) {
        out.clear();
        benchmark::DoNotOptimize(resampler.convert(input.samples.data(), kFrames, out));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Resample44100To48000);

struct CountingDelegate : AudioEncoderDelegate {
    std::atomic<int64_t> packets{0};
    void audioEncoderDidEncode(AudioEncoder&, const EncodedAudioPacket&) override { ++packets; }
    void audioEncoderDidEncounterError(AudioEncoder&, const AudioEncoderError&) override {}
};

// AAC per 1024-frame packet: each iteration encodes 16 packets' worth and waits for them.
void BM_AACEncoderPerPacket(benchmark::State& state) {
    const int channels = int(state.range(0));
    auto encoder = AudioEncoder::create(48000, uint32_t(channels), 128000);
    auto delegate = std::make_shared<CountingDelegate>();
    encoder->setDelegate(delegate);
    encoder->configure({48000, channels});
    const auto input = sine(48000, channels, 1024 * 16);
    int64_t pts = 0;
    for (auto _ : state) {
        auto b = input;
        encoder->encode(std::move(b), MediaTime(pts, 48000));
        pts += 1024 * 16;
        encoder->flush();
    }
    encoder->teardown();
    state.SetItemsProcessed(state.iterations() * 16);
    state.counters["packets_out"] = double(delegate->packets.load());
}
BENCHMARK(BM_AACEncoderPerPacket)->Arg(1)->Arg(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
