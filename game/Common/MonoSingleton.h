/*
 * Gives a component type one shared instance, found in the scene or created on demand. Instance
 * works through a cached weak reference, while OnDestroyed closes access for the rest of the
 * engine run. GetState reopens it when the run number changes.
 */
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/TypeName.h"
#include "engine/core/WeakRef.h"

// A lighter single-instance base: no lock, no initialisation hook, and silence once destroyed.
template <class T> class MonoSingleton : public engine::Component
{
public:
    static T* Instance()
    {
        State& s = GetState();
        if (s.destroyed)
            return nullptr;
        // Looks in the cache first, then in the scene, and creates an object only when both come
        // up empty. Without an engine the last two steps are skipped and the result can be null.
        T* instance = s.instance.Get();
        engine::Engine* engine = engine::Engine::Current();
        if (!instance && engine)
            instance = engine->GetScene().FindComponent<T>();
        if (!instance && engine) {
            engine::SceneObject& object = engine->GetScene().CreateObject(engine::ShortTypeName<T>());
            object.SetKeepAcrossScenes(true);
            instance = object.AddComponent<T>();
        }
        if (instance)
            s.instance = instance->RefAs(instance);
        return instance;
    }

protected:
    void OnDestroyed() override
    {
        State& s = GetState();
        if (T* instance = s.instance.Get(); instance && instance->IsAlive())
            instance->Destroy();
        s.instance.Reset();
        // From here on Instance returns null instead of creating a replacement, for example during
        // shutdown.
        s.destroyed = true;
    }

private:
    struct State
    {
        unsigned run = 0;
        bool destroyed = false;
        engine::WeakRef<T> instance;
    };

    static State& GetState()
    {
        static State state;
        // The static state outlives an engine run, so a new run number clears the flag and the old
        // reference.
        if (state.run != engine::Engine::RunId()) {
            state.run = engine::Engine::RunId();
            state.destroyed = false;
            state.instance.Reset();
        }
        return state;
    }
};
