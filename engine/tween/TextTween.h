#pragma once

#include "engine/tween/TextReveal.h"
#include "engine/tween/Timeline.h"

#include <memory>
#include <string>

namespace engine {

class Label;

// Rewrites a label's text: reads the old text when it starts playing, then steps through the
// in-between texts of TextReveal, writing the label only when the step changes.
class TextTween final : public Timeline
{
public:
    TextTween(Label& label, std::string text);

    const char* KindName() const override { return "Tween"; }

protected:
    void Render(double from, double to, bool fromInclusive, bool forward, bool callbacks) override;

private:
    Label* m_Label;
    std::string m_Text;
    std::unique_ptr<TextReveal> m_Reveal;
    size_t m_Step = 0;
};

} // namespace engine
