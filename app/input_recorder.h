// Keeps the player's input as a replay script, when the player asks for it (STONESTOMP_RECORD).
#pragma once
#include <cstdio>
#include <string>

struct InputState;

struct InputRecorder {
    std::FILE* file = nullptr;
    std::string path;
    int x = 0, y = 0, buttons = 0;
    bool escape = false;
    long count = 0;   // passes of the state above not yet written
    int passX = 0, passY = 0;
};

// Opens the script file; false (and no recording, said on standard error) when it cannot be
// created as a regular file. A later write that fails is said too, and ends the recording.
bool OpenInputRecorder(InputRecorder& recorder, const char* path);
// Right after FrameStep, before the scene runs: the pointer of the pass's input snapshot, as
// the game reads it before any confinement moves it.
void RecordPassStart(InputRecorder& recorder);
// At the end of a pass: its buttons and whether Escape was down.
void RecordPassEnd(InputRecorder& recorder, const InputState& input, bool escape);
// Writes what is pending and closes the file.
void CloseInputRecorder(InputRecorder& recorder);
