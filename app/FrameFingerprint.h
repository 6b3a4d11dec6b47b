#pragma once

#include <cstdint>

namespace engine {
class Scene;
class TestAdsNetwork;
} // namespace engine

namespace app {

// A digest of everything a frame would draw: every visible picture, fill and text with its place,
// alpha and colours, the background, the advertisements on screen and the output size. Two
// frames with the same digest look the same, so the window loop draws a frame only when the
// digest changed and a still screen costs no drawing at all.
class FrameFingerprint
{
public:
    static uint64_t Of(engine::Scene& scene, const engine::TestAdsNetwork* ads, int width, int height);
};

} // namespace app
