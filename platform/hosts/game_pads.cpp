// The open gamepads and their reading once per pass.
#include "platform/hosts/game_pads.h"
#include <cstdio>
#include <vector>
#include "platform/hosts/pad_stick.h"

namespace {
// Keeps a list of open controllers, each with its instance id and the direction-pad state carried
// between passes. Starting fills the list, device events then add and remove entries, and each
// reading folds the attached pads into one step. The list has no lock, so calls must not overlap.
struct OpenPad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    KeyPad dpad;
};

std::vector<OpenPad> pads;
bool started = false;

void OpenPadAt(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // SDL also announces pads that were present at the start, so the same pad can arrive twice; a
    // second entry would count its input twice.
    for (const OpenPad& pad : pads)
        if (pad.id == id) return;
    if (SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex)) pads.push_back({controller, id, {}});
}

void ClosePad(SDL_JoystickID id) {
    for (auto it = pads.begin(); it != pads.end(); ++it) {
        if (it->id != id) continue;
        SDL_GameControllerClose(it->controller);
        pads.erase(it);
        return;
    }
}

PadReading Read(SDL_GameController* c) {
    const auto button = [c](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) != 0; };
    PadReading r;
    // Raw SDL values: sticks run from -32768 to 32767, triggers from 0 to 32767. No dead zone is
    // applied here.
    r.stickX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    r.stickY = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    r.leftTrigger = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    r.rightTrigger = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    r.up = button(SDL_CONTROLLER_BUTTON_DPAD_UP);
    r.right = button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    r.down = button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    r.left = button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    r.a = button(SDL_CONTROLLER_BUTTON_A);
    r.b = button(SDL_CONTROLLER_BUTTON_B);
    r.x = button(SDL_CONTROLLER_BUTTON_X);
    r.leftShoulder = button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    r.rightShoulder = button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    return r;
}
}  // namespace

void StartGamePads() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;  // no pads, the game still plays
    started = true;
    // Opened only to see whether it exists, so a missing file gives no warning. Mappings load
    // before the pads are opened, because SDL_IsGameController accepts only pads with a known
    // mapping.
    if (std::FILE* file = std::fopen(kPadMappingFile, "rb")) {
        std::fclose(file);
        if (SDL_GameControllerAddMappingsFromFile(kPadMappingFile) < 0) {
            std::fprintf(stderr, "stonestomp: the pad mappings in %s could not be read: %s\n", kPadMappingFile,
                         SDL_GetError());
        }
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenPadAt(i);
}

void StopGamePads() {
    // Controllers are closed while their subsystem still runs. A second call finds an empty list
    // and does nothing.
    for (const OpenPad& pad : pads) SDL_GameControllerClose(pad.controller);
    pads.clear();
    if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started = false;
}

void NoteGamePadEvent(const SDL_Event& event) {
    if (!started) return;
    // SDL puts a device index in which for an added pad, but an instance id for a removed one.
    if (event.type == SDL_CONTROLLERDEVICEADDED) OpenPadAt(event.cdevice.which);
    if (event.type == SDL_CONTROLLERDEVICEREMOVED) ClosePad(event.cdevice.which);
}

PadStep ReadGamePads() {
    PadStep all;
    // By reference, so StepPadReading gets the stored dpad and not a copy's.
    for (OpenPad& pad : pads) {
        // A pad pulled out but not yet closed reads as nothing held.
        if (!SDL_GameControllerGetAttached(pad.controller)) continue;
        AddPadStep(all, StepPadReading(pad.dpad, Read(pad.controller)));
    }
    return all;
}
