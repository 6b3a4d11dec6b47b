#pragma once

#include "engine/render/RenderTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// One call of a frame as OverdrawCuller holds it until the frame is drawn, with what the culler
// decided about it. Kept whole in a FrameRecord, so that the next frame can tell which calls
// changed and where they drew.
struct DrawCall
{
    // Canvas edges (output pixels in the window layer).
    struct Edges
    {
        float left;
        float top;
        float right;
        float bottom;
        bool Inside(const Edges& o) const
        {
            return left >= o.left && top >= o.top && right <= o.right && bottom <= o.bottom;
        }
    };
    enum class Kind
    {
        Fill,
        Rounded,
        Image,
        Text,
        PushClip,
        PopClip,
        WindowLayer,
        CanvasLayer
    };

    Kind kind;
    CanvasRect rect;
    Rgba color;
    float alpha = 1.0f;
    float radius = 0.0f;
    Edges visible{};
    // Drawn in the window layer: its rectangle is in output pixels.
    bool window = false;
    // A covered part left out, when `holed`.
    Edges hole{};
    bool holed = false;
    // Left out whole: a later opaque rectangle covers it.
    bool covered = false;
    // A digest of the clips (in pixels) and the layer the call is drawn in.
    std::uint64_t clips = 0;
    std::string path;
    ImageStyle image;
    std::vector<TextRun> runs;
    TextStyle text;
};

} // namespace engine
