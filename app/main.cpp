// The program's entry point: the command line chooses the folders, then the game runs.
#include "app/start_game.h"
#include "platform/kit/kit.h"
#include "platform/system/start_failure.h"

int main(int argc, char** argv) {
    const int status = StartGame(argc, argv);
    // A window that could not open is said where the player can see it (a message box on Windows).
    if (status == 1 && kit::PlatformError()[0] != '\0') ShowStartFailure(kit::PlatformError());
    return status;
}
