// The precise sleep on Windows: a high-resolution waitable timer (Windows 10 1803 and later),
// else Sleep with the system timer at 1 ms.
#include "platform/system/precise_sleep.h"
#include <windows.h>
#include <mmsystem.h>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {
HANDLE MakeTimer() {
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    // Older systems (and Wine) refuse the flag: Sleep then serves, with a 1 ms system timer.
    if (timer == nullptr) timeBeginPeriod(1);
    return timer;
}
}  // namespace

void PreciseSleep(long long nanos) {
    if (nanos <= 0) return;
    static const HANDLE timer = MakeTimer();
    if (timer != nullptr) {
        LARGE_INTEGER due;
        due.QuadPart = -(nanos / 100);  // negative: relative, in 100 ns units
        if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) && WaitForSingleObject(timer, INFINITE) == WAIT_OBJECT_0) {
            return;
        }
    }
    kit::Sleep(static_cast<DWORD>((nanos + 500000) / 1000000));
}
