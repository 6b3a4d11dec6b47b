#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// The text fields of an `application/x-www-form-urlencoded` body. Fields keep the order in which
// they were added, repeated names included, because some services read them positionally.
class HttpForm
{
public:
    using Field = std::pair<std::string, std::string>;

    HttpForm& Add(std::string name, std::string value);

    const std::vector<Field>& Fields() const { return m_Fields; }
    bool Empty() const { return m_Fields.empty(); }

    // "name=value&name=value" with names and values percent-encoded as below.
    std::string Encode() const;

    // Keeps the RFC 3986 unreserved characters (letters, digits, "-", ".", "_", "~") and writes
    // every other byte as %XX with upper-case hex digits, space included (%20, never "+"), so the
    // text decodes the same way under every form decoder. Text is taken as UTF-8 bytes.
    static std::string PercentEncode(std::string_view text);

private:
    std::vector<Field> m_Fields;
};

} // namespace engine
