// The program's entry point: runs the game from the game folder (the working directory).
#include "app/run_game.h"
#include "platform/kit.h"
#include "platform/kit_start_failure.h"

int main() {
    const int status = RunGame();
    if (status != 0) ShowStartFailure(PlatformError());
    return status;
}
