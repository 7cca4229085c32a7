#pragma once

#include "platform/DisplayObject.h"

namespace platform {

// A display object that can be the target of mouse and keyboard events.
class InteractiveObject : public DisplayObject {
public:
    // When false, the pointer passes through this object (its parent may still be hit).
    bool mouseEnabled() const { return mouseEnabled_; }
    void setMouseEnabled(bool value) { mouseEnabled_ = value; }
    bool doubleClickEnabled() const { return doubleClickEnabled_; }
    void setDoubleClickEnabled(bool value) { doubleClickEnabled_ = value; }

private:
    bool mouseEnabled_ = true;
    bool doubleClickEnabled_ = false;
};

} // namespace platform
