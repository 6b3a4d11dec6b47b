#pragma once

#include <functional>
#include <string>

namespace engine {

// What the game asks of the application around it: quitting, and opening an address in the
// system's browser or store application.
class Application
{
public:
    // Asks the frame loop of the current run to stop; the quit hooks run before it ends.
    static void Quit();
    // Opens the address with the installed opener. Without one (headless runs, tests) the request
    // is only logged. Only http and https addresses are passed on.
    static void OpenUrl(const std::string& url);
    static void SetUrlOpener(std::function<void(const std::string&)> opener);
};

} // namespace engine
