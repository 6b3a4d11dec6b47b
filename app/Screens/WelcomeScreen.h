#pragma once

namespace app {

struct ScreenSet;

// The title screen: the game's name and tagline, a play panel (play, settings, exit) and an exit
// panel that asks before quitting.
void BuildWelcomeScreen(ScreenSet& set);
void LinkWelcomeScreen(ScreenSet& set);

} // namespace app
