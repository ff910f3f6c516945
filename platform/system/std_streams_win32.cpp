// On Windows standard output starts in text mode, which writes "\r\n" for "\n".
#include "platform/system/std_streams.h"
#include <cstdio>
#include <fcntl.h>
#include <io.h>

void SetStdoutBinary() {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}
