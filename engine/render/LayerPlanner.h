#pragma once

#include "engine/render/Renderer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

// Decides, for a backend that can keep one picture of the output, which frames start from it and
// when it is redrawn. A frame arrives as the digests of its prefixes (Renderer::BeginFrameFromLayer).
// The picture stands for the first calls of the frame it was cut from; a frame that begins with
// the same calls starts from it. The picture is cut anew where a frame's calls stopped repeating
// the previous frame's: what stayed the same for two frames is likely to stay the same for more
// (a still background under a fading or moving part), and cutting costs a copy, so it is cut only
// when it would take in at least `MinGain` more calls than the picture already holds.
class LayerPlanner
{
public:
    static constexpr std::size_t MinGain = 8;

    Renderer::LayerPlan Plan(const std::vector<std::uint64_t>& prefixes);
    // A frame drawn without the picture (over the last frame): it is the previous one from now on.
    void Skip(const std::vector<std::uint64_t>& prefixes);
    // The picture the last plan asked to keep is now on the output and kept.
    void Kept();
    // The kept picture is gone (the output was resized, the caches dropped).
    void Forget();
    bool Pending() const { return m_Pending.has_value(); }

private:
    struct Picture
    {
        std::uint64_t digest = 0;
        std::size_t count = 0;
    };
    std::vector<std::uint64_t> m_Previous;
    std::optional<Picture> m_Kept;
    std::optional<Picture> m_Pending;
};

} // namespace engine
