#pragma once

namespace app {

struct ScreenSet;

// The pack preview: a card over a veil, with the pack's icon, lock caption, coloured header and
// description, a stack of the actions the pack's state allows, and the purchase dialogue over the
// lower half. Paths:
//   PreviewInterface/Card/{Icon,LockedCaption,Title,Desc}
//   PreviewInterface/Card/Actions/{BuyCaption,Buy,Ads,AdsCaption,Start,Continue,Restart,Close}
//   PreviewInterface/Card/Actions/Buy/BuyPrice
//   PreviewInterface/Card/BuyDialogueGroup/{BuyDialogue,Confirm,Cancel}
void BuildPreviewScreen(ScreenSet& set);
// The shared coin counter and the controls.
void LinkPreviewScreen(ScreenSet& set);

} // namespace app
