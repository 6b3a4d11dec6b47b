#pragma once

#include <string>

namespace engine {

// Reports a failure that can repeat at every attempt (a full disk fails every save) once when it
// begins and once when it ends, instead of once per attempt: a log of one line per save says no
// more than the first line did, and buries everything else. A different failure in the middle of
// a streak ends that streak and begins its own.
class FailureStreak
{
public:
    // `what` names the attempts, for the closing line: "Save store: saving".
    explicit FailureStreak(std::string what) : m_What(std::move(what)) {}

    // One failed attempt. `why` tells one failure from another (without the details of the
    // attempt); `line` is the error logged when a streak begins with it.
    void Failed(const std::string& why, const std::string& line);
    // One attempt that worked: the end of a streak, if there was one, is logged.
    void Succeeded();

    // Failed attempts in the current streak (0 when there is none).
    int Count() const { return m_Count; }

private:
    void End(const std::string& how);

    std::string m_What;
    std::string m_Why;
    int m_Count = 0;
};

} // namespace engine
