#pragma once

#include "engine/tween/Timeline.h"

#include <functional>

namespace engine {

inline float Lerp(float from, float to, float t)
{
    return from + (to - from) * t;
}

// How a property tween reaches its value: directly as a field...
template <class T> struct FieldAccess
{
    T* field;

    T Read(const T& /*fallback*/) const { return *field; }
    void Write(const T& value) const { *field = value; }
};

// ...or through a getter and a setter.
template <class T> struct AccessorAccess
{
    std::function<T()> getter;
    std::function<void(const T&)> setter;

    T Read(const T& fallback) const { return getter ? getter() : fallback; }
    void Write(const T& value) const
    {
        if (setter)
            setter(value);
    }
};

// A tween of one value: read once when the tween starts playing, then moved towards the end
// value. Field tweens carry no functions at all, which keeps the tweens of a frame close together
// in memory.
template <class T, class Access> class PropertyTween final : public Timeline
{
public:
    PropertyTween(Access access, T end) : m_Access(std::move(access)), m_End(end) { m_RendersFrom = false; }

    const char* KindName() const override { return "Tween"; }
    const T& End() const { return m_End; }

protected:
    void Render(double /*from*/, double /*to*/, bool /*fromInclusive*/, bool /*forward*/,
                bool /*callbacks*/) override
    {
        Apply(m_Duration > 0.0 ? static_cast<float>(m_Progress) : 1.0f);
    }

    bool Advance(double deltaTime) override
    {
        const double to = ElapsedTime() + (deltaTime > 0.0 ? deltaTime : 0.0);
        if (!(to < m_Delay + m_Duration) || !LinkAlive())
            return false; // the end, with its completion, or the object gone: the general path
        SetElapsedTime(to);
        if (to >= m_Delay) {
            // Inside the content, so the duration is positive.
            if (!m_Started)
                Start();
            const double share = Eases::Apply(m_Ease, (to - m_Delay) * m_Scale);
            m_Access.Write(Lerp(m_Start, m_End, static_cast<float>(share)));
        }
        return true;
    }

private:
    void Start()
    {
        m_Start = m_Access.Read(m_End);
        m_Scale = m_Duration > 0.0 ? 1.0 / m_Duration : 0.0;
        m_Started = true;
    }
    void Apply(float progress)
    {
        if (!m_Started)
            Start();
        m_Access.Write(Lerp(m_Start, m_End, progress));
    }

    Access m_Access;
    // One over the duration: a frame multiplies instead of dividing.
    double m_Scale = 0.0;
    T m_Start{};
    T m_End{};
    bool m_Started = false;
};

} // namespace engine
