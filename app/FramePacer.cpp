#include "app/FramePacer.h"

#include <algorithm>

namespace app {

void FramePacer::FrameStarted(double now)
{
    // On time, the next frame follows one interval after this one was due, so the rate holds
    // steady; late by more than a frame, it is one interval from now.
    if (!m_Started || now - m_Due > m_Interval)
        m_Due = now + m_Interval;
    else
        m_Due += m_Interval;
    m_Started = true;
}

double FramePacer::WaitBefore(double now) const
{
    if (!m_Started)
        return 0.0;
    return std::max(0.0, m_Due - now);
}

} // namespace app
