#pragma once

#include <string_view>

namespace Quillmere::Interface {

// Something on screen that takes typed text, such as a name being entered. The keyboard's
// characters go to the one that accepts them now; while it does, Backspace erases, and Enter,
// Escape and Tab end the typing instead of doing what they do elsewhere.
class TextTarget
{
public:
    virtual ~TextTarget() = default;

    // True while a text is being typed into it and its screen is in front.
    virtual bool AcceptsText() const = 0;
    // Takes UTF-8 text as typed; false when it took none.
    virtual bool TakeText(std::string_view text) = 0;
    virtual bool EraseText() = 0;
    virtual void EndText() = 0;
};

} // namespace Quillmere::Interface
