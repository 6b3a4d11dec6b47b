#pragma once

namespace app {

struct ScreenSet;

// The rate prompt over everything: a card with a bobbing star, the question and two controls.
// Paths:
//   RateAppInterface/Card/{Star,Title,Text,Rate,Later}
void BuildRateScreen(ScreenSet& set);
// The rate control rates through the rate prompt manager; the other only hides the prompt.
void LinkRateScreen(ScreenSet& set);

} // namespace app
