// The bound play keys and their merge into the pass's input snapshot.
#include "platform/hosts/play_keys.h"
#include "platform/hosts/key_codes.h"
#include "platform/kit/kit.h"
#include "platform/kit/sound_mute.h"

namespace {
constexpr int kMuteKeyCode = 0x32;  // M

int bound[kPadKeys] = {};  // configuration codes, 0 unbound
int speedPercent = 100;    // the player's pointer speed

// A move at the player's speed: never to nothing, so the slowest still moves.
int AtSpeed(int step) {
    if (step == 0 || speedPercent == 100) return step;
    const int scaled = step * speedPercent / 100;
    return scaled != 0 ? scaled : (step > 0 ? 1 : -1);
}
KeyPad pad;
}  // namespace

// Called by RunGame once the key configuration is loaded. A short list binds what it has, a long
// one its first seven; a code that names no key binds nothing.
void kit::SetPlayKeys(const int* codes, int count) {
    for (int i = 0; i < kPadKeys; ++i) {
        const int code = codes != nullptr && i < count ? codes[i] : 0;
        bound[i] = ScancodeOfKeyCode(code) != SDL_SCANCODE_UNKNOWN ? code : 0;
    }
    pad = KeyPad{};
}

int BoundKeyCode(int position) { return position >= 0 && position < kPadKeys ? bound[position] : 0; }

void BoundKeysDown(const Uint8* keyboard, bool down[kPadKeys]) {
    for (int i = 0; i < kPadKeys; ++i) down[i] = bound[i] != 0 && keyboard[ScancodeOfKeyCode(bound[i])] != 0;
}

bool MergePlayKeys(InputSnapshot& input, const InputSnapshot& previous, const bool down[kPadKeys]) {
    return MergePadStep(input, previous, StepKeyPad(pad, down));
}

bool MergePadStep(InputSnapshot& input, const InputSnapshot& previous, const PadStep& step) {
    input.buttons |= step.buttons;
    if (!step.moved) return false;
    // Keys never take the pointer off the picture, where a warp could not follow it.
    input.x = previous.x + AtSpeed(step.dx);
    input.y = previous.y + AtSpeed(step.dy);
    HoldPointer(input.x, input.y, false);
    return true;
}

void SetPointerSpeed(int percent) { speedPercent = percent > 0 ? percent : 100; }

void NoteKeyPress(SDL_Scancode key) {
    if (key != ScancodeOfKeyCode(kMuteKeyCode)) return;
    for (const int code : bound)
        if (code == kMuteKeyCode) return;
    ToggleSoundMute();
}
