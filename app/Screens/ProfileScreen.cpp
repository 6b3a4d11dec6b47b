/*
 * Builds the screen that compares the player with the world: a summary on top of a scrolled list,
 * plus four hidden row templates. BuildProfileScreen gives the ProfileInterface component its data
 * sources, the summary's labels, the list to fill and the templates to copy; no player data is
 * read here. The templates sit directly under the screen rather than in the list, so they take no
 * place among the rows. LinkProfileScreen then connects the Back button to the menu.
 */
#include "app/Screens/ProfileScreen.h"

#include "app/Palette.h"
#include "app/Screens/MenuKit.h"
#include "app/Screens/ScreenSet.h"
#include "app/UiKit.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/ScrollBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/VerticalLayout.h"
#include "game/Interface/MenuInterface.h"
#include "game/Interface/ProfileInterface.h"

namespace app {

namespace {

constexpr float CardRadius = 40.0f;

// A template row: hidden, of a fixed height, in the list's width.
engine::LayoutRect& Template(engine::SceneObject& screen, const std::string& name, float height)
{
    engine::LayoutRect& rect = ui::Box(screen, name, {0.5f, 0.5f}, {0.0f, 0.0f}, {984.0f, height});
    rect.Object().SetActive(false);
    return rect;
}

// Makes a label with no text of its own, for the interface to fill. The name matters, as it is the
// last part of the path to the label in a copied row. Text too long for the rectangle shrinks, so
// the size given is an upper limit.
engine::Label& Line(engine::SceneObject& row, const std::string& name, engine::Vector2 anchorMin,
                    engine::Vector2 anchorMax, engine::Vector2 offsetMin, engine::Vector2 offsetMax,
                    float size, engine::Color color, engine::TextAlignment alignment, bool bold = false)
{
    engine::LayoutRect& rect = ui::Stretch(row, name, anchorMin, anchorMax, offsetMin, offsetMax);
    engine::Label& label =
        ui::Text(rect, size, color, alignment, {}, {}, bold ? Palette::BoldFont : std::string());
    label.SetShrinkToFit(true);
    return label;
}

// The heading has no background and sits at the bottom of its 96 units, close to the rows it
// introduces.
engine::SceneObject& Section(engine::SceneObject& screen)
{
    engine::LayoutRect& rect = Template(screen, "SectionPrefab", 96.0f);
    Line(rect.Object(), "Title", {0.0f, 0.0f}, {1.0f, 1.0f}, {12.0f, 0.0f}, {-12.0f, 0.0f}, Palette::BodySize,
         Palette::Lavender, engine::TextAlignment::BottomLeft, true);
    return rect.Object();
}

// The anchors split the 200 units at 84 (0.42 × 200). After the offsets the title spans 84 to 180
// and the detail 18 to 78, counted from the bottom.
engine::SceneObject& Contrarian(engine::SceneObject& screen)
{
    engine::LayoutRect& rect = Template(screen, "ContrarianPrefab", 200.0f);
    ui::Fill(rect, Palette::Dusk, CardRadius);
    engine::LayoutRect& bar =
        ui::Stretch(rect.Object(), "Accent", {0.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 24.0f}, {14.0f, -24.0f});
    ui::Fill(bar, Palette::Gold, 7.0f);
    Line(rect.Object(), "Title", {0.0f, 0.42f}, {1.0f, 1.0f}, {48.0f, 0.0f}, {-40.0f, -20.0f},
         Palette::BodySize, Palette::Cream, engine::TextAlignment::BottomLeft, true);
    Line(rect.Object(), "Detail", {0.0f, 0.0f}, {1.0f, 0.42f}, {48.0f, 18.0f}, {-40.0f, -6.0f},
         Palette::SmallSize, Palette::Lavender, engine::TextAlignment::TopLeft);
    return rect.Object();
}

// Here the split is at half of 170: the title spans 85 to 154 and the detail 16 to 81.
engine::SceneObject& Pack(engine::SceneObject& screen)
{
    engine::LayoutRect& rect = Template(screen, "PackPrefab", 170.0f);
    ui::Fill(rect, Palette::DuskLight, CardRadius);
    Line(rect.Object(), "Title", {0.0f, 0.5f}, {1.0f, 1.0f}, {40.0f, 0.0f}, {-40.0f, -16.0f},
         Palette::AnswerSize * 0.85f, Palette::Cream, engine::TextAlignment::BottomLeft, true);
    Line(rect.Object(), "Detail", {0.0f, 0.0f}, {1.0f, 0.5f}, {40.0f, 16.0f}, {-40.0f, -4.0f},
         Palette::SmallSize + 2.0f, Palette::Lavender, engine::TextAlignment::TopLeft);
    return rect.Object();
}

// Both answers, the picked one bright with a tick, each with its world share at the right, and
// a bar of the split below them (A's share in A's colour from the left).
engine::SceneObject& RoundRow(engine::SceneObject& screen)
{
    engine::LayoutRect& rect = Template(screen, "RoundPrefab", 250.0f);
    ui::Fill(rect, Palette::Dusk, CardRadius);
    // Lays out one answer in a band given by two fractions of the row's height. From the left come
    // the tick (14 to 66), the letter tag (78 to 134) and the text from 150, which stops 10 before
    // the share at the right. Tick and tag are centred on the band, for A at (0.56 + 0.94) / 2 =
    // 0.75.
    auto answer = [&](const char* text, const char* share, const char* mark, const char* tagName,
                      const char* letter, float low, float high, engine::Color color) {
        Line(rect.Object(), text, {0.0f, low}, {1.0f, high}, {150.0f, 4.0f}, {-170.0f, -4.0f},
             Palette::BodySize - 4.0f, Palette::Cream, engine::TextAlignment::Left, true);
        Line(rect.Object(), share, {1.0f, low}, {1.0f, high}, {-160.0f, 4.0f}, {-36.0f, -4.0f},
             Palette::BodySize - 4.0f, color, engine::TextAlignment::Right, true);
        engine::LayoutRect& tag =
            ui::Box(rect.Object(), tagName, {0.0f, (low + high) * 0.5f}, {106.0f, 0.0f}, {56.0f, 56.0f});
        ui::Fill(tag, color, 16.0f);
        ui::Text(tag, Palette::SmallSize, Palette::Night, engine::TextAlignment::Center, {}, letter,
                 Palette::BoldFont)
            .SetWrapping(false);
        engine::LayoutRect& tick =
            ui::Box(rect.Object(), mark, {0.0f, (low + high) * 0.5f}, {40.0f, 0.0f}, {52.0f, 52.0f});
        ui::Picture(tick, "Icons/UI/tick");
    };
    // The bands meet at 0.56, which is 140 of 250. B's ends at 45, above the meter's top edge at
    // 36.
    answer("TextA", "ShareA", "MarkA", "TagA", "A", 0.56f, 0.94f, Palette::Coral);
    answer("TextB", "ShareB", "MarkB", "TagB", "B", 0.18f, 0.56f, Palette::Teal);
    engine::LayoutRect& meter =
        ui::Stretch(rect.Object(), "Meter", {0.0f, 0.0f}, {1.0f, 0.0f}, {40.0f, 22.0f}, {-40.0f, 36.0f});
    ui::Fill(meter, Palette::Teal, 7.0f);
    // The meter itself is in B's colour, so just A's part is drawn over it. The right anchor is
    // A's share as a fraction: 0.5 fills half of the 904 units, 0.75 would fill 678.
    engine::LayoutRect& fill = ui::Stretch(meter.Object(), "FillA", {0.0f, 0.0f}, {0.5f, 1.0f});
    ui::Fill(fill, Palette::Coral, 7.0f);
    return rect.Object();
}

} // namespace

void BuildProfileScreen(ScreenSet& set)
{
    auto& profile =
        menu::MakeScreen<Quillmere::Interface::ProfileInterface>(*set.canvasRoot, "ProfileInterface");
    engine::SceneObject& screen = profile.Object();
    set.profile = &profile;
    profile.SetDatabase(set.database);
    profile.SetGameplay(set.gameplayFlow);
    profile.SetPickedColor(Palette::Cream);
    profile.SetOtherColor(Palette::Mist);

    menu::BackPill(screen, "Back", "Profile.Back");
    menu::Heading(screen, "Profile.Title");

    menu::ScrolledList list = menu::ScrolledListBelowHeading(screen, 24.0f);
    engine::LayoutRect& content = list.content;
    engine::ScrollBar* scroll = &list.bar;

    // The summary stays at the top of the list; the rows are copied in below it.
    engine::LayoutRect& summary = engine::LayoutRect::Create(content.Object(), "Summary");
    // From the bottom, the 330 units hold the note (16 to 66), the text (70 to 160) and the value
    // (160 to 310), so a taller part needs a taller card.
    summary.SetHeight(330.0f);
    ui::Fill(summary, Palette::DuskLight, CardRadius);
    profile.SetSummaryValue(&Line(summary.Object(), "SummaryValue", {0.0f, 1.0f}, {1.0f, 1.0f},
                                  {44.0f, -170.0f}, {-44.0f, -20.0f}, Palette::TitleSize, Palette::Gold,
                                  engine::TextAlignment::Left, true));
    engine::Label& text =
        Line(summary.Object(), "SummaryText", {0.0f, 0.0f}, {1.0f, 1.0f}, {44.0f, 70.0f}, {-44.0f, -170.0f},
             Palette::BodySize, Palette::Cream, engine::TextAlignment::TopLeft);
    profile.SetSummaryText(&text);
    engine::LayoutRect& note = ui::Stretch(summary.Object(), "OfflineNote", {0.0f, 0.0f}, {1.0f, 0.0f},
                                           {44.0f, 16.0f}, {-44.0f, 66.0f});
    // The text key comes from the interface class, so both sides use the same one.
    ui::Text(note, Palette::SmallSize - 4.0f, Palette::Mist, engine::TextAlignment::Left,
             Quillmere::Interface::ProfileInterface::OfflineKey)
        .SetShrinkToFit(true);
    profile.SetOfflineNote(&note.Object());

    profile.SetParent(&content.Object());
    profile.SetScroll(scroll);
    profile.SetSectionPrefab(&Section(screen));
    profile.SetContrarianPrefab(&Contrarian(screen));
    profile.SetPackPrefab(&Pack(screen));
    profile.SetRoundPrefab(&RoundRow(screen));
}

// Without a menu the Back button still gets its handler, but a tap does nothing. The menu pointer
// is copied when linking, so set.menu has to be filled by then.
void LinkProfileScreen(ScreenSet& set)
{
    if (!set.profile)
        return;
    Quillmere::Interface::MenuInterface* menu = set.menu;
    engine::Controls::Of(set.profile->Object()).OnClick("Back", [menu] {
        if (menu)
            menu->ShowSelector();
    });
}

} // namespace app
