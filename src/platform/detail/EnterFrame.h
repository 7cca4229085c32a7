#pragma once

namespace platform::detail {

// Dispatches "enterFrame" to every display object listening for it.
void broadcastEnterFrame();

} // namespace platform::detail
