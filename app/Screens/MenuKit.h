#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Color.h"
#include "engine/ui/Vector2.h"

#include <string>
#include <vector>

namespace engine {
class SceneObject;
class LayoutRect;
class Button;
class CanvasGroup;
class Label;
class ScrollBar;
class VerticalLayout;
} // namespace engine

namespace Quillmere::Interface {
class InterfaceBase;
class FloatingButton;
} // namespace Quillmere::Interface

namespace app {

// Keeps a group's alpha at the highest alpha of the groups it follows, so that an element drawn
// over several screens (the coin counter) appears and fades with whichever of them shows.
class GroupFollower : public engine::Component
{
public:
    void SetTarget(engine::CanvasGroup* target) { m_Target = target; }
    void Follow(engine::CanvasGroup* source) { m_Sources.push_back(source); }
    // Applies the rule now (the frame does it before the timelines move).
    void Apply();

protected:
    void OnUpdate(double deltaTime) override;

private:
    engine::CanvasGroup* m_Target = nullptr;
    std::vector<engine::CanvasGroup*> m_Sources;
};

// Keeps a floating element where the layout puts it when the display changes size: the motion
// runs in world positions, which are display pixels, so after a resize the element is put back
// at its anchored place and the motion starts again from there.
class FloatingAnchor : public engine::Component
{
public:
    FloatingAnchor(engine::LayoutRect* rect, Quillmere::Interface::FloatingButton* floating);

protected:
    void OnUpdate(double deltaTime) override;

private:
    engine::LayoutRect* m_Rect;
    Quillmere::Interface::FloatingButton* m_Floating;
    engine::Vector2 m_Anchored;
    int m_Width = 0;
    int m_Height = 0;
};

// Small builders shared by the menu screens.
namespace menu {

// A full-canvas screen object named after its class, hidden (alpha 0, not interactable, not
// blocking), with its group set on the screen component.
template <class Screen> Screen& MakeScreen(engine::SceneObject& root, const std::string& name);
engine::CanvasGroup& HiddenScreenGroup(engine::SceneObject& root, const std::string& name);

// The top bar's back control at the top-left corner: an arrow and a key-bound caption.
engine::Button& BackPill(engine::SceneObject& screen, const std::string& name, const std::string& key);
// A large key-bound heading below the top bar, at the left.
engine::Label& Heading(engine::SceneObject& screen, const std::string& key);
// A square button with an icon.
engine::Button& IconButton(engine::SceneObject& parent, const std::string& name, engine::Vector2 anchor,
                           engine::Vector2 position, float size, const std::string& icon, engine::Color fill);
// A wide, fully rounded button with a key-bound caption, for a vertical stack (its width comes
// from the stack).
engine::Button& StackButton(engine::SceneObject& stack, const std::string& name, float height,
                            engine::Color fill, const std::string& key, engine::Color caption);
// A dark veil over the whole screen that swallows taps.
void Veil(engine::SceneObject& screen);
// Makes the element bob gently for ever, by `amplitude` canvas units either way over `period`.
void Float(engine::LayoutRect& rect, float amplitude, float period);

// The scrolled list below the heading: the viewport, the content its rows stack in (`spacing`
// apart, inside the side margins) and the bar at the right edge.
struct ScrolledList
{
    engine::LayoutRect& content;
    engine::VerticalLayout& rows;
    engine::ScrollBar& bar;
};
ScrolledList ScrolledListBelowHeading(engine::SceneObject& screen, float spacing);

// Geometry of the top bar, in canvas units from the top edge.
inline constexpr float TopBarCentre = -110.0f;
inline constexpr float TopBarHeight = 110.0f;
inline constexpr float SideMargin = 48.0f;

} // namespace menu
} // namespace app

#include "engine/core/SceneObject.h"
#include "engine/ui/LayoutRect.h"
#include "game/Interface/InterfaceBase.h"

namespace app::menu {

template <class Screen> Screen& MakeScreen(engine::SceneObject& root, const std::string& name)
{
    engine::CanvasGroup& group = HiddenScreenGroup(root, name);
    engine::SceneObject& object = *root.Child(name);
    auto* screen = object.AddComponent<Screen>();
    screen->SetGroup(&group);
    return *screen;
}

} // namespace app::menu
