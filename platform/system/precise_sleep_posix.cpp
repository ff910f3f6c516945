// The precise sleep on POSIX systems: nanosleep, which keeps to a few tens of microseconds.
#include "platform/system/precise_sleep.h"
#include <cerrno>
#include <ctime>

void PreciseSleep(long long nanos) {
    if (nanos <= 0) return;
    timespec wait{static_cast<time_t>(nanos / 1000000000LL), static_cast<long>(nanos % 1000000000LL)};
    timespec left{};
    // A signal cuts the sleep short; the rest is slept.
    while (nanosleep(&wait, &left) != 0 && errno == EINTR) wait = left;
}
