/*
 * Builds the party screen as four panels, HandOver, Turn, Reveal and Summary, and connects its
 * controls to PartyInterface. The build step creates the objects, hands the labels and panels that
 * change to the party component through setters, and stores that component in set.party. The link
 * step then reads set.party and binds clicks by object path, so it has to run after the build, and
 * the names used in both must match. Helpers cover the repeated shapes: a text band, a foot
 * button, an answer and a result card.
 */
#include "app/Screens/PartyScreen.h"

#include "app/Palette.h"
#include "app/Screens/MenuKit.h"
#include "app/Screens/ScreenSet.h"
#include "app/UiKit.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"
#include "game/Interface/MenuInterface.h"
#include "game/Interface/PartyInterface.h"

namespace app {

namespace {

using Quillmere::Interface::PartyInterface;

// Canvas width less both side margins: 1080 - 2 * 48 = 984.
constexpr float Width = 1080.0f - 2.0f * menu::SideMargin;

// A label across the screen between two heights measured from the top edge.
engine::Label& Band(engine::SceneObject& parent, const std::string& name, float top, float bottom, float size,
                    engine::Color color, engine::TextAlignment alignment = engine::TextAlignment::Center,
                    bool bold = false, const std::string& key = {})
{
    // Both heights are negative offsets from the top edge, with bottom the lower number: -250 and
    // -400 give a band 150 tall. The extra 12 on either side insets the text from the edges of the
    // cards and buttons.
    engine::LayoutRect& rect =
        ui::Stretch(parent, name, {0.0f, 1.0f}, {1.0f, 1.0f}, {menu::SideMargin + 12.0f, bottom},
                    {-menu::SideMargin - 12.0f, top});
    engine::Label& label =
        ui::Text(rect, size, color, alignment, key, {}, bold ? Palette::BoldFont : std::string());
    // The band's height is fixed, so a long translation or a list of names has to shrink to stay
    // inside it.
    label.SetShrinkToFit(true);
    return label;
}

// A wide button at the foot of a panel.
void FootButton(engine::SceneObject& panel, const std::string& name, const std::string& key,
                engine::Label** caption)
{
    // Centred 170 above the foot and 150 tall, the button covers 95 to 245; the radius of 75 is
    // half its height.
    engine::LayoutRect& rect = ui::Box(panel, name, {0.5f, 0.0f}, {0.0f, 170.0f}, {Width, 150.0f});
    ui::ButtonOn(rect, Palette::Lavender, key, Palette::ButtonSize + 6.0f, Palette::Night, 75.0f);
    // Relies on ButtonOn having made a child called "Caption" for the key. Callers whose caption
    // stays fixed pass null.
    if (caption)
        *caption = rect.Object().Child("Caption")->GetComponent<engine::Label>();
}

void BuildHandOver(PartyInterface& party, engine::SceneObject& screen)
{
    // The top inset of 240 leaves the bar free, where the End pill reaches down to 165, so leaving
    // the party and handing over stay separate taps.
    engine::LayoutRect& panel = ui::Stretch(screen, "HandOver", {0.0f, 0.0f}, {1.0f, 1.0f},
                                            {menu::SideMargin, 120.0f}, {-menu::SideMargin, -240.0f});
    // The panel itself is the button, which is why the link step binds a click to "HandOver"
    // directly. It gets no key, since its words are in the two labels below.
    ui::ButtonOn(panel, Palette::Dusk, {}, 0.0f, Palette::Cream, 60.0f);
    engine::LayoutRect& icon =
        ui::Box(panel.Object(), "Icon", {0.5f, 0.5f}, {0.0f, 330.0f}, {260.0f, 260.0f});
    ui::Picture(icon, "Icons/UI/party");
    // The contents are placed around the panel's middle and so stay together on a tall screen: the
    // icon ends 200 above it, this text runs from 160 above to 40 below, and the hint from 60 to
    // 220 below.
    engine::LayoutRect& pass =
        ui::Stretch(panel.Object(), "PassTo", {0.0f, 0.5f}, {1.0f, 0.5f}, {48.0f, -40.0f}, {-48.0f, 160.0f});
    engine::Label& passText = ui::Text(pass, Palette::HeadingSize + 8.0f, Palette::Cream,
                                       engine::TextAlignment::Center, {}, {}, Palette::BoldFont);
    passText.SetShrinkToFit(true);
    party.SetPassTo(&passText);
    engine::LayoutRect& hint = ui::Stretch(panel.Object(), "HandOverHint", {0.0f, 0.5f}, {1.0f, 0.5f},
                                           {60.0f, -220.0f}, {-60.0f, -60.0f});
    engine::Label& hintText =
        ui::Text(hint, Palette::BodySize, Palette::Lavender, engine::TextAlignment::Top);
    hintText.SetShrinkToFit(true);
    party.SetHandOverHint(&hintText);
    party.SetHandOver(&panel.Object());
}

// Between two heights given as an anchor (a share of the screen's height) and an offset from it,
// so that the answers share the extra height of a tall screen.
void Answer(engine::SceneObject& turn, const std::string& name, const char* letter, float bottomAnchor,
            float bottom, float topAnchor, float top, engine::Color fill, engine::Label*& text)
{
    // Example with a canvas 1920 tall: A runs from 960 - 150 = 810 up to 1920 - 430 = 1490, and B
    // from 90 up to 960 - 190 = 770. Both are 680 tall with a gap of 40 between them. Changing one
    // offset alone makes the two answers unequal.
    engine::LayoutRect& rect = ui::Stretch(turn, name, {0.0f, bottomAnchor}, {1.0f, topAnchor},
                                           {menu::SideMargin, bottom}, {-menu::SideMargin, top});
    ui::ButtonOn(rect, fill, {}, 0.0f, Palette::Cream, 60.0f);
    // The tag is decoration inside the button; it spans 38 to 122 from the top, and the text area
    // begins at 130 so that the two never overlap.
    engine::LayoutRect& tag = ui::Box(rect.Object(), "Tag", {0.0f, 1.0f}, {80.0f, -80.0f}, {84.0f, 84.0f});
    ui::Fill(tag, Palette::Hex(0x1D1B2E, 0.35f), 24.0f);
    ui::Text(tag, Palette::BodySize, Palette::Cream, engine::TextAlignment::Center, {}, letter,
             Palette::BoldFont)
        .SetWrapping(false);
    engine::LayoutRect& caption =
        ui::Stretch(rect.Object(), "Text", {0.0f, 0.0f}, {1.0f, 1.0f}, {60.0f, 40.0f}, {-60.0f, -130.0f});
    // The label comes back through the reference, because the caller decides whether it is A's or
    // B's.
    text = &ui::Text(caption, Palette::AnswerSize + 6.0f, Palette::Cream, engine::TextAlignment::Center, {},
                     {}, Palette::BoldFont);
    text->SetShrinkToFit(true);
}

void BuildTurn(PartyInterface& party, engine::SceneObject& screen)
{
    // The panel fills the screen without being a button, so a tap outside the two answers picks
    // nothing here.
    engine::LayoutRect& panel = ui::Fill(screen, "Turn");
    party.SetTurnTitle(&Band(panel.Object(), "TurnTitle", -250.0f, -400.0f, Palette::HeadingSize,
                             Palette::Cream, engine::TextAlignment::Left, true));
    engine::Label* a = nullptr;
    engine::Label* b = nullptr;
    // A takes the upper half and B the lower. A's top at 430 leaves 30 under the title band, which
    // ends at 400.
    Answer(panel.Object(), "AnswerA", "A", 0.5f, -150.0f, 1.0f, -430.0f, Palette::CoralDeep, a);
    Answer(panel.Object(), "AnswerB", "B", 0.0f, 90.0f, 0.5f, -190.0f, Palette::TealDeep, b);
    party.SetAnswerAText(a);
    party.SetAnswerBText(b);
    party.SetTurn(&panel.Object());
}

void Card(PartyInterface& party, engine::SceneObject& reveal, const std::string& name, const char* letter,
          float top, float bottom, engine::Color color, bool isA)
{
    // Both callers pass heights 440 apart. From the card's top, the answer takes 28 to 170, the
    // share 180 to 250, and the names start at 260 and stop 24 above the foot, which leaves 156
    // for them. A shorter card takes its loss entirely from the names.
    engine::LayoutRect& rect = ui::Stretch(reveal, name, {0.0f, 1.0f}, {1.0f, 1.0f},
                                           {menu::SideMargin, bottom}, {-menu::SideMargin, top});
    ui::Fill(rect, Palette::DuskLight, 48.0f);
    engine::LayoutRect& tag = ui::Box(rect.Object(), "Tag", {0.0f, 1.0f}, {76.0f, -76.0f}, {76.0f, 76.0f});
    ui::Fill(tag, color, 22.0f);
    ui::Text(tag, Palette::BodySize, Palette::Night, engine::TextAlignment::Center, {}, letter,
             Palette::BoldFont)
        .SetWrapping(false);
    // Starts at 140 to clear the tag, whose right edge is at 114.
    engine::LayoutRect& text =
        ui::Stretch(rect.Object(), "Text", {0.0f, 1.0f}, {1.0f, 1.0f}, {140.0f, -170.0f}, {-40.0f, -28.0f});
    engine::Label& answer = ui::Text(text, Palette::BodySize + 4.0f, Palette::Cream,
                                     engine::TextAlignment::Left, {}, {}, Palette::BoldFont);
    answer.SetShrinkToFit(true);
    engine::LayoutRect& share =
        ui::Stretch(rect.Object(), "Share", {0.0f, 1.0f}, {1.0f, 1.0f}, {44.0f, -250.0f}, {-40.0f, -180.0f});
    engine::Label& shareText =
        ui::Text(share, Palette::BodySize, color, engine::TextAlignment::Left, {}, {}, Palette::BoldFont);
    shareText.SetShrinkToFit(true);
    engine::LayoutRect& names =
        ui::Stretch(rect.Object(), "Names", {0.0f, 0.0f}, {1.0f, 1.0f}, {44.0f, 24.0f}, {-40.0f, -260.0f});
    engine::Label& namesText =
        ui::Text(names, Palette::BodySize, Palette::Cream, engine::TextAlignment::TopLeft);
    namesText.SetShrinkToFit(true);
    // The two cards differ only in colours, letter and place, so this flag alone decides which set
    // of party labels is filled. Swapping it would show A's results on B's card.
    if (isA) {
        party.SetRevealAText(&answer);
        party.SetShareA(&shareText);
        party.SetNamesA(&namesText);
    } else {
        party.SetRevealBText(&answer);
        party.SetShareB(&shareText);
        party.SetNamesB(&namesText);
    }
}

void BuildReveal(PartyInterface& party, engine::SceneObject& screen)
{
    engine::LayoutRect& panel = ui::Fill(screen, "Reveal");
    Card(party, panel.Object(), "CardA", "A", -260.0f, -700.0f, Palette::Coral, true);
    Card(party, panel.Object(), "CardB", "B", -730.0f, -1170.0f, Palette::Teal, false);
    // Sits 34 below card B, which ends at 1170, and is 32 tall, so a radius of 16 rounds its ends.
    engine::LayoutRect& meter = ui::Stretch(panel.Object(), "Meter", {0.0f, 1.0f}, {1.0f, 1.0f},
                                            {menu::SideMargin, -1236.0f}, {-menu::SideMargin, -1204.0f});
    // The track carries B's colour and A's fill lies over it, so whatever the fill leaves
    // uncovered reads as B's share and one rect is enough to show both.
    ui::Fill(meter, Palette::Teal, 16.0f);
    // The right anchor is a fraction of the track's width; 0.5 starts the meter at an even split.
    engine::LayoutRect& fill = ui::Stretch(meter.Object(), "MeterA", {0.0f, 0.0f}, {0.5f, 1.0f});
    ui::Fill(fill, Palette::Coral, 16.0f);
    party.SetMeterA(&fill);
    party.SetGroupSplit(&Band(panel.Object(), "GroupSplit", -1270.0f, -1390.0f, Palette::BodySize,
                              Palette::Cream, engine::TextAlignment::Center, true));
    Band(panel.Object(), "OfflineNote", -1400.0f, -1470.0f, Palette::SmallSize, Palette::Mist,
         engine::TextAlignment::Center, false, PartyInterface::OfflineKey);
    // The note's words are fixed by its key, so the party gets the object rather than the label.
    // The lookup must use the same name as the band above.
    party.SetOfflineNote(panel.Object().Child("OfflineNote"));
    engine::Label* next = nullptr;
    // The caption is handed to the party because the same button leads either to the next question
    // or to the results.
    FootButton(panel.Object(), "Next", "Party.Next", &next);
    party.SetNextCaption(next);
    party.SetReveal(&panel.Object());
}

void BuildSummary(PartyInterface& party, engine::SceneObject& screen)
{
    // The bands are stacked from the top, the last ending at 1630, while Done is fixed to the foot
    // and reaches 245 up. They stay apart only on a canvas at least 1875 tall, so moving or
    // enlarging a band has to respect that.
    engine::LayoutRect& panel = ui::Fill(screen, "Summary");
    Band(panel.Object(), "Title", -200.0f, -340.0f, Palette::HeadingSize, Palette::Cream,
         engine::TextAlignment::Left, true, "Party.Summary.Title");
    party.SetSummaryPair(&Band(panel.Object(), "Pair", -370.0f, -520.0f, Palette::BodySize + 4.0f,
                               Palette::Gold, engine::TextAlignment::TopLeft, true));
    party.SetSummaryContrarian(&Band(panel.Object(), "Contrarian", -540.0f, -690.0f, Palette::BodySize + 4.0f,
                                     Palette::Coral, engine::TextAlignment::TopLeft, true));
    party.SetSummaryGroup(&Band(panel.Object(), "Group", -710.0f, -850.0f, Palette::BodySize + 4.0f,
                                Palette::Teal, engine::TextAlignment::TopLeft, true));
    // The two long lists get the tallest bands, 380 and 340, and a slightly smaller type than the
    // three highlights.
    party.SetSummaryPlayers(&Band(panel.Object(), "Players", -880.0f, -1260.0f, Palette::BodySize - 4.0f,
                                  Palette::Cream, engine::TextAlignment::TopLeft));
    party.SetSummaryPairs(&Band(panel.Object(), "Pairs", -1290.0f, -1630.0f, Palette::BodySize - 4.0f,
                                Palette::Lavender, engine::TextAlignment::TopLeft));
    FootButton(panel.Object(), "Done", "Party.Done", nullptr);
    party.SetSummary(&panel.Object());
}

} // namespace

// Reads set.canvasRoot and set.menu, so both need their values beforehand; the menu pointer is
// passed on as it is at this moment.
void BuildPartyScreen(ScreenSet& set)
{
    auto& party = menu::MakeScreen<PartyInterface>(*set.canvasRoot, "PartyInterface");
    engine::SceneObject& screen = party.Object();
    set.party = &party;
    party.SetMenu(set.menu);

    BuildHandOver(party, screen);
    BuildTurn(party, screen);
    BuildReveal(party, screen);
    BuildSummary(party, screen);
    // Over the panels, so that the hand-over's tap never hides it.
    menu::BackPill(screen, "End", "Party.End");
    party.SetEndButton(screen.Child("End"));
    // Pivoted on its right edge and centred on the same height as the End pill. On a canvas 1080
    // wide it begins at 1080 - 48 - 600 = 432, past the pill's end at 318.
    engine::LayoutRect& round =
        ui::Box(screen, "RoundText", {1.0f, 1.0f}, {-menu::SideMargin, menu::TopBarCentre}, {600.0f, 90.0f},
                {1.0f, 0.5f});
    engine::Label& roundText = ui::Text(round, Palette::SmallSize + 4.0f, Palette::Lavender,
                                        engine::TextAlignment::Right, {}, {}, Palette::BoldFont);
    roundText.SetWrapping(false);
    party.SetRoundText(&roundText);
}

// Paths are relative to the party's own object. The handlers keep a plain pointer to the party, so
// it must outlive the controls; without a built party nothing is bound.
void LinkPartyScreen(ScreenSet& set)
{
    PartyInterface* party = set.party;
    if (!party)
        return;
    engine::Controls& controls = engine::Controls::Of(party->Object());
    controls.OnClick("HandOver", [party] { party->Continue(); });
    // True stands for answer A and false for B, matching the isA flag used for the cards.
    controls.OnClick("Turn/AnswerA", [party] { party->Pick(true); });
    controls.OnClick("Turn/AnswerB", [party] { party->Pick(false); });
    controls.OnClick("Reveal/Next", [party] { party->Next(); });
    controls.OnClick("Summary/Done", [party] { party->Done(); });
    controls.OnClick("End", [party] { party->End(); });
}

} // namespace app
