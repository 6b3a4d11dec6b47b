#pragma once

#include "engine/ui/UiComponent.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// A control that runs its click handlers when tapped. Its rectangle catches taps, and so do the
// tap targets below it (its image, its label if that catches taps): a tap on any of them presses
// this button. It reacts only while it is interactable in the hierarchy: its own flag on, the
// component enabled, its object active, and every canvas group above it interactable. A button
// that does not react still swallows the tap.
//
// Handlers are plain functions run in the order they were added. A copy of a button (a row made
// from a template) starts with no handlers: the functions hold pointers into the original, so
// whoever wires the template wires each copy again.
class Button : public UiComponent
{
public:
    using Handler = std::function<void()>;

    Kind UiKind() const override { return Kind::Button; }

    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool interactable) { m_Interactable = interactable; }
    bool IsInteractableInHierarchy() const;

    // Returns an id for RemoveClickHandler.
    int AddClickHandler(Handler handler);
    void RemoveClickHandler(int id);
    void ClearClickHandlers() { m_Handlers.clear(); }
    size_t ClickHandlerCount() const { return m_Handlers.size(); }

    // Presses the button as a tap would: runs the handlers if it reacts now. Returns whether it
    // did. Handlers added or removed by a handler take effect from the next press.
    bool Press();

    std::unique_ptr<Component> Clone() const override;

private:
    bool m_Interactable = true;
    int m_NextHandlerId = 1;
    std::vector<std::pair<int, Handler>> m_Handlers;
};

} // namespace engine
