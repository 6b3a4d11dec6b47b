#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <mutex>

namespace engine {

namespace {
Engine* g_Current = nullptr;
unsigned g_RunId = 0;

std::vector<std::function<void()>>& RunResets()
{
    static std::vector<std::function<void()>> resets;
    return resets;
}
std::mutex& RunResetsMutex()
{
    static std::mutex m;
    return m;
}
} // namespace

Engine::Engine() : m_Scene(std::make_unique<Scene>(*this))
{
    ++g_RunId;
    g_Current = this;
    std::vector<std::function<void()>> resets;
    {
        std::lock_guard lock(RunResetsMutex());
        resets = RunResets();
    }
    for (auto& reset : resets)
        reset();
}

Engine::~Engine()
{
    // The scene goes first: destroy hooks may still use services.
    m_Scene->DestroyAll();
    m_Scene.reset();
    m_Systems.clear();
    m_Services.clear();
    if (g_Current == this)
        g_Current = nullptr;
}

Engine* Engine::Current()
{
    return g_Current;
}

unsigned Engine::RunId()
{
    return g_RunId;
}

void Engine::OnNewRun(std::function<void()> reset)
{
    std::lock_guard lock(RunResetsMutex());
    RunResets().push_back(std::move(reset));
}

void Engine::RegisterForStart(Component& component)
{
    m_PendingStart.push_back(component.Ref());
}

void Engine::RunPendingStarts()
{
    // Starting may add components; those start in the same pass. The bound guards against a
    // start hook that adds a component every time it runs.
    for (int pass = 0; pass < 64 && !m_PendingStart.empty(); ++pass) {
        std::vector<WeakRef<Component>> pending;
        pending.swap(m_PendingStart);
        std::vector<WeakRef<Component>> waiting;
        bool startedAny = false;
        for (auto& ref : pending) {
            Component* c = ref.Get();
            if (!c || !c->IsAlive() || c->m_Started)
                continue;
            if (!c->IsActiveAndEnabled()) {
                waiting.push_back(ref);
                continue;
            }
            c->m_Started = true;
            startedAny = true;
            c->OnStarted();
        }
        m_PendingStart.insert(m_PendingStart.begin(), waiting.begin(), waiting.end());
        if (!startedAny)
            break;
    }
}

void Engine::RunSystems(bool early, double dt)
{
    std::vector<System> systems;
    for (const auto& s : m_Systems)
        if ((s.order < 0) == early)
            systems.push_back(s);
    std::stable_sort(systems.begin(), systems.end(),
                     [](const System& a, const System& b) { return a.order < b.order; });
    for (auto& s : systems) {
        bool stillThere =
            std::any_of(m_Systems.begin(), m_Systems.end(), [&](const System& x) { return x.id == s.id; });
        if (stillThere && s.tick)
            s.tick(dt);
    }
}

void Engine::Step(double seconds)
{
    if (seconds < 0)
        seconds = 0;
    m_DeltaTime = seconds;
    m_Time += seconds;
    ++m_FrameCount;

    m_Queue.Drain();
    RunSystems(true, seconds);
    RunPendingStarts();

    // Objects on their way out, inactive ones and everything below them sit this frame out. The
    // list is about as long as last frame's, so it is sized once instead of grown every frame.
    std::vector<WeakRef<Component>> updating;
    updating.reserve(m_LastUpdating);
    for (const auto& root : m_Scene->Roots())
        CollectUpdating(*root, updating);
    m_LastUpdating = updating.size();
    for (auto& ref : updating)
        if (Component* c = ref.Get(); c && c->IsActiveAndEnabled())
            c->OnUpdate(seconds);

    RunSystems(false, seconds);
    FlushDestroyed();
}

void Engine::CollectUpdating(SceneObject& object, std::vector<WeakRef<Component>>& out)
{
    if (!object.IsAlive() || !object.Active())
        return;
    // Every component and object of the scene passes here each frame: each is reached through its
    // owning pointer once (an unoptimised build pays a call chain for every dereference).
    for (const auto& owned : object.Components()) {
        Component* c = owned.get();
        if (c->IsAlive() && c->Enabled() && c->IsStarted())
            out.push_back(c->Ref());
    }
    for (const auto& child : object.Children())
        CollectUpdating(*child.get(), out);
}

void Engine::Advance(double seconds, double frame)
{
    if (frame <= 0)
        frame = 1.0 / 60.0;
    // Whole frames, then the remainder, so that the clock lands exactly where it was asked.
    long frames = static_cast<long>(seconds / frame + 1e-9);
    for (long i = 0; i < frames; ++i)
        Step(frame);
    double rest = seconds - static_cast<double>(frames) * frame;
    if (rest > 1e-12)
        Step(rest);
}

void Engine::FlushDestroyed()
{
    if (!m_DestroyPending)
        return;
    m_DestroyPending = false;
    m_Scene->Sweep();
}

void Engine::Quit()
{
    if (m_Quitting)
        return;
    m_Quitting = true;
    m_QuitRequested = true;
    std::vector<WeakRef<Component>> all;
    for (const auto& root : m_Scene->Roots())
        root->Walk([&](SceneObject& o) {
            for (const auto& c : o.Components())
                if (c->IsAlive())
                    all.push_back(c->Ref());
        });
    for (auto& ref : all)
        if (Component* c = ref.Get(); c && !c->m_QuitCalled) {
            c->m_QuitCalled = true;
            c->OnApplicationQuit();
        }
}

int Engine::AddSystem(int order, std::function<void(double)> tick)
{
    int id = m_NextSystemId++;
    m_Systems.push_back({id, order, std::move(tick)});
    return id;
}

void Engine::RemoveSystem(int id)
{
    std::erase_if(m_Systems, [id](const System& s) { return s.id == id; });
}

} // namespace engine
