#pragma once

#include <string>
#include <vector>

#include "platform/Application.h"
#include "shell/GameInfo.h"

namespace platform {
class Stage;
}

// The road from the process entry to the loading screen: the window's
// attributes, the application's loop, and the document the stage starts
// with.
class ApplicationMain : public GameInfo {
public:
    // Runs the game with the command line; returns the exit code.
    static int main(int argc, char** argv);
    // Another copy of the game holds the store: the player is told it is
    // running already (a message box, as a double click on the launcher
    // deserves no error), and this copy must end with exit code 0 without
    // writing anything.
    static bool alreadyRunning();
    // The one window: 970 × 600, resizable, in the background colour, with
    // the command line's name=value arguments as launch parameters.
    static platform::ApplicationConfig makeConfig(const std::vector<std::string>& arguments);
    static int create(const platform::ApplicationConfig& config);
    // The application's window is open: the loading screen goes on the stage.
    static void start(platform::Stage& stage);
};
