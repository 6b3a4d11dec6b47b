#include "app/AutomationDriver.h"

namespace app {

// The page draws on the browser's canvas, which the browser itself captures (the test takes the
// page's screenshot); there is no offscreen renderer to write a file from.
bool SaveScreenshot(GameSession&, const std::string& file, std::string& error, const std::function<void()>&)
{
    error = "cannot write '" + file + "': in the page, screenshots are taken by the browser";
    return false;
}

} // namespace app
