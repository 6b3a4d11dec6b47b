/*
 * Sorts one object's components into typed slots, asking each live UI component for its kind once.
 * The result is built anew on each call and holds plain pointers that own nothing, so it is meant
 * for use during a walk and must not outlive the components.
 */
#include "engine/ui/UiParts.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/ScrollBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/VerticalLayout.h"

namespace engine {

UiParts UiParts::Of(const SceneObject& object)
{
    UiParts parts;
    for (const auto& c : object.Components()) {
        if (!c->IsAlive())
            continue;
        auto* ui = UiComponent::From(c.get());
        if (!ui)
            continue;
        const auto kind = ui->UiKind();
        // Handled ahead of the Enabled test, which would otherwise drop a disabled rectangle and
        // leave the object with its parent's area.
        if (kind == UiComponent::Kind::LayoutRect) {
            if (!parts.rect)
                parts.rect = static_cast<LayoutRect*>(ui);
            continue;
        }
        if (!ui->Enabled())
            continue;
        // The first component of a kind keeps the slot: of two enabled images the second is
        // ignored, but if the first is disabled it was skipped above and the second is taken. Each
        // static_cast relies on UiKind naming the component's real class, so a wrong kind would
        // give a pointer of the wrong type.
        switch (kind) {
        // Already dealt with above; listed so that the switch names each kind.
        case UiComponent::Kind::LayoutRect:
            break;
        case UiComponent::Kind::Canvas:
            parts.canvas = parts.canvas ? parts.canvas : static_cast<Canvas*>(ui);
            break;
        case UiComponent::Kind::CanvasScaler:
            parts.scaler = parts.scaler ? parts.scaler : static_cast<CanvasScaler*>(ui);
            break;
        case UiComponent::Kind::CanvasGroup:
            parts.group = parts.group ? parts.group : static_cast<CanvasGroup*>(ui);
            break;
        case UiComponent::Kind::Button:
            parts.button = parts.button ? parts.button : static_cast<Button*>(ui);
            break;
        case UiComponent::Kind::Image:
            parts.image = parts.image ? parts.image : static_cast<Image*>(ui);
            break;
        case UiComponent::Kind::Label:
            parts.label = parts.label ? parts.label : static_cast<Label*>(ui);
            break;
        case UiComponent::Kind::ScrollView:
            parts.scrollView = parts.scrollView ? parts.scrollView : static_cast<ScrollView*>(ui);
            break;
        case UiComponent::Kind::ScrollBar:
            parts.scrollBar = parts.scrollBar ? parts.scrollBar : static_cast<ScrollBar*>(ui);
            break;
        case UiComponent::Kind::VerticalLayout:
            parts.layout = parts.layout ? parts.layout : static_cast<VerticalLayout*>(ui);
            break;
        }
    }
    return parts;
}

} // namespace engine
