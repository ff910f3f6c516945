// Keyboard play for the hosts that show the game: the bound keys merged into the pass's input.
//
// The window and the page read their keys each in their own way, then both merge them here, so
// the pass's one snapshot (and with it a recording) holds the keys' pointer and buttons.
#pragma once
#include <SDL.h>
#include "platform/hosts/host.h"
#include "platform/hosts/key_pad.h"

// The configuration code bound at a position (0 Up, 1 Right, 2 Down, 3 Left, 4 rear arm, 5 front
// arm, 6 dash), 0 when nothing is bound there.
int BoundKeyCode(int position);
// Which bound keys SDL's keyboard state holds down (the window).
void BoundKeysDown(const Uint8* keyboard, bool down[kPadKeys]);
// The buttons held by keys join the mouse's; while a direction key is down the pointer moves from
// the previous pass's position by the pad's step, kept on the picture. True when the keys moved
// the pointer: the host then puts its own pointer there, so mouse and keys never pull apart.
bool MergePlayKeys(InputSnapshot& input, const InputSnapshot& previous, const bool down[kPadKeys]);
// The same for a step of any pad (keys or gamepads): its buttons join, its move starts from
// `from`'s position. True when it moved the pointer.
bool MergePadStep(InputSnapshot& input, const InputSnapshot& from, const PadStep& step);
// The keys' and pads' pointer moves at this percent of their speed (the settings screen's).
void SetPointerSpeed(int percent);
// A key pressed (not a repeat): M mutes or unmutes the sound, unless M is bound for play.
void NoteKeyPress(SDL_Scancode key);
