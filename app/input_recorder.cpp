// Keeps the player's input as a replay script: one line per run of equal passes.
#include "app/input_recorder.h"
#include "app/input_state.h"
#include "platform/kit.h"

namespace {
// A line at least this often, so a crash loses at most about a second of play.
constexpr long kMaxRun = 60;

void WritePending(InputRecorder& r) {
    if (r.count == 0) return;
    std::fprintf(r.file, "%ld %d %d %d%s\n", r.count, r.x, r.y, r.buttons, r.escape ? " esc" : "");
    std::fflush(r.file);
    r.count = 0;
}
}  // namespace

bool OpenInputRecorder(InputRecorder& recorder, const char* path) {
    recorder = InputRecorder{};
    recorder.file = std::fopen(path, "wb");  // binary: \n line ends on every system
    if (recorder.file == nullptr) return false;
    std::fputs("# StoneStomp input: <passes> <mouse x> <mouse y> <buttons: 1 left, 2 right, 4 middle> [esc]\n",
               recorder.file);
    std::fflush(recorder.file);
    return true;
}

void RecordPassStart(InputRecorder& recorder) {
    if (recorder.file == nullptr) return;
    GetMousePosition(&recorder.passX, &recorder.passY);
}

void RecordPassEnd(InputRecorder& recorder, const InputState& input, bool escape) {
    if (recorder.file == nullptr) return;
    const int buttons = input.mouseLeft | input.mouseRight | input.mouseMiddle;
    const bool same = recorder.count > 0 && recorder.x == recorder.passX && recorder.y == recorder.passY &&
                      recorder.buttons == buttons && recorder.escape == escape;
    if (!same || recorder.count >= kMaxRun) WritePending(recorder);
    recorder.x = recorder.passX;
    recorder.y = recorder.passY;
    recorder.buttons = buttons;
    recorder.escape = escape;
    ++recorder.count;
}

void CloseInputRecorder(InputRecorder& recorder) {
    if (recorder.file == nullptr) return;
    WritePending(recorder);
    std::fclose(recorder.file);
    recorder.file = nullptr;
}
