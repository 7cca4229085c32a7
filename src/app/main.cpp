#include <exception>

#include "platform/Application.h"
#include "app/ApplicationMain.h"

int main(int argc, char** argv) {
    // The last resort: an error nothing else caught ends the program with
    // the "Error" box and exit code -1.
    try {
        return ApplicationMain::main(argc, argv);
    } catch (const std::exception& e) {
        platform::Application::fail(e.what());
    } catch (...) {
        platform::Application::fail("null");
    }
}
