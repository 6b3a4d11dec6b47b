/*
 * Reaches the engine through the object's scene; destroying only sets flags, which the
 * end-of-frame flush acts on.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace engine {

// Needs m_Object set, and therefore so does Destroy.
Engine& Component::GetEngine() const
{
    return m_Object->GetScene().GetEngine();
}

bool Component::IsActiveAndEnabled() const
{
    return IsAlive() && m_Enabled && m_Object && m_Object->ActiveInHierarchy();
}

void Component::Destroy()
{
    if (!IsAlive())
        return;
    m_PendingDestroy = true;
    GetEngine().MarkDestroyPending();
}

} // namespace engine
