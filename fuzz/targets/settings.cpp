// The settings file, as the settings store reads it on first use.
#include "FuzzTarget.h"
#include "Utilities/FileSystem.h"
#include "Utilities/Json.h"
#include "Utilities/Log.h"
#include "Utilities/UserDefaults.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace doziv;
    static const auto folder = [] {
        setMinimumLogLevel(LogLevel::error);
        auto path = fs::privateTemporaryDirectory() / ("fuzz-settings-" + makeUuidString());
        fs::createDirectories(path);
        return path;
    }();
    const auto file = folder / "settings.json";
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        std::filesystem::remove(entry.path(), ignored);  // a damaged file is moved aside; start afresh
    fs::writeFileAtomically(file, std::string(doziv::fuzz::text(data, size)));
    auto defaults = UserDefaults::atPath(file);
    (void)defaults->isEnabledUnlessFalse("autoStopOnCriticalDisk");
    (void)defaults->integer("captureFrameRate");
    (void)defaults->number("microphoneVolume");
    (void)defaults->string("recordingsFolder");
    // A change after a damaged read must still save.
    defaults->set("fuzzed", true);
    return 0;
}
