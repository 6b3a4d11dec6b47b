#include "app/Screens/GameplayScreen.h"

#include "app/Palette.h"
#include "app/Screens/ScreenSet.h"
#include "app/ShareAction.h"
#include "app/UiKit.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"
#include "game/Ads/Ads.h"
#include "game/Gameplay/Gameplay.h"
#include "game/Interface/GameplayInterface.h"
#include "game/Interface/HeaderPreview.h"
#include "game/Interface/MenuInterface.h"
#include "game/Interface/RoundDetails.h"
#include "game/Localization/UILocalization.h"

#include <functional>
#include <string>

namespace app {

namespace {

using engine::Color;
using engine::LayoutRect;
using engine::TextAlignment;
using engine::Vector2;
using Quillmere::Interface::GameplayInterface;
using Quillmere::Interface::HeaderPreview;

// Vertical bands of the screen, in canvas units from the top edge of the 1080 × 1920 design. On a
// taller canvas the top bar stays at the top, the statistics panels stay in the middle and the two
// answer cards grow into the extra height, each by half of it.
constexpr float Margin = 48.0f;
constexpr float DesignHeight = 1920.0f;
constexpr float DesignMiddle = DesignHeight / 2;
constexpr float TopBarTop = 56.0f;
constexpr float TopBarHeight = 112.0f;
constexpr float CardATop = 224.0f;
constexpr float CardHeight = 500.0f;
constexpr float PanelsTop = CardATop + CardHeight + 56.0f;
constexpr float PanelsHeight = 360.0f;
static_assert(PanelsTop + PanelsHeight / 2 == DesignMiddle, "the panels are centred on the design");
constexpr float CardBTop = PanelsTop + PanelsHeight + 56.0f;
// Answer B reaches down to the screen's foot; while a banner advertisement shows, the banner-safe
// layout raises the card's lower edge (and its text's) by the banner's height, so the card stays
// whole above the banner in any window. With the usual portrait banner both cards are alike.
constexpr float CardBHeight = DesignHeight - 56.0f - CardBTop;

constexpr float CardRadius = 56.0f;
constexpr float CardFrame = 8.0f;
constexpr float PanelRadius = 48.0f;
constexpr float CenterSize = 184.0f;
// The indicator tab on a card's edge, wide enough to repeat the chosen answer.
constexpr float TabWidth = 936.0f;
constexpr float TabHeight = 100.0f;
constexpr float TabCaptionWidth = 250.0f;

// The results card, from the canvas's centre.
constexpr float BannerWidth = 936.0f;
constexpr float BannerTop = 460.0f;
constexpr float BannerBottom = -520.0f;
constexpr float BannerNoteRoom = 40.0f;

// A horizontal edge of a band: held at a fraction of the canvas's height (0 its foot, 0.5 its
// middle, 1 its top) and `offset` units above that.
struct Edge
{
    float anchor;
    float offset;
};

// An edge `top` design units below the top edge, held to the part of the screen it lies in: the
// top bar and answer A's card's upper part to the top, the panels' band to the middle, answer B's
// lower part to the foot.
Edge TopEdge(float top)
{
    return {1.0f, -top};
}
Edge MiddleEdge(float top)
{
    return {0.5f, DesignMiddle - top};
}
Edge FootEdge(float top)
{
    return {0.0f, DesignHeight - top};
}

// A band across the screen between two edges.
LayoutRect& Band(engine::SceneObject& parent, const std::string& name, Edge top, Edge bottom)
{
    return ui::Stretch(parent, name, {0.0f, bottom.anchor}, {1.0f, top.anchor}, {Margin, bottom.offset},
                       {-Margin, top.offset});
}

Edge Lowered(Edge edge, float units)
{
    return {edge.anchor, edge.offset - units};
}

// Where a bar button's icon sits beside its caption.
enum class IconSide
{
    BeforeCaption,
    AfterCaption,
};

// A pill of the top bar: an icon and a key-bound caption, the icon before or after the caption.
engine::Button& BarButton(LayoutRect& rect, const std::string& icon, const std::string& key, IconSide side)
{
    const bool iconFirst = side == IconSide::BeforeCaption;
    engine::Button& button =
        ui::ButtonOn(rect, Palette::DuskLight, {}, Palette::ButtonSize, Palette::Cream, TopBarHeight / 2);
    const float iconSize = 52.0f;
    const float pad = 34.0f;
    LayoutRect& glyph =
        iconFirst
            ? ui::Box(rect.Object(), "Icon", {0.0f, 0.5f}, {pad, 0.0f}, {iconSize, iconSize}, {0.0f, 0.5f})
            : ui::Box(rect.Object(), "Icon", {1.0f, 0.5f}, {-pad, 0.0f}, {iconSize, iconSize}, {1.0f, 0.5f});
    ui::Picture(glyph, icon);
    const float textInset = pad + iconSize + 14.0f;
    LayoutRect& caption = iconFirst ? ui::Stretch(rect.Object(), "Caption", {0.0f, 0.0f}, {1.0f, 1.0f},
                                                  {textInset, 0.0f}, {-pad, 0.0f})
                                    : ui::Stretch(rect.Object(), "Caption", {0.0f, 0.0f}, {1.0f, 1.0f},
                                                  {pad, 0.0f}, {-textInset, 0.0f});
    engine::Label& label =
        ui::Text(caption, 40.0f, Palette::Cream, TextAlignment::Center, key, {}, Palette::BoldFont);
    label.SetWrapping(false);
    return button;
}

// An answer card: the button over the answer with its text and the indicator of the player's
// choice, a tab that hangs from the card's edge towards the panels.
struct AnswerCard
{
    engine::Button* button = nullptr;
    engine::Label* text = nullptr;
    engine::CanvasGroup* indicator = nullptr;
    engine::Label* choice = nullptr; // the answer again, legible in the indicator
    LayoutRect* rect = nullptr;
    LayoutRect* textRect = nullptr;
};

// Where the statistics panels lie, seen from an answer card.
enum class PanelsLie
{
    Below, // answer A's card, above the panels
    Above, // answer B's card, below them
};

AnswerCard BuildAnswerCard(engine::SceneObject& screen, const std::string& prefix, Edge top, Edge bottom,
                           Color fill, const char* letterKey, PanelsLie panels)
{
    const bool tabBelow = panels == PanelsLie::Below;
    AnswerCard card;
    LayoutRect& rect = Band(screen, prefix + "Button", top, bottom);
    card.rect = &rect;
    // A card in the answer's colour with a dark face: the colour stays as a frame.
    card.button = &ui::ButtonOn(rect, fill, {}, Palette::ButtonSize, Palette::Cream, CardRadius);
    LayoutRect& face = ui::Stretch(rect.Object(), "Face", {0.0f, 0.0f}, {1.0f, 1.0f}, {CardFrame, CardFrame},
                                   {-CardFrame, -CardFrame});
    ui::Fill(face, Palette::Dusk, CardRadius - CardFrame);

    // The answer's letter in a disc in the corner away from the panels.
    const Vector2 corner = tabBelow ? Vector2{0.0f, 1.0f} : Vector2{0.0f, 0.0f};
    const Vector2 cornerOffset = tabBelow ? Vector2{32.0f, -32.0f} : Vector2{32.0f, 32.0f};
    LayoutRect& letter = ui::Box(rect.Object(), "Letter", corner, cornerOffset, {84.0f, 84.0f}, corner);
    ui::Fill(letter, fill, 42.0f);
    LayoutRect& letterText = ui::Fill(letter.Object(), "Caption");
    ui::Text(letterText, 48.0f, Palette::Night, TextAlignment::Center, letterKey, {}, Palette::BoldFont);

    // Labels do not catch taps, so the text over the card leaves every tap to its button.
    LayoutRect& textRect = Band(screen, prefix + "Text", Lowered(top, 84.0f), Lowered(bottom, -84.0f));
    card.textRect = &textRect;
    textRect.SetOffsetMin({Margin + 84.0f, textRect.OffsetMin().y});
    textRect.SetOffsetMax({-Margin - 84.0f, textRect.OffsetMax().y});
    card.text = &ui::Text(textRect, Palette::AnswerSize, Palette::Cream, TextAlignment::Center, {}, {},
                          Palette::BoldFont);

    // The indicator: a cream tab with a tick, a caption and the chosen answer once more, centred
    // on the card's edge facing the panels: the revealed round dims both answers, and this keeps
    // the player's own one readable. It lets taps through to the card.
    const Edge edge = tabBelow ? bottom : top;
    LayoutRect& tab = ui::Box(screen, prefix + "Indicator", {0.5f, edge.anchor}, {0.0f, edge.offset},
                              {TabWidth, TabHeight}, {0.5f, 0.5f});
    card.indicator = &ui::Group(tab.Object(), 0.0f, ui::GroupInput::PassThrough);
    ui::Fill(tab, Palette::Cream, TabHeight / 2);
    LayoutRect& tick =
        ui::Box(tab.Object(), "Tick", {0.0f, 0.5f}, {18.0f, 0.0f}, {60.0f, 60.0f}, {0.0f, 0.5f});
    ui::Picture(tick, "Icons/UI/tick");
    LayoutRect& caption = ui::Stretch(tab.Object(), "Caption", {0.0f, 0.0f}, {0.0f, 1.0f}, {88.0f, 0.0f},
                                      {88.0f + TabCaptionWidth, 0.0f});
    engine::Label& label = ui::Text(caption, Palette::SmallSize, Palette::Night, TextAlignment::Left,
                                    "Gameplay.Chosen", {}, Palette::BoldFont);
    label.SetWrapping(false);
    LayoutRect& rule = ui::Box(tab.Object(), "Rule", {0.0f, 0.5f}, {100.0f + TabCaptionWidth, 0.0f},
                               {4.0f, TabHeight - 36.0f}, {0.0f, 0.5f});
    ui::Fill(rule, Palette::Mist);
    LayoutRect& choice = ui::Stretch(tab.Object(), "Choice", {0.0f, 0.0f}, {1.0f, 1.0f},
                                     {124.0f + TabCaptionWidth, 6.0f}, {-TabHeight / 2, -6.0f});
    card.choice = &ui::Text(choice, 32.0f, Palette::Night, TextAlignment::Left);
    card.choice->SetShrinkToFit(true);
    return card;
}

// One statistics panel, half of the panels' row. The left one is answer B's panel, the right one
// answer A's. The inner corners are square so that the two panels meet in one straight boundary.
struct Panel
{
    LayoutRect* meter = nullptr;
    engine::CanvasGroup* tag = nullptr;
    LayoutRect* rect = nullptr;
    LayoutRect* baseRect = nullptr;
    engine::Label* baseText = nullptr;
    LayoutRect* statRect = nullptr;
    engine::CanvasGroup* statGroup = nullptr;
    LayoutRect* statTextRect = nullptr;
    engine::Label* statText = nullptr;
};

enum class PanelSide
{
    Left,
    Right,
};

Panel BuildPanel(engine::SceneObject& screen, PanelSide panelSide, Color fill, const char* baseKey)
{
    const bool left = panelSide == PanelSide::Left;
    const std::string side = left ? "Left" : "Right";
    Panel panel;
    const Vector2 bottom{left ? Margin : 0.0f, MiddleEdge(PanelsTop + PanelsHeight).offset};
    const Vector2 top{left ? 0.0f : -Margin, MiddleEdge(PanelsTop).offset};
    LayoutRect& rect = left ? ui::Stretch(screen, side + "Rect", {0.0f, 0.5f}, {0.5f, 0.5f}, bottom, top)
                            : ui::Stretch(screen, side + "Rect", {0.5f, 0.5f}, {1.0f, 0.5f}, bottom, top);
    panel.rect = &rect;
    ui::Fill(rect, fill, PanelRadius);
    LayoutRect& square = left ? ui::Stretch(rect.Object(), "Inner", {0.5f, 0.0f}, {1.0f, 1.0f})
                              : ui::Stretch(rect.Object(), "Inner", {0.0f, 0.0f}, {0.5f, 1.0f});
    ui::Fill(square, fill);

    // The share meter: a darker bar that rises from the panel's foot to the answer's share.
    const float inset = 22.0f;
    LayoutRect& track = ui::Stretch(rect.Object(), side + "MeterTrack", {0.0f, 0.0f}, {1.0f, 1.0f},
                                    {inset, inset}, {-inset, -inset});
    LayoutRect& meter = ui::Stretch(track.Object(), side + "Meter", {0.0f, 0.0f}, {1.0f, 0.0f});
    ui::Fill(meter, Palette::Hex(0x1D1B2E, 0.24f), PanelRadius - inset);
    panel.meter = &meter;

    // The answer's letter in the panel's outer top corner, so the split reads without colour.
    const Vector2 corner = left ? Vector2{0.0f, 1.0f} : Vector2{1.0f, 1.0f};
    LayoutRect& tag =
        ui::Box(rect.Object(), side + "Tag", corner, {left ? 44.0f : -44.0f, -44.0f}, {64.0f, 64.0f}, corner);
    panel.tag = &ui::Group(tag.Object(), 0.0f, ui::GroupInput::PassThrough);
    ui::Fill(tag, Palette::Night, 32.0f);
    LayoutRect& tagText = ui::Fill(tag.Object(), "Caption");
    ui::Text(tagText, 38.0f, fill, TextAlignment::Center, baseKey, {}, Palette::BoldFont);

    // The base area holds the big letter of the resting layout, the statistic area the share and
    // the count of the revealed one. Their texts keep clear of the centre disc on the boundary.
    const float room = CenterSize / 2;
    const Vector2 textMin = left ? Vector2{0.0f, 0.0f} : Vector2{room, 0.0f};
    const Vector2 textMax = left ? Vector2{-room, 0.0f} : Vector2{0.0f, 0.0f};

    LayoutRect& base = ui::Fill(rect.Object(), side + "BaseRect");
    panel.baseRect = &base;
    LayoutRect& baseText =
        ui::Stretch(base.Object(), side + "BaseText", {0.0f, 0.0f}, {1.0f, 1.0f}, textMin, textMax);
    panel.baseText =
        &ui::Text(baseText, 190.0f, Palette::Night, TextAlignment::Center, baseKey, {}, Palette::BoldFont);

    const float open = GameplayInterface::StatOpen;
    LayoutRect& stat = left ? ui::Stretch(rect.Object(), side + "StatRect", {0.0f, 0.0f}, {1.0f, 1.0f},
                                          {0.0f, 0.0f}, {0.0f, -open})
                            : ui::Stretch(rect.Object(), side + "StatRect", {0.0f, 0.0f}, {1.0f, 1.0f},
                                          {0.0f, open}, {0.0f, 0.0f});
    panel.statRect = &stat;
    // The label rests at anchored x 0 and slides outwards by the reveal's distance, so its resting
    // place lies that far towards the boundary from where it ends.
    const float slide = left ? GameplayInterface::StatTextSlide : -GameplayInterface::StatTextSlide;
    LayoutRect& group = ui::Stretch(stat.Object(), side + "StatGroup", {0.0f, 0.0f}, {1.0f, 1.0f},
                                    textMin + Vector2{slide, 0.0f}, textMax + Vector2{slide, 0.0f});
    panel.statGroup = &ui::Group(group.Object(), 0.0f, ui::GroupInput::PassThrough);
    LayoutRect& textRect = ui::Fill(group.Object(), side + "StatTextRect");
    panel.statTextRect = &textRect;
    // Clear of the letter tags above and of the same height below, so the share keeps to the
    // middle of the panel and never runs into its tag, however large the text.
    const float tagRoom = 110.0f;
    LayoutRect& text = ui::Stretch(textRect.Object(), side + "StatText", {0.0f, 0.0f}, {1.0f, 1.0f},
                                   {0.0f, tagRoom}, {0.0f, -tagRoom});
    panel.statText = &ui::Text(text, 44.0f, Palette::Night, TextAlignment::Center, {}, {}, Palette::BoldFont);
    panel.statText->SetAlpha(0.0f);
    return panel;
}

// A wide button of the results banner, with an icon at its start and a key-bound caption.
engine::Label& BannerButton(engine::SceneObject& parent, const std::string& name, float y, float height,
                            Color fill, Color text, const std::string& icon, float captionSize)
{
    LayoutRect& rect = ui::Box(parent, name, {0.5f, 0.5f}, {0.0f, y}, {BannerWidth - 144.0f, height});
    ui::ButtonOn(rect, fill, {}, Palette::ButtonSize, text, height / 2);
    // The icon sits on a disc of the caption's colour, so a coin stays a coin on a gold button.
    LayoutRect& disc = ui::Box(rect.Object(), "Disc", {0.0f, 0.5f}, {20.0f, 0.0f},
                               {height - 28.0f, height - 28.0f}, {0.0f, 0.5f});
    ui::Fill(disc, text, (height - 28.0f) / 2);
    LayoutRect& glyph = ui::Box(disc.Object(), "Icon", {0.5f, 0.5f}, {0.0f, 0.0f}, {64.0f, 64.0f});
    ui::Picture(glyph, icon);
    LayoutRect& caption =
        ui::Stretch(rect.Object(), "Caption", {0.0f, 0.0f}, {1.0f, 1.0f}, {120.0f, 0.0f}, {-120.0f, 0.0f});
    engine::Label& label =
        ui::Text(caption, captionSize, text, TextAlignment::Center, {}, {}, Palette::BoldFont);
    label.SetWrapping(false);
    // The amounts make the captions longer in some languages: they shrink rather than spill.
    label.SetShrinkToFit(true);
    return label;
}

void BuildResults(engine::SceneObject& screen, ScreenSet& set)
{
    LayoutRect& root = ui::Fill(screen, "HeaderPreview");
    engine::SceneObject& banner = root.Object();
    auto* header = banner.AddComponent<HeaderPreview>();
    // Hidden at start: nothing hides the banner until it first shows.
    header->SetGroup(&ui::Group(banner, 0.0f, ui::GroupInput::PassThrough));
    ui::Fill(root, Palette::Shade);

    // Positions below are from the centre of the canvas; the card spans BannerTop..BannerBottom.
    // The card reaches a little below BannerBottom, for the note under the doubling control.
    const float cardBottom = BannerBottom - BannerNoteRoom;
    LayoutRect& card = ui::Box(banner, "Card", {0.5f, 0.5f}, {0.0f, (BannerTop + cardBottom) / 2},
                               {BannerWidth, BannerTop - cardBottom});
    ui::Fill(card, Palette::Dusk, 64.0f);
    LayoutRect& star = ui::Box(banner, "Star", {0.5f, 0.5f}, {0.0f, BannerTop}, {200.0f, 200.0f});
    ui::Fill(star, Palette::Night, 100.0f);
    LayoutRect& starIcon = ui::Box(star.Object(), "Icon", {0.5f, 0.5f}, {0.0f, 0.0f}, {132.0f, 132.0f});
    ui::Picture(starIcon, "Icons/UI/star");

    LayoutRect& headerRect = ui::Box(banner, "TextCompHeader", {0.5f, 0.5f}, {0.0f, BannerTop - 250.0f},
                                     {BannerWidth - 40.0f, 300.0f});
    engine::Label& headerText =
        ui::Text(headerRect, 62.0f, Palette::Cream, TextAlignment::Center, {}, {}, Palette::BoldFont);
    headerText.SetShrinkToFit(true);
    header->SetTextCompHeader(&headerText);

    LayoutRect& rule = ui::Box(banner, "Rule", {0.5f, 0.5f}, {0.0f, BannerTop - 430.0f}, {520.0f, 4.0f});
    ui::Fill(rule, Palette::DuskLight);

    LayoutRect& descriptionRect = ui::Box(banner, "TextCompDescription", {0.5f, 0.5f},
                                          {0.0f, BannerTop - 530.0f}, {BannerWidth - 80.0f, 140.0f});
    header->SetTextCompDescription(&ui::Text(descriptionRect, 40.0f, Palette::Cream));

    // The captions name the coins each control pays; the banner writes them for its pack.
    header->SetCollectCaption(&BannerButton(banner, "CollectButton", BannerBottom + 270.0f, 124.0f,
                                            Palette::Gold, Palette::Night, "Icons/UI/coin",
                                            Palette::ButtonSize));
    header->SetCollectAdsCaption(&BannerButton(banner, "CollectAdsButton", BannerBottom + 120.0f, 112.0f,
                                               Palette::DuskLight, Palette::Cream, "Icons/UI/ad", 42.0f));
    // Under the doubling control: the video for it did not load. One line, shrunk rather than
    // wrapped, so that it never runs into the control or out of the card.
    LayoutRect& unavailable = ui::Box(banner, "AdsUnavailable", {0.5f, 0.5f}, {0.0f, BannerBottom + 20.0f},
                                      {BannerWidth - 112.0f, 60.0f});
    engine::Label& unavailableText = ui::Text(unavailable, Palette::SmallSize, Palette::Coral,
                                              TextAlignment::Center, "Preview.Ads.Unavailable");
    unavailableText.SetWrapping(false);
    unavailableText.SetShrinkToFit(true);
    // Written now: a hidden label is not started, and would otherwise stay empty until it shows.
    if (auto* localized = unavailable.Object().GetComponent<UILocalization>())
        localized->Localize();
    unavailable.Object().SetActive(false);
    header->SetAdsUnavailable(&unavailable.Object());

    header->SetColSeqHeader({Palette::Coral, Palette::Gold, Palette::Teal, Palette::Lavender});
    header->SetColSeqTitle({Palette::Gold, Palette::Coral, Palette::Teal});
    header->SetColHeaderSub(Palette::Mist);
    set.header = header;
}

// The round counter between the top bar's pills, and the note over answer A's card that the
// world numbers are the saved ones when the service could not be reached.
void BuildDetails(engine::SceneObject& screen, GameplayInterface& gameplay, const Panel& left,
                  const Panel& right, const AnswerCard& a, const AnswerCard& b)
{
    auto* details = screen.AddComponent<Quillmere::Interface::RoundDetails>();
    details->SetLeftMeter(left.meter);
    details->SetRightMeter(right.meter);
    details->SetLeftTag(left.tag);
    details->SetRightTag(right.tag);
    details->SetTopChoice(a.choice);
    details->SetBotChoice(b.choice);
    LayoutRect& counter = ui::Box(screen, "RoundCounter", {0.5f, 1.0f},
                                  {-60.0f, -(TopBarTop + TopBarHeight / 2)}, {250.0f, TopBarHeight});
    engine::Label& counterText =
        ui::Text(counter, 46.0f, Palette::Mist, TextAlignment::Center, {}, {}, Palette::BoldFont);
    counterText.SetWrapping(false);
    details->SetCounter(&counterText);

    LayoutRect& note =
        Band(screen, "OfflineNote", TopEdge(TopBarTop + TopBarHeight + 4.0f), TopEdge(CardATop - 4.0f));
    details->SetOfflineNote(&ui::Group(note.Object(), 0.0f, ui::GroupInput::PassThrough));
    ui::Text(note, 32.0f, Palette::Mist, TextAlignment::Center, "Gameplay.Stats.Offline").SetWrapping(false);
    gameplay.SetDetails(details);
}

// The share control of a revealed round: a pill in the corner of answer B's card opposite its
// letter, so it moves with the card when a banner raises it. Over the card, it takes the taps of
// its own corner while it shows; hidden, it lets them through.
void BuildShare(LayoutRect& cardB, GameplayInterface& gameplay, ScreenSet& set, engine::Label* revealed)
{
    LayoutRect& rect =
        ui::Box(cardB.Object(), "ShareButton", {1.0f, 0.0f}, {-28.0f, 28.0f}, {330.0f, 104.0f}, {1.0f, 0.0f});
    auto* action = rect.Object().AddComponent<ShareAction>();
    action->SetGroup(&ui::Group(rect.Object(), 0.0f, ui::GroupInput::PassThrough));
    ui::ButtonOn(rect, Palette::Lavender, {}, 0.0f, Palette::Night, 52.0f);
    LayoutRect& glyph =
        ui::Box(rect.Object(), "Icon", {0.0f, 0.5f}, {30.0f, 0.0f}, {56.0f, 56.0f}, {0.0f, 0.5f});
    ui::Picture(glyph, "Icons/UI/share", Palette::Night);
    LayoutRect& caption =
        ui::Stretch(rect.Object(), "Caption", {0.0f, 0.0f}, {1.0f, 1.0f}, {100.0f, 0.0f}, {-28.0f, 0.0f});
    engine::Label& label = ui::Text(caption, 42.0f, Palette::Night, TextAlignment::Center, "Gameplay.Share",
                                    {}, Palette::BoldFont);
    label.SetWrapping(false);
    label.SetShrinkToFit(true);
    action->SetScreen(&gameplay);
    action->SetRevealedLabel(revealed);
    set.share = action;
}

} // namespace

void BuildGameplayScreen(ScreenSet& set)
{
    LayoutRect& root = ui::Fill(*set.canvasRoot, "GameplayInterface");
    engine::SceneObject& screen = root.Object();
    auto* gameplay = screen.AddComponent<GameplayInterface>();
    gameplay->SetGroup(&ui::Group(screen, 0.0f, ui::GroupInput::PassThrough));

    // Top bar: back on the left, skip on the right. Both lie behind the results banner, which
    // takes every tap and key while it is up, so that no way out of it loses the reward.
    LayoutRect& back = ui::Box(screen, "BackButton", {0.0f, 1.0f}, {Margin, -TopBarTop},
                               {300.0f, TopBarHeight}, {0.0f, 1.0f});
    gameplay->SetBackButton(&BarButton(back, "Icons/UI/back", "Gameplay.Back", IconSide::BeforeCaption));
    LayoutRect& skip = ui::Box(screen, "SkipButton", {1.0f, 1.0f}, {-Margin, -TopBarTop},
                               {420.0f, TopBarHeight}, {1.0f, 1.0f});
    gameplay->SetSkipButton(&BarButton(skip, "Icons/UI/skip", "Gameplay.Skip", IconSide::AfterCaption));

    AnswerCard a = BuildAnswerCard(screen, "Top", TopEdge(CardATop), MiddleEdge(CardATop + CardHeight),
                                   Palette::Coral, "Gameplay.Base.Right", PanelsLie::Below);
    gameplay->SetTopButton(a.button);
    gameplay->SetTopText(a.text);
    gameplay->SetTopIndicator(a.indicator);

    AnswerCard b = BuildAnswerCard(screen, "Bot", MiddleEdge(CardBTop), FootEdge(CardBTop + CardBHeight),
                                   Palette::Teal, "Gameplay.Base.Left", PanelsLie::Above);
    gameplay->SetBotButton(b.button);
    gameplay->SetBotText(b.text);
    gameplay->SetBotIndicator(b.indicator);
    set.bannerSafe.push_back(b.rect);
    set.bannerSafe.push_back(b.textRect);

    Panel left = BuildPanel(screen, PanelSide::Left, Palette::Teal, "Gameplay.Base.Left");
    gameplay->SetLeftRect(left.rect);
    gameplay->SetLeftBaseRect(left.baseRect);
    gameplay->SetLeftBaseText(left.baseText);
    gameplay->SetLeftStatRect(left.statRect);
    gameplay->SetLeftStatGroup(left.statGroup);
    gameplay->SetLeftStatTextRect(left.statTextRect);
    gameplay->SetLeftStatText(left.statText);
    Panel right = BuildPanel(screen, PanelSide::Right, Palette::Coral, "Gameplay.Base.Right");
    gameplay->SetRightRect(right.rect);
    gameplay->SetRightBaseRect(right.baseRect);
    gameplay->SetRightBaseText(right.baseText);
    gameplay->SetRightStatRect(right.statRect);
    gameplay->SetRightStatGroup(right.statGroup);
    gameplay->SetRightStatTextRect(right.statTextRect);
    gameplay->SetRightStatText(right.statText);

    // The disc on the boundary between the panels, with the pack's icon; at anchored x 0 it sits
    // on the resting boundary, the middle of the screen.
    LayoutRect& center =
        ui::Box(screen, "CenterRect", {0.5f, 0.5f}, {0.0f, MiddleEdge(PanelsTop + PanelsHeight / 2).offset},
                {CenterSize, CenterSize});
    gameplay->SetCenterRect(&center);
    LayoutRect& frame = ui::Fill(center.Object(), "CenterFrame");
    gameplay->SetCenterFrame(&ui::Fill(frame, Palette::Cream, CenterSize / 2));
    LayoutRect& fill = ui::Stretch(center.Object(), "CenterFill", {0.0f, 0.0f}, {1.0f, 1.0f}, {12.0f, 12.0f},
                                   {-12.0f, -12.0f});
    gameplay->SetCenterFill(&ui::Fill(fill, Palette::Night, CenterSize / 2 - 12.0f));
    LayoutRect& icon = ui::Stretch(center.Object(), "CenterIcon", {0.0f, 0.0f}, {1.0f, 1.0f}, {40.0f, 40.0f},
                                   {-40.0f, -40.0f});
    gameplay->SetCenterIcon(&ui::Picture(icon, {}));
    gameplay->SetFillColor(Palette::Night);

    BuildDetails(screen, *gameplay, left, right, a, b);
    BuildShare(*b.rect, *gameplay, set, right.statText);

    BuildResults(screen, set);
    gameplay->SetResults(set.header);

    set.gameplay = gameplay;
}

void LinkGameplayScreen(ScreenSet& set)
{
    GameplayInterface* gameplay = set.gameplay;
    Quillmere::Gameplay::Gameplay* flow = set.gameplayFlow;
    if (!gameplay)
        return;
    gameplay->SetGameplay(flow);
    if (flow) {
        flow->SetInterface(gameplay);
        flow->SetMenuInterface(set.menu);
    }
    if (set.ads && flow)
        set.ads->Rewarded().SetGameplay(flow);

    engine::Controls& controls = engine::Controls::Of(gameplay->Object());
    auto bind = [&controls](const char* path, std::function<void()> handler) {
        controls.OnClick(path, std::move(handler));
    };
    // Answer A is the top card: its control passes true.
    bind("TopButton", [flow] {
        if (flow)
            flow->GiveAnswer(true);
    });
    bind("BotButton", [flow] {
        if (flow)
            flow->GiveAnswer(false);
    });
    bind("SkipButton", [flow] {
        if (flow)
            flow->SkipRound();
    });
    bind("BackButton", [menu = set.menu] {
        if (menu)
            menu->ShowSelector();
    });
    bind("HeaderPreview/CollectButton", [flow] {
        if (flow)
            flow->GiveReward();
    });
    if (ShareAction* share = set.share) {
        share->SetFlow(flow);
        share->SetResults(set.header);
        share->SetToast(set.toast);
        bind("BotButton/ShareButton", [share] { share->Share(); });
    }
    bind("HeaderPreview/CollectAdsButton", [flow] {
        if (flow)
            flow->TryRewardWithAds();
    });
}

} // namespace app
