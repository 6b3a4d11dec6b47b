#pragma once

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scene.h"

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;

// One run of the game: the scene, the game clock, the main-thread queue, the frame systems
// (HTTP polling, timelines, ...) and the backends installed as services. Exactly one engine is
// current at a time; creating one starts a new run, which also resets every per-run static
// state registered with OnNewRun().
class Engine
{
public:
    Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // The current engine, or null when none exists.
    static Engine* Current();
    // Increases with every engine created; per-run static state compares against it.
    static unsigned RunId();

    Scene& GetScene() { return *m_Scene; }
    MainThreadQueue& Queue() { return m_Queue; }

    // Game clock: seconds of game time since the run started, and the last frame's step.
    double Time() const { return m_Time; }
    double DeltaTime() const { return m_DeltaTime; }
    long FrameCount() const { return m_FrameCount; }

    // Runs one frame that advances the game clock by `seconds`: drain the main-thread queue, run
    // the early systems, start pending components, update components, run the late systems,
    // then destroy what was asked to be destroyed.
    void Step(double seconds);
    // Advances the clock by `seconds` in frames of at most `frame` seconds.
    void Advance(double seconds, double frame = 1.0 / 60.0);

    // Runs every live component's application-quit hook once and marks the run as quitting.
    void Quit();
    bool QuitRequested() const { return m_QuitRequested; }
    // Asks the frame loop to stop; the loop then calls Quit().
    void RequestQuit() { m_QuitRequested = true; }
    bool Quitting() const { return m_Quitting; }

    // Frame systems: order < 0 runs before component updates, order >= 0 after them.
    int AddSystem(int order, std::function<void(double)> tick);
    void RemoveSystem(int id);

    // Backends and facilities shared by the run, looked up by type.
    template <class T> void SetService(std::shared_ptr<T> service)
    {
        m_Services[std::type_index(typeid(T))] = std::move(service);
    }
    template <class T> T* Service() const
    {
        auto it = m_Services.find(std::type_index(typeid(T)));
        return it == m_Services.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // Registers a function run whenever a new engine (a new run) is created.
    static void OnNewRun(std::function<void()> reset);

    // Called by SceneObject when a component is attached.
    void RegisterForStart(Component& component);
    // Runs the start hooks of pending components now (the frame does this itself).
    void RunPendingStarts();
    // Finishes pending destructions now (the frame does this at its end).
    void FlushDestroyed();
    void MarkDestroyPending() { m_DestroyPending = true; }

private:
    struct System
    {
        int id;
        int order;
        std::function<void(double)> tick;
    };
    void RunSystems(bool early, double dt);
    // The started, enabled components of an active object and of its active descendants.
    static void CollectUpdating(SceneObject& object, std::vector<WeakRef<Component>>& out);

    std::unique_ptr<Scene> m_Scene;
    MainThreadQueue m_Queue;
    double m_Time = 0.0;
    double m_DeltaTime = 0.0;
    long m_FrameCount = 0;
    bool m_QuitRequested = false;
    bool m_Quitting = false;
    bool m_DestroyPending = false;
    std::vector<System> m_Systems;
    int m_NextSystemId = 1;
    std::vector<WeakRef<Component>> m_PendingStart;
    size_t m_LastUpdating = 0;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_Services;
};

} // namespace engine
