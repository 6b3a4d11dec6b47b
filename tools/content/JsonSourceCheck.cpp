/*
 * Scans the source text of JSON files for keys repeated within one object, which a parsed tree no
 * longer shows, and for control characters in strings. CheckText lets only valid JSON through to a
 * Scanner, whose Value method descends recursively and calls String for keys and string values.
 * These methods share one cursor, m_Pos, and each moves it past what it has read. Problems carry
 * the field path together with the line and column.
 */
#include "tools/content/JsonSourceCheck.h"

#include "engine/core/Resources.h"
#include "engine/json/Mapper.h"

#include <cstdint>
#include <cstdio>
#include <set>

namespace content {

namespace {

// "U+0007", for naming a character nobody can see.
std::string CodePointName(uint32_t cp)
{
    char buffer[16];
    // Pads to at least four digits, so 7 becomes U+0007. Even the largest 32-bit value needs only
    // 11 bytes with its terminator.
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
    return buffer;
}

// Tabs and carriage returns count as controls whatever the flag says; lineBreaksAllowed excuses
// '\n' alone.
bool IsControl(uint32_t cp, bool lineBreaksAllowed)
{
    // Has to come before the range test, which would otherwise catch '\n' as a value below 0x20.
    if (cp == '\n')
        return !lineBreaksAllowed;
    // C0 and C1 controls, DEL, the line and paragraph separators, and the bidirectional
    // embeddings, overrides and isolates that reorder what follows them on screen.
    return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF;
}

// A scanner over text that the JSON reader has already accepted, so it only needs to follow
// valid syntax; it keeps the field path and the line and column of what it reports.
class Scanner
{
public:
    // Text, file name and problem list are kept by reference, so all three must outlive the
    // scanner.
    Scanner(const std::string& text, const std::string& file, bool lineBreaksAllowed,
            std::vector<ContentProblem>& problems)
        : m_Text(text), m_File(file), m_LineBreaksAllowed(lineBreaksAllowed), m_Problems(problems)
    {
    }

    void Run()
    {
        SkipSpace();
        Value("", 0);
    }

private:
    // Bounds the recursion of Value, and with it the use of the stack.
    static constexpr int MaxDepth = 256;

    std::string Position(size_t at) const
    {
        size_t line = 1, column = 1;
        for (size_t i = 0; i < at && i < m_Text.size(); ++i) {
            if (m_Text[i] == '\n') {
                ++line;
                column = 1;
            } else if ((static_cast<unsigned char>(m_Text[i]) & 0xC0) != 0x80) {
                ++column;
            }
        }
        return "line " + std::to_string(line) + ", column " + std::to_string(column);
    }

    std::string Where(const std::string& path, size_t at) const
    {
        return path.empty() ? Position(at) : path + " (" + Position(at) + ")";
    }

    void SkipSpace()
    {
        while (m_Pos < m_Text.size() && (m_Text[m_Pos] == ' ' || m_Text[m_Pos] == '\t' ||
                                         m_Text[m_Pos] == '\n' || m_Text[m_Pos] == '\r'))
            ++m_Pos;
    }

    static int Hex(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    uint32_t Hex4()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4 && m_Pos < m_Text.size(); ++i, ++m_Pos)
            v = v * 16 + static_cast<uint32_t>(std::max(0, Hex(m_Text[m_Pos])));
        return v;
    }

