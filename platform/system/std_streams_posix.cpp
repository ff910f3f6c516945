// On POSIX systems standard output is already plain bytes.
#include "platform/system/std_streams.h"

void SetStdoutBinary() {}
