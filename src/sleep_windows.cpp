#include "sleep_platform.hpp"

#include <windows.h>

// The game pauses right after presenting a picture that must stay up during
// the pause (the crash). GDI may still hold that last copy to the window in its
// batch, and Wine puts a window's drawing on the screen only when its thread
// looks at its message queue: so flush the batch and look (leaving every
// message where it is for SDL) before sleeping. A message wait would not do:
// any input ends it early.
void sleep_on_platform(int seconds) {
    GdiFlush();
    MSG untouched;
    PeekMessageW(&untouched, nullptr, 0, 0, PM_NOREMOVE);
    Sleep(static_cast<DWORD>(seconds) * 1000U);
}
