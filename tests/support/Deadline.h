#pragma once

#include <chrono>

namespace testing_support {

// A wall-clock bound for a wait on real input and output (loopback sockets, child processes).
// Generous, since a sanitizer build on a busy machine is slow, and counted in time rather than in
// loop turns, which pass at whatever speed the peer happens to wake the loop; it only exists so
// that a broken peer fails the test instead of hanging it.
class Deadline
{
public:
    using Clock = std::chrono::steady_clock;

    explicit Deadline(Clock::duration within = std::chrono::seconds(30)) : m_End(Clock::now() + within) {}

    bool Passed() const { return Clock::now() >= m_End; }

private:
    Clock::time_point m_End;
};

} // namespace testing_support
