#pragma once

#include "engine/ui/Color.h"
#include "engine/ui/TextAlignment.h"
#include "engine/ui/Vector2.h"

#include <string>

namespace engine {
class SceneObject;
class LayoutRect;
class Label;
class Image;
class Button;
class CanvasGroup;
} // namespace engine

namespace app {

// Small builders for the scene layout: every element is a child object with a layout rectangle.
namespace ui {

// Stretched between two anchors with edge offsets.
engine::LayoutRect& Stretch(engine::SceneObject& parent, const std::string& name, engine::Vector2 anchorMin,
                            engine::Vector2 anchorMax, engine::Vector2 offsetMin = {},
                            engine::Vector2 offsetMax = {});
// Filling the parent.
engine::LayoutRect& Fill(engine::SceneObject& parent, const std::string& name);
// A box of a fixed size pinned to one anchor point, placed by its centre (or another pivot).
engine::LayoutRect& Box(engine::SceneObject& parent, const std::string& name, engine::Vector2 anchor,
                        engine::Vector2 position, engine::Vector2 size, engine::Vector2 pivot = {0.5f, 0.5f});

// A colour fill (with rounded corners when radius > 0) on an existing element.
engine::Image& Fill(engine::LayoutRect& rect, engine::Color color, float radius = 0.0f);
// A picture (a resource path such as "Icons/UI/coin") on an existing element.
engine::Image& Picture(engine::LayoutRect& rect, const std::string& path,
                       engine::Color tint = engine::Color::White());
// A text on an existing element; `key` binds it to a message key (its text then comes from the
// tables), else `text` is shown as it is.
engine::Label& Text(engine::LayoutRect& rect, float size, engine::Color color,
                    engine::TextAlignment alignment = engine::TextAlignment::Center,
                    const std::string& key = {}, const std::string& text = {}, const std::string& font = {});
// What a canvas group does with the taps that reach it.
enum class GroupInput
{
    Live,        // interactable and blocking: the controls below it work
    Blocking,    // catches taps, but the controls below it do not react
    PassThrough, // neither: taps go through to what lies beneath
};
// A canvas group with its alpha and its input.
engine::CanvasGroup& Group(engine::SceneObject& object, float alpha, GroupInput input);
// A button on an existing element, with a rounded fill and an optional key-bound caption.
engine::Button& ButtonOn(engine::LayoutRect& rect, engine::Color fill, const std::string& captionKey = {},
                         float captionSize = 50.0f, engine::Color captionColor = engine::Color::White(),
                         float radius = 36.0f);

} // namespace ui
} // namespace app
