#include "engine/ui/UiComponent.h"

#include <array>
#include <cstdint>
#include <typeinfo>

namespace engine {

UiComponent* UiComponent::From(Component* component)
{
    if (!component)
        return nullptr;
    // A cast across the hierarchy compares type names on the way, which adds up over thousands
    // of elements a frame. Whether a type is a UI component never changes, so a small table keyed
    // by the type remembers it; a slot taken by another type is simply asked again.
    struct Slot
    {
        const std::type_info* type = nullptr;
        bool ui = false;
    };
    thread_local std::array<Slot, 64> slots;
    const std::type_info* type = &typeid(*component);
    Slot& slot = slots[(reinterpret_cast<std::uintptr_t>(type) >> 4) % slots.size()];
    if (slot.type != type) {
        slot.type = type;
        slot.ui = dynamic_cast<UiComponent*>(component) != nullptr;
    }
    // Component is a single, non-virtual base of every UI component, so the downcast is exact.
    return slot.ui ? static_cast<UiComponent*>(component) : nullptr;
}

} // namespace engine
