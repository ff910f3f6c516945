// libFuzzer target: ParseReplayScript on any text. A good script has steps of at least one
// pass, buttons 0..7 and the right total; a bad one names a line and has no steps.
#include <cstdint>
#include <cstdlib>
#include <string>
#include "save/replay_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ParsedScript script = ParseReplayScript(std::string(reinterpret_cast<const char*>(data), size));
    if (script.errorLine != 0) {
        if (script.errorLine < 0 || script.error.empty() || !script.steps.empty() || script.totalFrames != 0) std::abort();
        return 0;
    }
    long long total = 0;
    for (const ScriptStep& step : script.steps) {
        if (step.count < 1 || step.buttons < 0 || step.buttons > 7) std::abort();
        total += step.count;
    }
    if (total != script.totalFrames) std::abort();
    return 0;
}
