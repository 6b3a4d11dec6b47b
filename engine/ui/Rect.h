#pragma once

#include "engine/ui/Vector2.h"

namespace engine {

// An axis-aligned rectangle: its lower-left corner and its size, y upwards.
struct Rect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float xValue, float yValue, float w, float h) : x(xValue), y(yValue), width(w), height(h)
    {
    }
    static constexpr Rect FromCorners(const Vector2& min, const Vector2& max)
    {
        return {min.x, min.y, max.x - min.x, max.y - min.y};
    }

    constexpr Vector2 Min() const { return {x, y}; }
    constexpr Vector2 Max() const { return {x + width, y + height}; }
    constexpr Vector2 Size() const { return {width, height}; }
    constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr float Left() const { return x; }
    constexpr float Right() const { return x + width; }
    constexpr float Bottom() const { return y; }
    constexpr float Top() const { return y + height; }

    // Edges count as inside, so that a tap on the border between two elements hits one of them.
    constexpr bool Contains(const Vector2& p) const
    {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    // The overlap of two rectangles; empty (zero size) when they do not meet.
    constexpr Rect Intersect(const Rect& o) const
    {
        float left = x > o.x ? x : o.x;
        float bottom = y > o.y ? y : o.y;
        float right = Right() < o.Right() ? Right() : o.Right();
        float top = Top() < o.Top() ? Top() : o.Top();
        if (right < left)
            right = left;
        if (top < bottom)
            top = bottom;
        return {left, bottom, right - left, top - bottom};
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

} // namespace engine
