// The pointer held in the window: read, clamped, written back.
#include "records/confine_cursor.h"
#include <algorithm>
#include "platform/kit/kit.h"

void ConfineCursor(int& x, int& y) {
    GetMousePosition(&x, &y);
    x = std::clamp(x, 0, 640);
    y = std::clamp(y, 0, 480);
    SetMousePosition(x, y);
}
