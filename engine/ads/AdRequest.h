#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What an advertisement is loaded with. A request is immutable once built; the only thing it carries
// is the list of devices that must be served test advertisements, in the order they were added.
class AdRequest
{
public:
    // The network's own marker for simulated devices, accepted as a test device ID.
    static constexpr std::string_view SimulatorDevice = "SIMULATOR";

    class Builder
    {
    public:
        // Asks for test advertisements on this device. IDs are kept exactly as given and in order;
        // adding one twice keeps it twice, so that a caller's mistake stays visible in tests.
        Builder& AddTestDevice(std::string deviceId);
        AdRequest Build() const;

    private:
        std::vector<std::string> m_TestDevices;
    };

    AdRequest() = default;

    const std::vector<std::string>& TestDevices() const { return m_TestDevices; }
    bool IsTestDevice(std::string_view deviceId) const;

    bool operator==(const AdRequest&) const = default;

private:
    explicit AdRequest(std::vector<std::string> testDevices) : m_TestDevices(std::move(testDevices)) {}

    std::vector<std::string> m_TestDevices;
};

} // namespace engine
