#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stats {

// A set of IP networks ("10.0.0.0/8", "2001:db8::/32", or single addresses), and the address
// arithmetic the service needs: which network prefix a client belongs to, and which client a chain
// of proxies speaks for. IPv4-mapped IPv6 addresses count as the IPv4 address they carry.
class NetworkList
{
public:
    struct Address
    {
        std::array<uint8_t, 16> bytes{};
        bool v4 = false;
    };

    static std::optional<Address> ParseAddress(std::string_view text);
    // The /24 (IPv4) or /64 (IPv6) network of an address, as "203.0.113.0/24" or
    // "2001:db8:1:2::/64": the unit the abuse limits count. Text that is no address is its own
    // unit.
    static std::string PrefixOf(std::string_view address);

    // Adds a network; false, with a reason in `error`, for text that is not one.
    bool Add(std::string_view network, std::string& error);
    bool Empty() const { return m_Networks.empty(); }
    bool Contains(std::string_view address) const;
    bool Contains(const Address& address) const;

    // The client a request speaks for: the peer, unless the peer is one of these networks; then
    // X-Forwarded-For is walked from its right end past every trusted hop, and the first
    // untrusted hop is the client (a malformed hop ends the walk at the last good one). With no
    // trusted proxies the header is ignored, so nobody can claim another address.
    std::string ResolveClient(std::string_view peer, std::string_view forwardedFor) const;

private:
    struct Network
    {
        Address base;
        int bits = 0;
    };
    std::vector<Network> m_Networks;
};

} // namespace stats
