#pragma once

#include "engine/tween/Ease.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class Engine;
class Timeline;

// The timelines service of one engine run: it owns every tween and sequence that plays on its
// own and advances them once a frame, after the components' updates, by the frame's step of
// the game clock. A timeline created before a frame's update is advanced by that whole frame;
// one created during the update (by a callback) first moves in the next frame.
//
// Its one setting is the default ease that new tweens start with (quadratic out).
class Timelines
{
public:
    // The frame-system order: after component updates, before late systems with higher orders.
    static constexpr int SystemOrder = 100;

    Timelines() = default;
    Timelines(const Timelines&) = delete;
    Timelines& operator=(const Timelines&) = delete;
    // Timelines still running when the run ends are dropped without their callbacks: what they
    // would call is being torn down.
    ~Timelines();

    // The service of an engine, installed (with its frame system) on first use.
    static Timelines& Of(Engine& engine);
    // The service of the current engine; null when no engine exists.
    static Timelines* Current();

    Ease DefaultEase() const { return m_DefaultEase; }
    void SetDefaultEase(Ease ease) { m_DefaultEase = ease; }

    // Advances every root timeline by `deltaTime` seconds.
    void Update(double deltaTime);
    // Root timelines that have not ended.
    size_t ActiveCount() const;
    // Kills every root timeline (their kill callbacks run).
    void KillAll();

    // Takes a new timeline; it starts at the next update unless a sequence takes it first.
    void Add(std::shared_ptr<Timeline> timeline);

private:
    std::vector<std::shared_ptr<Timeline>> m_Timelines;
    Ease m_DefaultEase = Ease::OutQuad;
    bool m_Updating = false;
};

} // namespace engine
