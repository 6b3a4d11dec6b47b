/*
 * Builds interface elements in two stages: Stretch, Box and the parent form of Fill create a named
 * child with its rectangle, and the other builders add components to an element that already
 * exists. Each returns a reference to what it made, so a caller can adjust it further. ButtonOn
 * combines them: a fill, the button itself and, when there is a key, a caption in a child of its
 * own.
 */
#include "app/UiKit.h"

#include "app/Palette.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/RoundedCorners.h"
#include "game/Localization/UILocalization.h"

namespace app::ui {

engine::LayoutRect& Stretch(engine::SceneObject& parent, const std::string& name, engine::Vector2 anchorMin,
                            engine::Vector2 anchorMax, engine::Vector2 offsetMin, engine::Vector2 offsetMax)
{
    engine::LayoutRect& rect = engine::LayoutRect::Create(parent, name);
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetSizeDelta({0.0f, 0.0f});
    rect.SetAnchoredPosition({0.0f, 0.0f});
    // The offsets come last, after size and position have been zeroed, so they decide where the
    // edges end up. A positive minimum and a negative maximum draw the edges inwards.
    rect.SetOffsetMin(offsetMin);
    rect.SetOffsetMax(offsetMax);
    return rect;
}

engine::LayoutRect& Fill(engine::SceneObject& parent, const std::string& name)
{
    return Stretch(parent, name, {0.0f, 0.0f}, {1.0f, 1.0f});
}

engine::LayoutRect& Box(engine::SceneObject& parent, const std::string& name, engine::Vector2 anchor,
                        engine::Vector2 position, engine::Vector2 size, engine::Vector2 pivot)
{
    engine::LayoutRect& rect = engine::LayoutRect::Create(parent, name);
    // Both anchors are the same point, so the box keeps the given size instead of stretching with
    // its parent.
    rect.SetAnchors(anchor, anchor);
    rect.SetPivot(pivot);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return rect;
}

engine::Image& Fill(engine::LayoutRect& rect, engine::Color color, float radius)
{
    auto* image = rect.Object().AddComponent<engine::Image>();
    image->SetTint(color);
    // Fills are decoration unless told otherwise and must not swallow taps meant for a control
    // beneath; ButtonOn switches this back on.
    image->SetCatchesTaps(false);
    if (radius > 0.0f)
        rect.Object().AddComponent<engine::RoundedCorners>(radius);
    return *image;
}

engine::Image& Picture(engine::LayoutRect& rect, const std::string& path, engine::Color tint)
{
    auto* image = rect.Object().AddComponent<engine::Image>();
    image->SetPicture(path);
    image->SetTint(tint);
    image->SetPreserveAspect(true);
    image->SetCatchesTaps(false);
    return *image;
}

engine::Label& Text(engine::LayoutRect& rect, float size, engine::Color color,
                    engine::TextAlignment alignment, const std::string& key, const std::string& text,
                    const std::string& font)
{
    auto* label = rect.Object().AddComponent<engine::Label>();
    label->SetFontSize(size);
    label->SetTextColor(color);
    label->SetAlignment(alignment);
    label->SetFontName(font);
    label->SetText(text);
    // The binding is added only once the label is on the object and set up. Without a key the
    // given text simply stays.
    if (!key.empty())
        rect.Object().AddComponent<UILocalization>(key);
    return *label;
}

engine::CanvasGroup& Group(engine::SceneObject& object, float alpha, GroupInput input)
{
    auto* group = object.AddComponent<engine::CanvasGroup>();
    group->SetAlpha(alpha);
    // Two switches make the three modes: Live sets both, Blocking only blocks, and PassThrough
    // sets neither.
    group->SetInteractable(input == GroupInput::Live);
    group->SetBlocksInput(input != GroupInput::PassThrough);
    return *group;
}

engine::Button& ButtonOn(engine::LayoutRect& rect, engine::Color fill, const std::string& captionKey,
                         float captionSize, engine::Color captionColor, float radius)
{
    engine::Image& background = Fill(rect, fill, radius);
    // Undoes the default of Fill, since the button's background has to receive the taps.
    background.SetCatchesTaps(true);
    auto* button = rect.Object().AddComponent<engine::Button>();
    if (!captionKey.empty()) {
        // The caption stretches over the button but stops 24 units short of its left and right
        // edges.
        engine::LayoutRect& caption =
            Stretch(rect.Object(), "Caption", {0.0f, 0.0f}, {1.0f, 1.0f}, {24.0f, 0.0f}, {-24.0f, 0.0f});
        Text(caption, captionSize, captionColor, engine::TextAlignment::Center, captionKey, {},
             Palette::BoldFont);
    }
    return *button;
}

} // namespace app::ui
