/*
 * Implements a node that owns its components and children and points back to its parent without
 * owning it. Destroy only marks the object and notifies the engine; a later sweep runs the destroy
 * hooks over the marked subtree, and the list holding it then erases it. New components pass
 * through Attach, which links them to the object before their creation hook runs. Sibling order is
 * the order in the owning vector, either the parent's children or the scene's roots.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name, SceneObject* parent)
    : m_Scene(&scene), m_Name(std::move(name)), m_Parent(parent)
{
}

SceneObject::~SceneObject()
{
    // Children first, then our own components, each losing its references before it goes.
    m_Children.clear();
    // All components expire before the first is freed, so the destructor of one cannot reach a
    // sibling through a WeakRef. No destroy hooks run here; RunDestroyHooks has to come earlier.
    for (auto& c : m_Components)
        c->m_Lifetime.Expire();
    m_Components.clear();
    m_Lifetime.Expire();
}

bool SceneObject::ActiveInHierarchy() const
{
    // One inactive ancestor is enough to make the object inactive, whatever its own flag says.
    for (const SceneObject* o = this; o; o = o->m_Parent)
        if (!o->m_Active)
            return false;
    return true;
}

void SceneObject::Destroy()
{
    // A repeated call changes nothing and does not notify the engine again.
    if (!IsAlive())
        return;
    m_PendingDestroy = true;
    m_Scene->GetEngine().MarkDestroyPending();
}

SceneObject& SceneObject::CreateChild(std::string name)
{
    m_Children.push_back(std::make_unique<SceneObject>(*m_Scene, std::move(name), this));
    return *m_Children.back();
}

void SceneObject::SetParent(SceneObject* parent)
{
    m_Scene->Reparent(*this, parent);
}

int SceneObject::SiblingIndex() const
{
    const auto& list = m_Parent ? m_Parent->m_Children : m_Scene->m_Roots;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

void SceneObject::SetSiblingIndex(int index)
{
    auto& list = m_Parent ? m_Parent->m_Children : m_Scene->m_Roots;
    int current = SiblingIndex();
    if (current < 0)
        return;
    auto self = std::move(list[static_cast<size_t>(current)]);
    list.erase(list.begin() + current);
    // The index counts positions after the object was taken out. Moving A to 1 in A, B, C leaves
    // B, C and gives B, A, C; an index of 9 is clamped to 2, the end.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, std::move(self));
}

SceneObject* SceneObject::Child(std::string_view name) const
{
    for (const auto& child : m_Children)
        if (child->IsAlive() && child->m_Name == name)
            return child.get();
    return nullptr;
}

SceneObject* SceneObject::Find(std::string_view path) const
{
    const SceneObject* current = this;
    // An empty path returns this object itself. A missing or dead child makes current null and
    // ends the loop.
    while (!path.empty() && current) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        current = current->Child(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(current);
}

std::string SceneObject::Path() const
{
    return m_Parent ? m_Parent->Path() + "/" + m_Name : m_Name;
}

Component* SceneObject::AddClonedComponent(std::unique_ptr<Component> component)
{
    Component* raw = component.get();
    Attach(std::move(component));
    return raw;
}

void SceneObject::Attach(std::unique_ptr<Component> component)
{
    // Taken before the move empties the unique_ptr. It stays valid when the vector grows, since
    // only the owning pointers are relocated.
    Component* raw = component.get();
    raw->m_Object = this;
    // Attached before the creation hook runs, so that the hook can already find it by lookup.
    m_Components.push_back(std::move(component));
    m_Scene->GetEngine().RegisterForStart(*raw);
    raw->OnCreated();
}

void SceneObject::Walk(const std::function<void(SceneObject&)>& visit)
{
    visit(*this);
    // Index loop: the visitor may add children.
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->Walk(visit);
}

void SceneObject::RunDestroyHooks()
{
    if (m_Destroyed)
        return;
    // Set before any hook runs, so a hook that leads back here returns at once and no component is
    // told twice.
    m_Destroyed = true;
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->RunDestroyHooks();
    // The children's hooks have run by now, but the children still exist until the caller erases
    // this object.
    for (size_t i = 0; i < m_Components.size(); ++i) {
        Component& c = *m_Components[i];
        if (c.m_Destroyed)
            continue;
        c.m_Destroyed = true;
        c.OnDestroyed();
        c.m_Lifetime.Expire();
    }
    // Expires last, so the hooks above can still resolve references to this object.
    m_Lifetime.Expire();
}

void SceneObject::Sweep()
{
    for (size_t i = 0; i < m_Components.size(); ++i) {
        Component& c = *m_Components[i];
        if (c.m_PendingDestroy && !c.m_Destroyed) {
            c.m_Destroyed = true;
            c.OnDestroyed();
            c.m_Lifetime.Expire();
        }
    }
    // Erased after the loop, so the indices hold while hooks run and a hook still finds its
    // siblings in the list.
    std::erase_if(m_Components, [](const auto& c) { return c->m_Destroyed; });
    for (size_t i = 0; i < m_Children.size(); ++i) {
        // A marked child is destroyed as a whole subtree; the others are searched further down.
        if (m_Children[i]->m_PendingDestroy)
            m_Children[i]->RunDestroyHooks();
        else
            m_Children[i]->Sweep();
    }
    std::erase_if(m_Children, [](const auto& c) { return c->m_Destroyed; });
}

} // namespace engine
