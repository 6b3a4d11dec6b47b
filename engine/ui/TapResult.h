#pragma once

namespace engine {

class SceneObject;
class Button;

// What a tap reached.
struct TapResult
{
    enum class Outcome
    {
        Missed,  // nothing that catches taps lies under the point
        Blocked, // something caught the tap and nothing reacted to it
        Clicked  // a button reacted (for a hit test: would react)
    };

    Outcome outcome = Outcome::Missed;
    // The front-most element that caught the tap.
    SceneObject* target = nullptr;
    // The button the tap went to, if the target is one or lies below one.
    Button* button = nullptr;

    bool Clicked() const { return outcome == Outcome::Clicked; }
};

} // namespace engine
