/*
 * Wires click handlers to a screen's buttons and reports controls that cannot be found.
 * Connections are stored in the component that Of() finds or adds on the screen's object.
 */
#include "engine/ui/Controls.h"

#include "engine/core/Log.h"
#include "engine/ui/Button.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine {

Controls& Controls::Of(SceneObject& screen)
{
    if (auto* controls = screen.GetComponent<Controls>())
        return *controls;
    return *screen.AddComponent<Controls>();
}

Button* Controls::OnClick(std::string_view path, std::function<void()> handler)
{
    Button* button = Find<Button>(path);
    // Find() has already reported a miss; where the run carries on, the handler is dropped and the
    // caller gets null.
    if (button)
        OnClick(*button, std::move(handler));
    return button;
}

Button& Controls::OnClick(Button& button, std::function<void()> handler)
{
    Keep(button.OnClick().Connect(std::move(handler)));
    return button;
}

void Controls::Missing(std::string_view path, bool objectFound, std::string_view typeName) const
{
    const std::string where = "'" + std::string(path) + "' below " + Object().Path();
    const std::string message = objectFound
                                    ? "Controls: the object at " + where + " has no " + std::string(typeName)
                                    : "Controls: no object at " + where;
    Log::Error(message);
#ifndef NDEBUG
    // Written to stderr as well, so the reason is printed before abort() ends the process.
    std::fprintf(stderr, "%s\n", message.c_str());
    std::abort();
#endif
}

} // namespace engine
