/*
 * Turns a key name into a tap. Press walks the paths bound to the key in binding order, probes
 * each control's centre with a hit test and taps the first one that would be clicked.
 */
#include "app/KeyBindings.h"

#include "app/FindByPath.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/UiInput.h"

namespace app {

void KeyBindings::Bind(const std::string& key, const std::string& path)
{
    m_Bindings[key].push_back(path);
}

bool KeyBindings::Press(engine::Scene& scene, const std::string& key) const
{
    auto it = m_Bindings.find(key);
    if (it == m_Bindings.end())
        return false;
    // Where each control is comes from the layout: laid out once, before any is read.
    engine::UiInput::LayOut(scene);
    for (const std::string& path : it->second) {
        std::string error;
        engine::SceneObject* object = FindByPath(scene, path, error);
        // A path that is not found or is inactive just passes the turn to the next one.
        if (!object || !object->ActiveInHierarchy())
            continue;
        auto* rect = object->GetComponent<engine::LayoutRect>();
        if (!rect)
            continue;
        engine::Vector2 centre = rect->ScreenRect().Center();
        engine::TapResult probe = engine::UiInput::HitTest(scene, centre, engine::UiInput::Layout::Current);
        // The hit has to land on this control's own button; when another button covers its centre,
        // the key must not press that one instead.
        if (!probe.Clicked() || !probe.button || &probe.button->Object() != object)
            continue;
        return engine::UiInput::Tap(scene, centre, engine::UiInput::Layout::Current).Clicked();
    }
    return false;
}

} // namespace app
