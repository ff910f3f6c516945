// A sleep that wakes close to its time without spinning, for the window's frame pacing.
#pragma once

// Blocks for about this many nanoseconds (nothing for 0 or less), waking within a fraction of a
// millisecond of it where the system's timers allow.
void PreciseSleep(long long nanos);
