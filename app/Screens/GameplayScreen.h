#pragma once

namespace app {

struct ScreenSet;

// The gameplay screen and its results banner: answer A in a card at the top, answer B at the
// bottom, the two statistics panels between them with the pack's icon on their boundary, back and
// skip in the top bar, and the banner over everything at the end of a pack. Fills set.gameplay and
// set.header.
void BuildGameplayScreen(ScreenSet& set);
// Binds the controls to the round flow and navigation.
void LinkGameplayScreen(ScreenSet& set);

} // namespace app
