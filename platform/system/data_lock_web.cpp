// The data folder's lock in the page: the browser's Web Locks across the tabs of one profile, asked
// for and followed by the page's pre.js (Module.stonestompLock), waited for here with yielding sleeps.
#include <emscripten.h>
#include "platform/system/data_lock.h"
#include "platform/system/file_open.h"

namespace {
constexpr int kPollMillis = 5;
constexpr int kFree = 0, kHeld = 2;  // pre.js's states; 1 waiting and 3 saving are neither

// 0 where nothing keeps Data/ but plain files (the replay tool under node): no lock to take.
EM_JS(int, web_lock_kept, (), { return Module.stonestompLock ? 1 : 0; });
EM_JS(int, web_lock_state, (), { return Module.stonestompLock.state; });
EM_JS(int, web_lock_request, (), { return Module.stonestompLock.request(); });
EM_JS(void, web_lock_cancel, (), { Module.stonestompLock.cancel(); });
EM_JS(void, web_lock_unlock, (), { if (Module.stonestompLock) Module.stonestompLock.unlock(); });
}  // namespace

DataLock LockDataFolder(int waitMillis) {
    if (!FileAccess()) return DataLock::NoFolder;
    if (web_lock_kept() == 0) return DataLock::Held;
    int waited = 0;
    // The previous save of this tab may still be on its way to storage.
    for (; web_lock_state() != kFree; waited += kPollMillis) {
        if (waited >= waitMillis) return DataLock::Busy;
        emscripten_sleep(kPollMillis);
    }
    if (web_lock_request() == 0) return DataLock::NoFolder;  // storage never answered: nothing is kept
    for (;; waited += kPollMillis) {
        const int state = web_lock_state();
        if (state == kHeld) return DataLock::Held;
        if (state == kFree) return DataLock::Unusable;  // refused, or storage could not be read back
        if (waited >= waitMillis) {
            web_lock_cancel();
            return DataLock::Busy;
        }
        emscripten_sleep(kPollMillis);
    }
}

void UnlockDataFolder() { web_lock_unlock(); }