    // Reads a string starting at its opening quote; returns its UTF-8 value and reports the
    // control characters in it (once per string, naming the first).
    std::string String(const std::string& path)
    {
        // A problem points at the opening quote, not at the offending character.
        const size_t start = m_Pos;
        ++m_Pos;
        std::string value;
        std::optional<uint32_t> control;
        auto note = [&](uint32_t cp) {
            if (!control && IsControl(cp, m_LineBreaksAllowed))
                control = cp;
        };
        while (m_Pos < m_Text.size() && m_Text[m_Pos] != '"') {
            unsigned char c = static_cast<unsigned char>(m_Text[m_Pos]);
            if (c == '\\' && m_Pos + 1 < m_Text.size()) {
                char e = m_Text[m_Pos + 1];
                m_Pos += 2;
                uint32_t cp = 0;
                switch (e) {
                case 'n':
                    cp = '\n';
                    break;
                case 't':
                    cp = '\t';
                    break;
                case 'r':
                    cp = '\r';
                    break;
                case 'b':
                    cp = '\b';
                    break;
                case 'f':
                    cp = '\f';
                    break;
                case 'u': {
                    cp = Hex4();
                    if (cp >= 0xD800 && cp <= 0xDBFF && m_Pos + 1 < m_Text.size() && m_Text[m_Pos] == '\\' &&
                        m_Text[m_Pos + 1] == 'u') {
                        m_Pos += 2;
                        uint32_t low = Hex4();
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    break;
                }
                // The remaining valid escapes, quote, backslash and slash, stand for themselves.
                default:
                    cp = static_cast<unsigned char>(e);
                    break;
                }
                note(cp);
                AppendUtf8(value, cp);
                continue;
            }
            // A multi-byte UTF-8 sequence: decode it to see C1 controls and the invisible marks.
            size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            // The mask strips the length bits from the lead byte, and each further byte adds six
            // bits. For Ё, bytes D0 81, that is (0x10 << 6) | 0x01 = 0x401.
            uint32_t cp = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
            for (size_t i = 1; i < length && m_Pos + i < m_Text.size(); ++i)
                cp = (cp << 6) | (static_cast<unsigned char>(m_Text[m_Pos + i]) & 0x3F);
            note(cp);
            // The raw bytes are already UTF-8 and are copied unchanged; only escapes need
            // AppendUtf8.
            value.append(m_Text, m_Pos, length);
            m_Pos += length;
        }
        ++m_Pos;
        if (control)
            m_Problems.push_back({m_File, Where(path, start),
                                  "the text holds the control character " + CodePointName(*control) +
                                      (*control == '\n' ? " (a line break)" : "") +
                                      ", which the screen would not show as a letter",
                                  false});
        return value;
    }

    // The inverse of the decoding in String: 0x401 takes the two-byte branch and becomes D0 81.
    static void AppendUtf8(std::string& out, uint32_t cp)
    {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Steps over a value nested too deep to follow (no content file comes near it), strings
    // included, so that the scan still ends.
    void SkipValue()
    {
        int open = 0;
        do {
            char c = m_Text[m_Pos];
            if (c == '"') {
                ++m_Pos;
                // Brackets inside a string must not change the count, so strings are passed over
                // whole. A backslash takes the next character with it, so an escaped quote does
                // not end the string.
                while (m_Pos < m_Text.size() && m_Text[m_Pos] != '"')
                    m_Pos += m_Text[m_Pos] == '\\' ? 2 : 1;
            } else if (c == '{' || c == '[') {
                ++open;
            } else if (c == '}' || c == ']') {
                --open;
            } else if (open == 0 && (c == ',' || c == ' ' || c == '\n' || c == '\r' || c == '\t')) {
                return;
            }
            ++m_Pos;
        } while (m_Pos < m_Text.size() && open > 0);
    }

    static std::string Member(const std::string& path, const std::string& key)
    {
        return path.empty() ? key : path + "." + key;
    }

    // Expects the cursor on the first character of a value, with spaces already skipped. Objects
    // and arrays call back here with depth + 1 for each member or element.
    void Value(const std::string& path, int depth)
    {
        if (m_Pos >= m_Text.size())
            return;
        if (depth > MaxDepth) {
            SkipValue();
            return;
        }
        char c = m_Text[m_Pos];
        if (c == '{') {
            ++m_Pos;
            // One set for each object, so the same key in a nested or neighbouring object is no
            // duplicate.
            std::set<std::string> keys;
            SkipSpace();
            while (m_Pos < m_Text.size() && m_Text[m_Pos] != '}') {
                // Taken before String moves the cursor, so that a duplicate is reported where its
                // second key begins.
                const size_t keyAt = m_Pos;
                // The key's own name is not known until it has been read, so a control character
                // in it is reported under "(key)".
                std::string key = String(Member(path, "(key)"));
                if (!keys.insert(key).second)
                    m_Problems.push_back(
                        {m_File, Where(Member(path, key), keyAt),
                         "the key '" + key +
                             "' is given twice in this object; only one of the two values is read",
                         false});
                SkipSpace();
                ++m_Pos; // ':'
                SkipSpace();
                Value(Member(path, key), depth + 1);
                SkipSpace();
                if (m_Pos < m_Text.size() && m_Text[m_Pos] == ',') {
                    ++m_Pos;
                    SkipSpace();
                }
            }
            ++m_Pos;
        } else if (c == '[') {
            ++m_Pos;
            size_t index = 0;
            SkipSpace();
            while (m_Pos < m_Text.size() && m_Text[m_Pos] != ']') {
                // Element paths count from 0, as in rounds[0].
                Value(path + "[" + std::to_string(index++) + "]", depth + 1);
                SkipSpace();
                if (m_Pos < m_Text.size() && m_Text[m_Pos] == ',') {
                    ++m_Pos;
                    SkipSpace();
                }
            }
            ++m_Pos;
        } else if (c == '"') {
            // The returned text is not needed here; the call reports control characters and moves
            // the cursor past the string.
            String(path);
        } else {
            // Numbers, true, false and null hold nothing to report, so the cursor just runs to the
            // next delimiter.
            while (m_Pos < m_Text.size() && m_Text[m_Pos] != ',' && m_Text[m_Pos] != '}' &&
                   m_Text[m_Pos] != ']' && m_Text[m_Pos] != ' ' && m_Text[m_Pos] != '\n' &&
                   m_Text[m_Pos] != '\r' && m_Text[m_Pos] != '\t')
                ++m_Pos;
        }
    }

    const std::string& m_Text;
    const std::string& m_File;
    bool m_LineBreaksAllowed;
    std::vector<ContentProblem>& m_Problems;
    size_t m_Pos = 0;
};

} // namespace

void JsonSourceCheck::CheckText(const std::string& text, const std::string& file, bool lineBreaksAllowed,
                                std::vector<ContentProblem>& problems)
{
    // Invalid JSON adds no problem here. The scanner steps over colons and closing brackets
    // without testing for them, so it must not see such text.
    if (!engine::json::Json::accept(text))
        return;
    Scanner(text, file, lineBreaksAllowed, problems).Run();
}

void JsonSourceCheck::Check(const std::string& file, bool lineBreaksAllowed,
                            std::vector<ContentProblem>& problems)
{
    // A file that cannot be read is skipped without a problem being added.
    if (auto text = engine::Resources::ReadFile(file))
        CheckText(*text, file, lineBreaksAllowed, problems);
}

} // namespace content
