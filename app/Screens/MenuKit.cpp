/*
 * Builds the pieces that the menu screens share and runs two small per-frame components. The
 * builders create objects under a given parent through the ui helpers, and most return references
 * so that the caller can wire them up. Float pairs a FloatingButton with a FloatingAnchor, which
 * restarts the motion when the display changes size. GroupFollower copies the strongest alpha
 * among its sources to its target. Offsets are canvas units, so a negative y under a top anchor
 * runs down from the top edge.
 */
#include "app/Screens/MenuKit.h"

#include "app/Palette.h"
#include "app/UiKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Display.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/ScrollBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/VerticalLayout.h"
#include "game/Interface/FloatingButton.h"

#include <algorithm>

namespace app {

void GroupFollower::Apply()
{
    if (!m_Target)
        return;
    // Starting from zero hides the target when there are no sources or all are null. Sources at
    // 0.2 and 0.7 give 0.7, not their sum, so a cross-fade never exceeds the stronger screen.
    float alpha = 0.0f;
    for (engine::CanvasGroup* source : m_Sources)
        if (source)
            alpha = std::max(alpha, source->Alpha());
    m_Target->SetAlpha(alpha);
}

void GroupFollower::OnUpdate(double)
{
    Apply();
}

// The anchored position is captured here, once, so the rect must already be placed when this
// component is added. With no display yet, the stored size stays 0 by 0 and the first real size
// counts as a change.
FloatingAnchor::FloatingAnchor(engine::LayoutRect* rect, Quillmere::Interface::FloatingButton* floating)
    : m_Rect(rect), m_Floating(floating), m_Anchored(rect ? rect->AnchoredPosition() : engine::Vector2{})
{
    if (engine::Display* display = engine::Display::Current()) {
        m_Width = display->Width();
        m_Height = display->Height();
    }
}

void FloatingAnchor::OnUpdate(double)
{
    engine::Display* display = engine::Display::Current();
    // Returning before the size is stored means that a resize seen before the motion has started
    // is still handled on a later frame.
    if (!display || !m_Rect || !m_Floating || !m_Floating->IsStarted())
        return;
    if (display->Width() == m_Width && display->Height() == m_Height)
        return;
    m_Width = display->Width();
    m_Height = display->Height();
    // The place is restored before Initialize, because the motion restarts from wherever the
    // element is at that moment, which could be mid-bob.
    m_Rect->SetAnchoredPosition(m_Anchored);
    m_Floating->Initialize();
}

namespace menu {

void Float(engine::LayoutRect& rect, float amplitude, float period)
{
    auto* floating = rect.Object().AddComponent<Quillmere::Interface::FloatingButton>();
    // The offsets are world units, display pixels; the amplitude is given at the canvas's scale
    // for a display of the canvas's own size.
    floating->SetOffsetMin({0.0f, -amplitude, 0.0f});
    floating->SetOffsetMax({0.0f, amplitude, 0.0f});
    floating->SetDuration(period);
    // Added last, since it needs the floating component and records the rect's current place as
    // the one to return to.
    rect.Object().AddComponent<FloatingAnchor>(&rect, floating);
}

engine::CanvasGroup& HiddenScreenGroup(engine::SceneObject& root, const std::string& name)
{
    // MakeScreen finds this object again with root.Child(name), so the name has to identify it
    // among the root's children.
    engine::LayoutRect& rect = ui::Fill(root, name);
    return ui::Group(rect.Object(), 0.0f, ui::GroupInput::PassThrough);
}

ScrolledList ScrolledListBelowHeading(engine::SceneObject& screen, float spacing)
{
    // The viewport starts 360 below the top edge, 20 under the bottom of Heading's band at 340,
    // and stops 24 above the foot.
    engine::LayoutRect& viewport =
        ui::Stretch(screen, "List", {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 24.0f}, {0.0f, -360.0f});
    auto* view = viewport.Object().AddComponent<engine::ScrollView>();
    engine::LayoutRect& content = ui::Stretch(viewport.Object(), "Content", {0.0f, 1.0f}, {1.0f, 1.0f});
    // With the pivot on the top edge, the content grows downwards and its first row stays put as
    // rows are added.
    content.SetPivot({0.5f, 1.0f});
    auto* rows = content.Object().AddComponent<engine::VerticalLayout>();
    rows->SetSpacing(spacing);
    rows->SetPadding(SideMargin, SideMargin, 8.0f, 48.0f);
    view->SetContent(&content);

    // The offsets -24 and -12 from the right edge make a bar 12 wide, so the radius of 6 rounds
    // its ends fully.
    engine::LayoutRect& bar =
        ui::Stretch(screen, "Scroll", {1.0f, 0.0f}, {1.0f, 1.0f}, {-24.0f, 60.0f}, {-12.0f, -380.0f});
    ui::Fill(bar, Palette::Hex(0x3A3660, 0.55f), 6.0f);
    auto* scroll = bar.Object().AddComponent<engine::ScrollBar>();
    engine::LayoutRect& handle = ui::Fill(bar.Object(), "Handle");
    ui::Fill(handle, Palette::Lavender, 6.0f);
    scroll->SetHandle(&handle);
    view->SetScrollBar(scroll);
    return {content, *rows, *scroll};
}

engine::Button& BackPill(engine::SceneObject& screen, const std::string& name, const std::string& key)
{
    // The pivot is the middle of the left edge, so the pill starts exactly at the side margin and
    // spans 55 to 165 below the top.
    engine::LayoutRect& rect =
        ui::Box(screen, name, {0.0f, 1.0f}, {SideMargin, TopBarCentre}, {270.0f, TopBarHeight}, {0.0f, 0.5f});
    // No key goes to ButtonOn, because the caption is a separate label that starts at 100, clear
    // of the arrow.
    engine::Button& button =
        ui::ButtonOn(rect, Palette::DuskLight, {}, 0.0f, Palette::Cream, TopBarHeight * 0.5f);
    engine::LayoutRect& arrow = ui::Box(rect.Object(), "Arrow", {0.0f, 0.5f}, {62.0f, 0.0f}, {60.0f, 60.0f});
    ui::Picture(arrow, "Icons/UI/back");
    engine::LayoutRect& caption =
        ui::Stretch(rect.Object(), "Caption", {0.0f, 0.0f}, {1.0f, 1.0f}, {100.0f, 0.0f}, {-24.0f, 0.0f});
    engine::Label& label = ui::Text(caption, Palette::SmallSize + 4.0f, Palette::Cream,
                                    engine::TextAlignment::Left, key, {}, Palette::BoldFont);
    label.SetWrapping(false);
    return button;
}

engine::Label& Heading(engine::SceneObject& screen, const std::string& key)
{
    engine::LayoutRect& rect = ui::Stretch(screen, "Heading", {0.0f, 1.0f}, {1.0f, 1.0f},
                                           {SideMargin + 12.0f, -340.0f}, {-SideMargin, -200.0f});
    engine::Label& label = ui::Text(rect, Palette::TitleSize * 0.75f, Palette::Cream,
                                    engine::TextAlignment::Left, key, {}, Palette::BoldFont);
    label.SetWrapping(false);
    return label;
}

engine::Button& IconButton(engine::SceneObject& parent, const std::string& name, engine::Vector2 anchor,
                           engine::Vector2 position, float size, const std::string& icon, engine::Color fill)
{
    // Everything scales with size: a button of 100 gets a corner radius of 30 and a glyph 58
    // across.
    engine::LayoutRect& rect = ui::Box(parent, name, anchor, position, {size, size});
    engine::Button& button = ui::ButtonOn(rect, fill, {}, 0.0f, Palette::Cream, size * 0.3f);
    engine::LayoutRect& glyph =
        ui::Box(rect.Object(), "Icon", {0.5f, 0.5f}, {0.0f, 0.0f}, {size * 0.58f, size * 0.58f});
    ui::Picture(glyph, icon);
    return button;
}

engine::Button& StackButton(engine::SceneObject& stack, const std::string& name, float height,
                            engine::Color fill, const std::string& key, engine::Color caption)
{
    engine::LayoutRect& rect = engine::LayoutRect::Create(stack, name);
    // Only the height is set here, as the stack supplies the width and position.
    rect.SetHeight(height);
    return ui::ButtonOn(rect, fill, key, Palette::ButtonSize, caption, height * 0.5f);
}

void Veil(engine::SceneObject& screen)
{
    engine::LayoutRect& rect = ui::Fill(screen, "Veil");
    // Catching taps on the fill itself is what keeps them from reaching controls beneath it.
    ui::Fill(rect, Palette::Shade).SetCatchesTaps(true);
}

} // namespace menu
} // namespace app
