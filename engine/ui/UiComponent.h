#pragma once

#include "engine/core/Component.h"

namespace engine {

// Base of the components that make up the UI tree. The kind lets the layout, drawing and tap
// walks sort an object's components in one pass instead of asking for each type in turn.
class UiComponent : public Component
{
public:
    enum class Kind
    {
        LayoutRect,
        Canvas,
        CanvasScaler,
        CanvasGroup,
        Button,
        Image,
        Label,
        ScrollView,
        ScrollBar,
        VerticalLayout
    };

    virtual Kind UiKind() const = 0;

    // The component as a UI component, or null: what a dynamic cast gives, for the walks that ask
    // it of every component of every object in every frame. The answer per type is remembered.
    static UiComponent* From(Component* component);
};

} // namespace engine
