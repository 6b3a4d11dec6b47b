#pragma once

#include "engine/core/Signal.h"
#include "engine/ui/UiComponent.h"

#include <cstddef>
#include <memory>

namespace engine {

// A control that runs its click handlers when tapped. Its rectangle catches taps, and so do the
// tap targets below it (its image, its label if that catches taps): a tap on any of them presses
// this button. It reacts only while it is interactable in the hierarchy: its own flag on, the
// component enabled, its object active, and every canvas group above it interactable. A button
// that does not react still swallows the tap.
//
// Its clicks are a signal: handlers run in the order they were connected, each for as long as
// its connection is held. A copy of a button (a row made from a template) starts with no
// handlers: they hold pointers into the original, so whoever wires the template wires each copy
// again.
class Button : public UiComponent
{
public:
    Kind UiKind() const override { return Kind::Button; }

    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool interactable) { m_Interactable = interactable; }
    bool IsInteractableInHierarchy() const;

    Signal<>& OnClick() { return m_OnClick; }
    size_t ClickHandlerCount() const { return m_OnClick.ConnectionCount(); }

    // Presses the button as a tap would: emits OnClick if it reacts now. Returns whether it did.
    bool Press();

    std::unique_ptr<Component> Clone() const override;

private:
    bool m_Interactable = true;
    Signal<> m_OnClick;
};

} // namespace engine
