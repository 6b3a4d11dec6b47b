#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TypeName.h"
#include "engine/core/WeakRef.h"

#include <mutex>

// The one instance of a manager component T, found in the scene or created on first use. Each T
// has its own state, which starts afresh with every run of the engine.
template <class T> class Singleton : public engine::Component
{
public:
    // The instance; null (with a warning, at every call) once the application is quitting or a T
    // component was destroyed.
    static T* Instance()
    {
        State& s = GetState();
        // Read without the lock, before it is taken.
        if (s.shuttingDown) {
            engine::Log::Warning("[Singleton] Instance '" + engine::FullTypeName<T>() +
                                 "' already destroyed. Returning null.");
            return nullptr;
        }
        // Re-entrant: adding the component below runs its creation hook, which may read Instance
        // again on this thread while we hold the lock.
        std::lock_guard lock(s.lock);
        T* instance = s.instance.Get();
        engine::Engine* engine = engine::Engine::Current();
        if (!instance && engine)
            instance = engine->GetScene().FindComponent<T>();
        if (!instance && engine) {
            engine::SceneObject& object = engine->GetScene().CreateObject(std::string());
            instance = object.AddComponent<T>();
            object.SetName(engine::FullTypeName<T>() + " (Singleton)");
            object.SetKeepAcrossScenes(true);
        }
        if (instance)
            s.instance = instance->RefAs(instance);
        return instance;
    }

protected:
    // Marks T initialised. Overrides call it as one of their steps.
    virtual void Initialize() { GetState().initialized = true; }

    static bool IsInitialized() { return GetState().initialized; }
    static bool IsShuttingDown() { return GetState().shuttingDown; }

    void OnCreated() override
    {
        if (!GetState().initialized)
            Initialize();
    }
    void OnApplicationQuit() override { GetState().shuttingDown = true; }
    void OnDestroyed() override { GetState().shuttingDown = true; }

private:
    struct State
    {
        unsigned run = 0;
        bool initialized = false;
        bool shuttingDown = false;
        std::recursive_mutex lock;
        engine::WeakRef<T> instance;
    };

    static State& GetState()
    {
        static State state;
        if (state.run != engine::Engine::RunId()) {
            state.run = engine::Engine::RunId();
            state.initialized = false;
            state.shuttingDown = false;
            state.instance.Reset();
        }
        return state;
    }
};
