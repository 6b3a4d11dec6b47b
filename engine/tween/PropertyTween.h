#pragma once

#include "engine/tween/Timeline.h"

#include <functional>

namespace engine {

inline float Lerp(float from, float to, float t)
{
    return from + (to - from) * t;
}

// A tween of one value: read once when the tween starts playing, then moved towards the end
// value. The value is reached either directly as a field or through a getter and a setter.
template <class T>
class PropertyTween final : public Timeline
{
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    PropertyTween(T* field, T end) : m_Field(field), m_End(end) {}
    PropertyTween(Getter getter, Setter setter, T end)
        : m_Getter(std::move(getter)), m_Setter(std::move(setter)), m_End(end)
    {
    }

    const char* KindName() const override { return "Tween"; }
    const T& End() const { return m_End; }

protected:
    void Render(double /*from*/, double to, bool /*fromInclusive*/, bool /*forward*/, bool /*callbacks*/) override
    {
        if (!m_Started) {
            m_Start = m_Field ? *m_Field : (m_Getter ? m_Getter() : m_End);
            m_Started = true;
        }
        const float progress = m_Duration > 0.0 ? static_cast<float>(to / m_Duration) : 1.0f;
        const T value = Lerp(m_Start, m_End, progress);
        if (m_Field)
            *m_Field = value;
        else if (m_Setter)
            m_Setter(value);
    }

private:
    T* m_Field = nullptr;
    Getter m_Getter;
    Setter m_Setter;
    T m_Start{};
    T m_End{};
    bool m_Started = false;
};

} // namespace engine
