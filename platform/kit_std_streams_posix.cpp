// On POSIX systems standard output is already plain bytes.
#include "platform/kit_std_streams.h"

void SetStdoutBinary() {}
