// Keeps the player's input as a replay script: one line per run of equal passes.
#include "app/input_recorder.h"
#include <cerrno>
#include <cstring>
#include "records/input_state.h"
#include "platform/system/file_open.h"
#include "platform/kit/kit.h"

namespace {
// A line at least this often, so a crash loses at most about a second of play.
constexpr long kMaxRun = 60;

// A recording that cannot be written is said once and given up; the game goes on.
void GiveUp(InputRecorder& r) {
    std::fprintf(stderr, "stonestomp: cannot write the recording %s: %s; recording stopped\n", r.path.c_str(),
                 std::strerror(errno));
    std::fclose(r.file);
    r.file = nullptr;
}

void WritePending(InputRecorder& r) {
    if (r.count == 0) return;
    errno = 0;
    const bool ok = std::fprintf(r.file, "%ld %d %d %d%s\n", r.count, r.x, r.y, r.buttons, r.escape ? " esc" : "") > 0 &&
                    std::fflush(r.file) == 0;
    r.count = 0;
    if (!ok) GiveUp(r);
}
}  // namespace

bool OpenInputRecorder(InputRecorder& recorder, const char* path) {
    recorder = InputRecorder{};
    recorder.path = path;
    // A regular file only: a FIFO would hold the game until someone reads it.
    errno = 0;
    recorder.file = OpenOutputFile(path);
    if (recorder.file == nullptr) {
        std::fprintf(stderr, "stonestomp: cannot record to %s: %s\n", path,
                     errno != 0 ? std::strerror(errno) : "not a regular file");
        return false;
    }
    errno = 0;
    const bool ok =
        std::fputs("# StoneStomp input: <passes> <mouse x> <mouse y> <buttons: 1 left, 2 right, 4 middle> [esc]\n",
                   recorder.file) >= 0 &&
        std::fflush(recorder.file) == 0;
    if (!ok) GiveUp(recorder);
    return ok;
}

void RecordPassStart(InputRecorder& recorder) {
    if (recorder.file == nullptr) return;
    kit::GetMousePosition(&recorder.passX, &recorder.passY);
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
    if (recorder.file == nullptr) return;
    errno = 0;
    if (std::fclose(recorder.file) != 0)
        std::fprintf(stderr, "stonestomp: cannot write the recording %s: %s\n", recorder.path.c_str(), std::strerror(errno));
    recorder.file = nullptr;
}
