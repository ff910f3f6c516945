// Standard output as plain bytes on every system, for traces that must match byte for byte.
#pragma once

// Called by the replay tool before it writes a trace to standard output: stops the system from
// turning "\n" into "\r\n" there (Windows does by default).
void SetStdoutBinary();
