/*
 * Gives game code a store in every case: the current engine's, an in-memory one installed there
 * when missing, or a shared static one without an engine.
 */
#include "engine/save/SaveData.h"

#include "engine/core/Engine.h"

#include <memory>

namespace engine {

SaveStore& SaveData::Store()
{
    Engine* engine = Engine::Current();
    if (!engine) {
        static std::unique_ptr<SaveStore> detached = SaveStore::OpenInMemory();
        return *detached;
    }
    if (auto* store = engine->Service<SaveStore>())
        return *store;
    engine->SetService<SaveStore>(std::shared_ptr<SaveStore>(SaveStore::OpenInMemory()));
    return *engine->Service<SaveStore>();
}

} // namespace engine
