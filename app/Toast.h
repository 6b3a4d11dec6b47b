#pragma once

#include "engine/core/Component.h"

#include <string>

namespace engine {
class CanvasGroup;
class Label;
} // namespace engine

namespace app {

// A short message over every screen (where a picture was saved, say): it shows at once, stays a
// few seconds on the game clock, then fades. It never takes a tap. A new message replaces the one
// showing and starts its time afresh.
class Toast : public engine::Component
{
public:
    static constexpr double ShowSeconds = 4.0;
    static constexpr double FadeSeconds = 0.4;

    void SetGroup(engine::CanvasGroup* group) { m_Group = group; }
    void SetLabel(engine::Label* label) { m_Label = label; }

    void Show(const std::string& text);
    bool Showing() const { return m_Left > 0.0; }

protected:
    void OnUpdate(double deltaTime) override;

private:
    engine::CanvasGroup* m_Group = nullptr;
    engine::Label* m_Label = nullptr;
    double m_Left = 0.0;
};

} // namespace app
