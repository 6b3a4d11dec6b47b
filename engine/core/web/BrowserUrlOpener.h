#pragma once

#include <string>

namespace engine {

// Opens addresses for the page: a new tab, which keeps the game's own tab (and its progress) where
// it is. The new tab gets no handle back to the game's page.
class BrowserUrlOpener
{
public:
    // Installs Open as the opener of Application::OpenUrl.
    static void Install();
    // False when the browser blocked the new tab (a pop-up blocker) or the address is not http(s).
    static bool Open(const std::string& url);
};

} // namespace engine
