// The pointer held in the window: read, clamped by the kit, read back.
#include "records/confine_cursor.h"
#include "platform/kit/kit.h"

void ConfineCursor(int& x, int& y) {
    kit::GetMousePosition(&x, &y);
    kit::SetMousePosition(x, y);  // the kit holds it to the screen, far edges included
    kit::GetMousePosition(&x, &y);
}
