// Standard output as plain bytes on every system, for traces that must match byte for byte.
#pragma once

// Stops the system from turning "\n" into "\r\n" on standard output (Windows does by default).
void SetStdoutBinary();
