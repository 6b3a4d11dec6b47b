#include "engine/core/FailureStreak.h"

#include "engine/core/Log.h"

namespace engine {

void FailureStreak::Failed(const std::string& why, const std::string& line)
{
    if (m_Count > 0 && why == m_Why) {
        ++m_Count;
        return;
    }
    if (m_Count > 0)
        End("failed otherwise from then on");
    m_Why = why;
    m_Count = 1;
    Log::Error(line);
}

void FailureStreak::Succeeded()
{
    if (m_Count > 0)
        End("works again");
}

void FailureStreak::End(const std::string& how)
{
    // "Save store: saving works again after 38 failed attempts in a row (database or disk is full)"
    Log::Info(m_What + " " + how + " after " + std::to_string(m_Count) +
              (m_Count == 1 ? " failed attempt (" : " failed attempts in a row (") + m_Why + ")");
    m_Count = 0;
    m_Why.clear();
}

} // namespace engine
