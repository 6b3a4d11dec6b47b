/*
 * Parses IP addresses and networks, tests membership, and works out which client a proxied request
 * speaks for. An address is held as 16 bytes, IPv4 in the mapped form ::ffff:a.b.c.d with a flag
 * beside it, so one byte comparison serves both families. Lookups by text go through ParseAddress
 * first, and text it refuses belongs to no network. Nothing here locks the list, so Add must not
 * overlap with lookups on other threads.
 */
#include "server/NetworkList.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

namespace stats {

namespace {

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Compares the first `bits` bits a byte at a time: for /20, bytes 0 and 1 use mask 0xFF, and byte
// 2 has 4 bits left, giving 0xF0. With `bits` 0 the loop never runs and any address of the same
// family matches. Both sides are masked, so a base may carry host bits. `bits` must stay within 32
// or 128, which Add() ensures, or the index would leave the array.
bool Matches(const NetworkList::Address& a, const NetworkList::Address& base, int bits)
{
    if (a.v4 != base.v4)
        return false;
    size_t offset = a.v4 ? 12 : 0;
    for (int i = 0; i < bits; i += 8) {
        int left = bits - i;
        uint8_t mask = left >= 8 ? 0xFF : static_cast<uint8_t>(0xFF << (8 - left));
        size_t at = offset + static_cast<size_t>(i / 8);
        if ((a.bytes[at] & mask) != (base.bytes[at] & mask))
            return false;
    }
    return true;
}

} // namespace

std::optional<NetworkList::Address> NetworkList::ParseAddress(std::string_view text)
{
    text = Trim(text);
    // Leaves room for the terminator in the 64-byte buffer below, since inet_pton takes a C
    // string.
    if (text.empty() || text.size() > 63)
        return std::nullopt;
    // "[::1]" as it appears beside a port.
    if (text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    char buffer[64];
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    Address address;
    in_addr v4{};
    if (::inet_pton(AF_INET, buffer, &v4) == 1) {
        address.v4 = true;
        address.bytes[10] = address.bytes[11] = 0xFF;
        std::memcpy(address.bytes.data() + 12, &v4, 4);
        return address;
    }
    in6_addr v6{};
    if (::inet_pton(AF_INET6, buffer, &v6) != 1)
        return std::nullopt;
    std::memcpy(address.bytes.data(), &v6, 16);
    static const uint8_t mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    address.v4 = std::memcmp(address.bytes.data(), mapped, 12) == 0;
    return address;
}

std::string NetworkList::PrefixOf(std::string_view text)
{
    auto address = ParseAddress(text);
    if (!address)
        return std::string(text);
    char out[INET6_ADDRSTRLEN + 4];
    if (address->v4) {
        in_addr v4{};
        address->bytes[15] = 0;
        std::memcpy(&v4, address->bytes.data() + 12, 4);
        ::inet_ntop(AF_INET, &v4, out, sizeof out);
        return std::string(out) + "/24";
    }
    in6_addr v6{};
    std::memset(address->bytes.data() + 8, 0, 8);
    std::memcpy(&v6, address->bytes.data(), 16);
    ::inet_ntop(AF_INET6, &v6, out, sizeof out);
    return std::string(out) + "/64";
}

bool NetworkList::Add(std::string_view network, std::string& error)
{
    network = Trim(network);
    std::string_view addressText = network;
    std::optional<int> bits;
    if (size_t slash = network.find('/'); slash != std::string_view::npos) {
        addressText = network.substr(0, slash);
        std::string_view length = network.substr(slash + 1);
        int value = -1;
        auto [end, ec] = std::from_chars(length.data(), length.data() + length.size(), value);
        // from_chars stops at the first non-digit, so the end check is what refuses "8x".
        if (ec != std::errc() || end != length.data() + length.size() || length.empty()) {
            error = "\"" + std::string(network) + "\" is not a network (ADDRESS or ADDRESS/BITS)";
            return false;
        }
        bits = value;
    }
    auto address = ParseAddress(addressText);
    if (!address) {
        error = "\"" + std::string(network) + "\" is not a network (ADDRESS or ADDRESS/BITS)";
        return false;
    }
    // A mapped base counts as IPv4, so its length is also limited to 32.
    int most = address->v4 ? 32 : 128;
    int length = bits.value_or(most);
    if (length < 0 || length > most) {
        error = "\"" + std::string(network) + "\": the prefix length is 0 to " + std::to_string(most);
        return false;
    }
    m_Networks.push_back({*address, length});
    return true;
}

bool NetworkList::Contains(const Address& address) const
{
    for (const Network& network : m_Networks) {
        if (Matches(address, network.base, network.bits))
            return true;
    }
    return false;
}

bool NetworkList::Contains(std::string_view text) const
{
    auto address = ParseAddress(text);
    return address && Contains(*address);
}

std::string NetworkList::ResolveClient(std::string_view peer, std::string_view forwardedFor) const
{
    std::string client(peer);
    if (m_Networks.empty() || !Contains(peer))
        return client;
    std::string_view rest = forwardedFor;
    while (!rest.empty()) {
        size_t comma = rest.rfind(',');
        std::string_view hop = Trim(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
        auto address = ParseAddress(hop);
        // Breaking before `client` is assigned keeps the last good hop, or the peer if there was
        // none.
        if (!address)
            break;
        client = std::string(Trim(hop));
        if (client.size() > 2 && client.front() == '[')
            client = client.substr(1, client.size() - 2);
        if (!Contains(*address))
            break;
    }
    return client;
}

} // namespace stats
