// On Windows the game is a GUI program whose standard error nobody sees: the reason goes in a box.
#include "platform/system/start_failure.h"
#include <SDL.h>
#include <string>

void ShowStartFailure(const char* reason) {
    const std::string text = std::string("StoneStomp cannot start:\n") + (reason != nullptr ? reason : "");
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "StoneStomp", text.c_str(), nullptr);
}
