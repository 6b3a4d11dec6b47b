#pragma once

#include "engine/tween/Timeline.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A timeline of children placed at positions: tweens, nested sequences and callbacks. Its
// duration reaches to the end of its last child or interval. Its ease (linear unless set) bends
// its whole clock; the children keep their own eases on top.
class SequenceTimeline final : public Timeline
{
public:
    SequenceTimeline();

    const char* KindName() const override { return "Sequence"; }

    // The end of what has been added so far, where Append places the next child.
    double End() const { return m_End; }
    // Where the last placed child starts, where Join places the next one.
    double LastStart() const { return m_LastStart; }

    // Checks and places a child; false (with the reason logged) when it cannot be added.
    bool Add(const std::shared_ptr<Timeline>& child, double position);
    bool AddCallback(std::function<void()> callback, double position);
    bool AddInterval(double seconds);

protected:
    void Render(double from, double to, bool fromInclusive, bool forward, bool callbacks) override;
    void Prepare() override;

private:
    struct Child
    {
        double start = 0.0;
        std::shared_ptr<Timeline> timeline; // null for a callback
        std::function<void()> callback;
    };
    bool CanChange(const char* what);
    void Extend(double end);

    std::vector<Child> m_Children;
    double m_End = 0.0;
    double m_LastStart = 0.0;
};

} // namespace engine
