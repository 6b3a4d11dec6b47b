#pragma once

#include <string>

namespace engine {
class Engine;
}

namespace app {

// Gives the run its platform's way of offering a picture to the player: on the desktop (and
// headless) the pictures folder, with the data folder as the last resort; in the page, the
// browser's share sheet or a download.
void InstallPictureOffer(engine::Engine& engine, const std::string& dataDir);

} // namespace app
