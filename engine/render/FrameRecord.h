#pragma once

#include "engine/render/DrawCall.h"

#include <cstdint>
#include <vector>

namespace engine {

// The calls of the frame a backend's output still holds, kept by the backend for the culler of
// the next frame (Renderer::LastFrame): a frame whose calls are those of this one but for a few
// is drawn only over the pixels those few touched, then and now. The backend empties it whenever
// its output stops holding that frame (another frame begun without it, a resize, dropped caches).
struct FrameRecord
{
    bool valid = false;
    // The frame's start: output and canvas size, reference size, bar and background colours.
    std::uint64_t start = 0;
    std::vector<DrawCall> calls;
    // Each call's own digest (its pixels, its clips, what the culler decided about it).
    std::vector<std::uint64_t> digests;
    // The output pixels each call may touch, where worked out already (`bounded`).
    std::vector<PixelRect> bounds;
    std::vector<bool> bounded;

    // Whether a frame is best drawn over the last one when `changed` of its `output` pixels may
    // differ: a third of the output drawn anew costs about what one copy of a kept picture and
    // the calls after it do.
    static bool Worth(long changed, long output) { return 3 * changed <= output; }

    void Clear()
    {
        valid = false;
        calls.clear();
        digests.clear();
        bounds.clear();
        bounded.clear();
    }
};

} // namespace engine
