/*
 * Keeps the root objects of the scene tree and carries out what changes the lists objects live in:
 * creating, copying, moving, changing scenes and removing. Removal takes two steps: the destroy
 * hooks run over a subtree while its objects still exist, then the entries flagged as destroyed
 * are erased. Sweep does this for objects marked earlier, Load and DestroyAll do it to roots at
 * once.
 */
#include "engine/core/Scene.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace engine {

Scene::~Scene()
{
    DestroyAll();
}

SceneObject& Scene::CreateObject(std::string name)
{
    m_Roots.push_back(std::make_unique<SceneObject>(*this, std::move(name), nullptr));
    return *m_Roots.back();
}

namespace {
SceneObject& CopyTree(Scene& scene, const SceneObject& original, SceneObject* parent, std::string name)
{
    SceneObject& copy = parent ? parent->CreateChild(std::move(name)) : scene.CreateObject(std::move(name));
    copy.SetActive(original.Active());
    for (const auto& c : original.Components()) {
        // A component already marked for destruction is left out of the copy, as are dead children
        // below.
        if (!c->IsAlive())
            continue;
        if (auto cloned = c->Clone())
            copy.AddClonedComponent(std::move(cloned));
    }
    for (const auto& child : original.Children())
        if (child->IsAlive())
            CopyTree(scene, *child, &copy, child->Name());
    return copy;
}

void RedirectTree(const SceneObject& originalRoot, SceneObject& copyRoot, SceneObject& node)
{
    // The two roots stay the same through the recursion, so a component deep in the copy can still
    // relate a reference to the whole original and the whole copy.
    for (const auto& c : node.Components())
        c->AfterClone(originalRoot, copyRoot);
    for (const auto& child : node.Children())
        RedirectTree(originalRoot, copyRoot, *child);
}
} // namespace

SceneObject& Scene::Instantiate(const SceneObject& original, SceneObject* parent, std::string name)
{
    // The copy is complete before the first AfterClone runs; redirecting while copying would meet
    // branches that do not exist yet.
    SceneObject& copy = CopyTree(*this, original, parent, name.empty() ? original.Name() : std::move(name));
    RedirectTree(original, copy, copy);
    return copy;
}

SceneObject* Scene::FindRoot(std::string_view name) const
{
    for (const auto& root : m_Roots)
        if (root->IsAlive() && root->Name() == name)
            return root.get();
    return nullptr;
}

SceneObject* Scene::Find(std::string_view path) const
{
    auto slash = path.find('/');
    // "UI/Menu/Title" looks up the root "UI" and hands it "Menu/Title". Without a slash, substr
    // takes the whole path as the root's name.
    SceneObject* root = FindRoot(path.substr(0, slash));
    if (!root || slash == std::string_view::npos)
        return root;
    return root->Find(path.substr(slash + 1));
}

void Scene::Load(const std::function<void(Scene&)>& build)
{
    // Unload: every root that is not kept goes now, with its destroy hooks.
    for (size_t i = 0; i < m_Roots.size(); ++i)
        if (!m_Roots[i]->KeepAcrossScenes())
            m_Roots[i]->RunDestroyHooks();
    std::erase_if(m_Roots, [](const auto& r) { return r->m_Destroyed; });
    if (build)
        build(*this);
}

void Scene::Sweep()
{
    // A marked root goes with everything below it; an unmarked one is searched for marked
    // components and children.
    for (size_t i = 0; i < m_Roots.size(); ++i) {
        if (m_Roots[i]->m_PendingDestroy)
            m_Roots[i]->RunDestroyHooks();
        else
            m_Roots[i]->Sweep();
    }
    std::erase_if(m_Roots, [](const auto& r) { return r->m_Destroyed; });
}

void Scene::DestroyAll()
{
    // Kept roots go too. The index loop stays valid if a hook adds a root, and reaches that root
    // as well.
    for (size_t i = 0; i < m_Roots.size(); ++i)
        m_Roots[i]->RunDestroyHooks();
    m_Roots.clear();
}

std::unique_ptr<SceneObject> Scene::Detach(SceneObject& object)
{
    auto& list = object.m_Parent ? object.m_Parent->m_Children : m_Roots;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == &object) {
            // Ownership is taken out before the erase, which would otherwise delete the object.
            auto owned = std::move(*it);
            list.erase(it);
            return owned;
        }
    }
    return nullptr;
}

void Scene::Reparent(SceneObject& object, SceneObject* parent)
{
    // Walks up from the new parent. If the object is met there, the move would make it own itself
    // through its descendants and cut the branch off the tree.
    for (SceneObject* p = parent; p; p = p->m_Parent) {
        if (p == &object) {
            Log::Error("Cannot move '" + object.Path() + "' below itself");
            return;
        }
    }
    auto owned = Detach(object);
    if (!owned)
        return;
    // Changed only after Detach, which finds the owning list through the old parent.
    object.m_Parent = parent;
    if (parent)
        parent->m_Children.push_back(std::move(owned));
    else
        m_Roots.push_back(std::move(owned));
}

} // namespace engine
