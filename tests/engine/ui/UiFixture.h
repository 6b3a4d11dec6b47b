#pragma once

#include "engine/core/ConnectionList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Display.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace ui_tests {

// A component the test knows is there; a missing one fails the test instead of crashing it.
template <class T> T& Get(const engine::SceneObject* object)
{
    T* component = object ? object->GetComponent<T>() : nullptr;
    if (!component)
        throw std::runtime_error("missing component");
    return *component;
}
template <class T> T& Get(const engine::SceneObject& object)
{
    return Get<T>(&object);
}

// A headless run with a 1080×1920 display and a canvas at the same reference size.
class UiTest : public ::testing::Test
{
protected:
    testing_support::HeadlessRun run;
    engine::Canvas& canvas = engine::Canvas::Create(run.Scene(), "Canvas");
    // The handlers of the test's buttons, connected for the whole test.
    engine::ConnectionList connections;

    // A child stretched over its parent, inset by the given edge offsets.
    static engine::LayoutRect& Stretched(engine::SceneObject& parent, std::string name,
                                         engine::Vector2 offsetMin = {}, engine::Vector2 offsetMax = {})
    {
        auto& rect = engine::LayoutRect::Create(parent, std::move(name));
        rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
        rect.SetOffsetMin(offsetMin);
        rect.SetOffsetMax(offsetMax);
        return rect;
    }
    // A child of a fixed size, centred on a point of the parent given in fractions.
    static engine::LayoutRect& Placed(engine::SceneObject& parent, std::string name, engine::Vector2 anchor,
                                      engine::Vector2 size)
    {
        auto& rect = engine::LayoutRect::Create(parent, std::move(name));
        rect.SetAnchors(anchor, anchor);
        rect.SetSizeDelta(size);
        return rect;
    }
    // A screen: a full-canvas object with a canvas group, in the given condition.
    engine::CanvasGroup& Screen(std::string name, float alpha, bool interactable, bool blocks)
    {
        auto& rect = Stretched(canvas.Object(), std::move(name));
        auto* group = rect.Object().AddComponent<engine::CanvasGroup>();
        group->SetAlpha(alpha);
        group->SetInteractable(interactable);
        group->SetBlocksInput(blocks);
        return *group;
    }
    // A button that counts its clicks.
    engine::Button& CountingButton(engine::SceneObject& parent, std::string name, engine::Vector2 anchor,
                                   int& clicks)
    {
        auto& rect = Placed(parent, std::move(name), anchor, {200.0f, 100.0f});
        auto* button = rect.Object().AddComponent<engine::Button>();
        connections += button->OnClick().Connect([&clicks] { ++clicks; });
        return *button;
    }
    engine::Vector2 CentreOf(const engine::Component& c)
    {
        return Get<engine::LayoutRect>(c.Object()).ScreenRect().Center();
    }
};

} // namespace ui_tests
