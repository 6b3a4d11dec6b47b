/*
 * Turns the fields into one string, escaping each name and value separately so that only the
 * separators stay bare.
 */
#include "engine/http/HttpForm.h"

namespace engine {

HttpForm& HttpForm::Add(std::string name, std::string value)
{
    m_Fields.emplace_back(std::move(name), std::move(value));
    return *this;
}

std::string HttpForm::Encode() const
{
    std::string out;
    for (const auto& [name, value] : m_Fields) {
        // Even a field with an empty name and value writes "=", so non-empty output means an
        // earlier field was written.
        if (!out.empty())
            out += '&';
        out += PercentEncode(name);
        out += '=';
        out += PercentEncode(value);
    }
    return out;
}

std::string HttpForm::PercentEncode(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and index kHex out of
        // bounds; unsigned, it gives "%C3".
        auto byte = static_cast<unsigned char>(ch);
        bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                          (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                          byte == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

} // namespace engine
