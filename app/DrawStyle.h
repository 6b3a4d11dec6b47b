#pragma once

#include "engine/render/SceneDrawer.h"

namespace app {

// The game's look for what the scene itself does not colour: the background of a scene without a
// camera, and the test ad network's overlay.
engine::SceneDrawer::Style DrawStyle();

} // namespace app
