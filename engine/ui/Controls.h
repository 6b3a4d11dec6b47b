#pragma once

#include "engine/core/Component.h"
#include "engine/core/ConnectionList.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeName.h"

#include <cstddef>
#include <functional>
#include <string_view>

namespace engine {

class Button;

// The one way a screen's controls are wired: found below the screen's object by path, their
// clicks connected for as long as the screen lives (the connections are kept here, on the screen's
// object, and dropped with it).
//
// A control the path does not reach is a fault of the scene's layout, never something to step
// over: the miss is logged as an error naming the path and the screen, and a debug build (every
// test build) stops there and then. A release build carries on without that control.
class Controls : public Component
{
public:
    // The wiring of the controls below `screen`, added to it on first use.
    static Controls& Of(SceneObject& screen);

    // The component T on the object at `path` (direct child names joined by '/') below the
    // screen; null, after failing as described above, when there is none.
    template <class T> T* Find(std::string_view path) const
    {
        SceneObject* object = Object().Find(path);
        T* component = object ? object->GetComponent<T>() : nullptr;
        if (!component)
            Missing(path, object != nullptr, FullTypeName<T>());
        return component;
    }

    // Runs `handler` on every click of the button at `path`; the button, or null when missing.
    Button* OnClick(std::string_view path, std::function<void()> handler);
    // Runs `handler` on every click of a button the screen already holds.
    Button& OnClick(Button& button, std::function<void()> handler);
    // Keeps any other connection for as long as the screen lives.
    void Keep(Connection connection) { m_Connections.Add(std::move(connection)); }
    std::size_t ConnectionCount() const { return m_Connections.Size(); }

    // A copy starts unwired: the handlers point into the original.
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Controls>(); }

protected:
    void OnDestroyed() override { m_Connections.Clear(); }

private:
    void Missing(std::string_view path, bool objectFound, std::string_view typeName) const;

    ConnectionList m_Connections;
};

} // namespace engine
