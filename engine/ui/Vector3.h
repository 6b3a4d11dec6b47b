/*
 * A plain value of three floats with component-wise arithmetic, usable in constant expressions.
 */
#pragma once

#include "engine/ui/Vector2.h"

namespace engine {

// A 3D value: world positions and screen points with a depth.
struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float xValue, float yValue, float zValue = 0.0f) : x(xValue), y(yValue), z(zValue) {}

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector2 XY() const { return {x, y}; }

    // Compares the floats exactly, so computed values can differ by rounding, and a vector holding
    // a NaN does not even equal itself.
    friend constexpr bool operator==(const Vector3&, const Vector3&) = default;
};

constexpr Vector3 Lerp(const Vector3& from, const Vector3& to, float t)
{
    // The factor is not clamped: from 2 to 6, 0.5 gives 4 and 1.5 gives 8.
    return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t};
}

} // namespace engine
