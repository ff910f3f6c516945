// On Linux the game is started from a terminal or a launcher that keeps standard error, where
// RunGame has already written the reason.
#include "platform/system/start_failure.h"

void ShowStartFailure([[maybe_unused]] const char* reason) {}
