// The gamepads plugged in, through SDL's game controller layer, for the window host.
//
// Pads are opened as they are plugged in and closed as they are pulled out; each pass reads the
// ones attached, so a pad pulled out holds nothing from the next pass on.
#pragma once
#include <SDL.h>
#include "platform/hosts/key_pad.h"

// The file of extra mappings read at the start, in the save folder beside the best score. SDL's
// own mappings and SDL_GAMECONTROLLERCONFIG come first.
inline constexpr const char* kPadMappingFile = "Data/gamecontrollerdb.txt";

// Called by the window host's start, after SDL's video: starts the game controller layer, reads
// the mapping file when there is one and opens the pads already plugged in.
void StartGamePads();
// Called by the window host's stop, before SDL shuts down.
void StopGamePads();
// Called for every window event: a pad plugged in is opened, one pulled out closed.
void NoteGamePadEvent(const SDL_Event& event);
// Called once per pass after the events were pumped: every attached pad's pointer move and
// buttons together (moves added up to the top speed, buttons joined).
PadStep ReadGamePads();
