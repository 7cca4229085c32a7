#pragma once

namespace platform::detail {

// Whether someone manages the windows of this display. On X11 a window
// manager carries out a program's wishes for full screen, size and
// position; without one (a bare X server, a kiosk, a virtual frame buffer)
// those wishes go unheard while SDL believes they were granted, so the
// application moves and sizes its window itself. Other video drivers always
// count as managed.
class WindowManager {
public:
    static bool present();
};

} // namespace platform::detail
