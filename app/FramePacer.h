#pragma once

namespace app {

// Paces the window loop at a steady rate whether or not the display's vertical sync holds it
// back: after each frame it says how long the loop may sleep (waiting for input) before the next
// one is due. Times are seconds on any steady clock. A loop that fell behind starts afresh from
// the late frame instead of rushing to catch up.
class FramePacer
{
public:
    explicit FramePacer(double framesPerSecond = 60.0) : m_Interval(1.0 / framesPerSecond) {}

    // A frame starts now.
    void FrameStarted(double now);
    // How long to wait, from `now`, before the next frame is due; 0 when it is due already.
    double WaitBefore(double now) const;
    double Interval() const { return m_Interval; }

private:
    double m_Interval;
    double m_Due = 0.0;
    bool m_Started = false;
};

} // namespace app
