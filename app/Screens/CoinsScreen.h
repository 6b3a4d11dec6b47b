#pragma once

namespace app {

struct ScreenSet;

// The coin counter in the top bar, drawn over the pack list and the preview and shown with
// whichever of them is shown. Paths:
//   CoinsInterface/{Coin,SignComponent,ValueComponent}
void BuildCoinsScreen(ScreenSet& set);
// Links the counter back to the preview, whose purchase its animation completes.
void LinkCoinsScreen(ScreenSet& set);

} // namespace app
