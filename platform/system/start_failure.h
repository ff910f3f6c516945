// Telling the player why the game could not start, where standard error is not seen.
#pragma once

// Called by main after RunGame failed to start, with PlatformError's reason.
void ShowStartFailure(const char* reason);
