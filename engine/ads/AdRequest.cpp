/*
 * Collects test device IDs in a builder and looks them up by exact, case-sensitive comparison.
 */
#include "engine/ads/AdRequest.h"

#include <algorithm>

namespace engine {

AdRequest::Builder& AdRequest::Builder::AddTestDevice(std::string deviceId)
{
    m_TestDevices.push_back(std::move(deviceId));
    return *this;
}

AdRequest AdRequest::Builder::Build() const
{
    // Copies the list, so adding to the builder later leaves this request unchanged.
    return AdRequest(m_TestDevices);
}

bool AdRequest::IsTestDevice(std::string_view deviceId) const
{
    return std::find(m_TestDevices.begin(), m_TestDevices.end(), deviceId) != m_TestDevices.end();
}

} // namespace engine
