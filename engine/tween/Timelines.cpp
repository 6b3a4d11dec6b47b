#include "engine/tween/Timelines.h"

#include "engine/core/Engine.h"
#include "engine/tween/Timeline.h"

#include <algorithm>

namespace engine {

Timelines::~Timelines() = default;

Timelines& Timelines::Of(Engine& engine)
{
    if (auto* timelines = engine.Service<Timelines>())
        return *timelines;
    auto timelines = std::make_shared<Timelines>();
    Timelines* raw = timelines.get();
    engine.SetService<Timelines>(std::move(timelines));
    engine.AddSystem(SystemOrder, [raw](double dt) { raw->Update(dt); });
    return *raw;
}

Timelines* Timelines::Current()
{
    Engine* engine = Engine::Current();
    return engine ? &Of(*engine) : nullptr;
}

void Timelines::Add(std::shared_ptr<Timeline> timeline)
{
    if (!timeline || timeline->m_Registered)
        return;
    timeline->m_Registered = true;
    m_Timelines.push_back(std::move(timeline));
}

void Timelines::Update(double deltaTime)
{
    if (m_Updating)
        return;
    m_Updating = true;
    // Timelines added by callbacks during this pass land past `count` and wait for the next one.
    const size_t count = m_Timelines.size();
    bool prune = false;
    for (size_t i = 0; i < count; ++i) {
        Timeline* t = m_Timelines[i].get();
        if (t->m_Parent || t->m_State == Timeline::State::Ended) {
            prune = true;
            continue;
        }
        // The short way of most tweens first; Tick takes every other case.
        if (t->m_State == Timeline::State::Playing && t->m_Loops == 1 && t->Advance(deltaTime))
            continue;
        t->Tick(deltaTime);
        prune = prune || t->m_State == Timeline::State::Ended;
    }
    // Most frames end nothing; the list is only walked again when something has to go.
    auto gone = [](const std::shared_ptr<Timeline>& t) {
        return t->m_Parent != nullptr || t->m_State == Timeline::State::Ended;
    };
    for (size_t i = count; i < m_Timelines.size() && !prune; ++i)
        prune = gone(m_Timelines[i]);
    if (prune)
        std::erase_if(m_Timelines, gone);
    m_Updating = false;
}

size_t Timelines::ActiveCount() const
{
    return static_cast<size_t>(std::count_if(m_Timelines.begin(), m_Timelines.end(), [](const auto& t) {
        return t->m_Parent == nullptr && t->m_State != Timeline::State::Ended;
    }));
}

void Timelines::KillAll()
{
    auto all = m_Timelines;
    for (auto& t : all)
        if (!t->m_Parent)
            t->Kill();
}

} // namespace engine
