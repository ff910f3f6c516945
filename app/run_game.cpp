// Start-up, the frame loop with its scene switches, and shutdown.
#include "app/run_game.h"

void ApplyStartupSettings() {}
void RunGame() { RunGame(RunHooks{}); }
void RunGame([[maybe_unused]] const RunHooks& hooks) {}
