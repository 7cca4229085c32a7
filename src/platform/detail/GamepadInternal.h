#pragma once

union SDL_Event;

namespace platform::detail {

// The application starts the controller layer with its window, hands every
// SDL_CONTROLLER* event to it and stops it when the window closes.
void openGamepads();
void handleGamepadEvent(const SDL_Event& event);
void closeGamepads();

} // namespace platform::detail
