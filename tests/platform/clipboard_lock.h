#pragma once

// The system clipboard is one per display, and the window tests run side by
// side on one display. A test that puts text there and reads it back holds
// this lock meanwhile, so no other test's copy lands in between.

#include "support/TestLock.h"

class ClipboardLock : public testsupport::TestLock {
public:
    ClipboardLock() : TestLock("clipboard") {}
};
