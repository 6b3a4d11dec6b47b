#pragma once

namespace app {

struct ScreenSet;

// The pack list: a top bar (back, the coin counter's place, settings), the heading, and the rows
// in a scrolled area with its scroll bar. Paths:
//   SelectorInterface/Back, SelectorInterface/Settings           controls of the top bar
//   SelectorInterface/Profile, SelectorInterface/Party              beside the heading: the profile,
//                                                                  pass-and-play
//   SelectorInterface/List/Content/Pack_<ID>                       one row per pack (built at show)
//   SelectorInterface/Scroll                                       the scroll bar
//   SelectorInterface/ItemPrefab/{TextTitle,TextDescription,IconPackage,GroupLocked,IconTick}
//   SelectorInterface/ItemPrefab/GroupLocked/Marks/{IconCoin,IconAds}
void BuildSelectorScreen(ScreenSet& set);
// The counter shared with the preview, the navigation of the top bar's controls.
void LinkSelectorScreen(ScreenSet& set);

} // namespace app
