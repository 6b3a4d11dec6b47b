#pragma once

#include "engine/core/Component.h"

#include <memory>

namespace engine {

// Gives the object's plain colour fill (an image without a picture) rounded corners of a radius
// in canvas units.
class RoundedCorners : public Component
{
public:
    explicit RoundedCorners(float radius = 24.0f) : m_Radius(radius) {}
    float Radius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; }
    std::unique_ptr<Component> Clone() const override { return std::make_unique<RoundedCorners>(m_Radius); }

private:
    float m_Radius;
};

} // namespace engine
