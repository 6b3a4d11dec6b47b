// The page has no worker threads: the report "thread" hands each delivery to the sink at once, on
// the main thread. The sink is the main-thread queue, so a delivery still runs at the next drain,
// which is what the worker guarantees natively before Report returns.
#include "engine/ads/AdReportThread.h"

namespace engine {

AdReportThread::AdReportThread(Sink sink) : m_Sink(std::move(sink)) {}

AdReportThread::~AdReportThread()
{
    m_Stop = true;
}

bool AdReportThread::Report(std::vector<Delivery> deliveries, std::chrono::milliseconds)
{
    if (m_Stop)
        return false;
    for (auto& delivery : deliveries) {
        if (m_Sink)
            m_Sink(std::move(delivery));
        ++m_PostedCount;
    }
    m_HandedCount = m_PostedCount;
    return true;
}

void AdReportThread::Run() {}

} // namespace engine
