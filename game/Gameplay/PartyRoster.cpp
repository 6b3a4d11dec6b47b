/*
 * Holds the party's names as a list of distinct rows, with a separate buffer for the one being
 * edited. BeginEdit copies a name into the buffer, Type and Erase change only the buffer, and
 * EndEdit settles the result back into its row. Add, Remove and BeginEdit finish a running edit
 * first, so the row index it holds stays valid and new names are compared with settled ones. Names
 * enter the list only after Taken has found no other row using them.
 */
#include "game/Gameplay/PartyRoster.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace Quillmere::Gameplay {

namespace {

// The byte length of the UTF-8 sequence starting at `text[at]`, or 0 when it is not a valid one.
size_t SequenceLength(std::string_view text, size_t at, uint32_t& codePoint)
{
    // Reads bytes as unsigned: where char is signed, bytes from 0x80 up would be negative and fail
    // the comparisons below.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = lead < 0x80           ? 1
                    : (lead >> 5) == 0x6  ? 2
                    : (lead >> 4) == 0xE  ? 3
                    : (lead >> 3) == 0x1E ? 4
                                          : 0;
    // A continuation byte cannot start a sequence and has length 0; a sequence cut off by the end
    // of the text is refused before its missing bytes are read.
    if (length == 0 || at + length > text.size())
        return 0;
    // The mask keeps the lead byte's payload bits, and each later byte adds six. For C3 A9, 0xC3 &
    // 0x1F is 3, then (3 << 6) | 0x29 gives 0xE9.
    codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not characters.
    static constexpr uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // The table is indexed by length: C0 80 decodes to 0, below the 0x80 a two-byte form must
    // reach, so it is refused.
    if (codePoint < smallest[length] || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
        return 0;
    return length;
}

// Counts the bytes that are not continuation bytes, which equals the number of characters when the
// text is valid UTF-8.
size_t CodePoints(std::string_view text)
{
    size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

std::string Trim(const std::string& text)
{
    const size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// Names compare without regard to the case of Latin letters: "anna" is Anna.
bool SameName(const std::string& a, const std::string& b)
{
    // The size check comes first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values other than EOF, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

PartyRoster::PartyRoster(std::function<std::string(int)> defaultName) : m_DefaultName(std::move(defaultName))
{
    while (m_Names.size() < MinPlayers)
        m_Names.push_back(UnusedDefault());
}

// The search ends at the first free name, so the name function has to give different names for
// different numbers.
std::string PartyRoster::UnusedDefault() const
{
    auto name = [this](int n) { return m_DefaultName ? m_DefaultName(n) : "Player " + std::to_string(n); };
    // The new row's own number reads best; taken, the smallest number free.
    std::string own = name(static_cast<int>(m_Names.size()) + 1);
    // No row has the index m_Names.size(), so nothing is excluded. With "Player 2" and "Player 3"
    // left after a removal, the new row's own "Player 3" is taken and the loop below finds "Player
    // 1".
    if (!Taken(own, m_Names.size()))
        return own;
    for (int n = 1;; ++n)
        if (!Taken(name(n), m_Names.size()))
            return name(n);
}

bool PartyRoster::Taken(const std::string& name, size_t except) const
{
    for (size_t i = 0; i < m_Names.size(); ++i)
        if (i != except && SameName(m_Names[i], name))
            return true;
    return false;
}

bool PartyRoster::Add()
{
    EndEdit();
    if (m_Names.size() >= MaxPlayers)
        return false;
    m_Names.push_back(UnusedDefault());
    return true;
}

bool PartyRoster::Remove(size_t index)
{
    // Must precede the erase: removing a row shifts the later ones, and an open edit would then be
    // written to the wrong player. The edit ends even when the removal is refused.
    EndEdit();
    if (index >= m_Names.size() || m_Names.size() <= MinPlayers)
        return false;
    m_Names.erase(m_Names.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

void PartyRoster::BeginEdit(size_t index)
{
    EndEdit();
    if (index >= m_Names.size())
        return;
    m_Editing = index;
    m_Buffer = m_Names[index];
    m_Fresh = true;
}

bool PartyRoster::Type(std::string_view text)
{
    if (!m_Editing)
        return false;
    for (size_t at = 0; at < text.size();) {
        uint32_t codePoint = 0;
        const size_t length = SequenceLength(text, at, codePoint);
        if (length == 0) {
            // Skips a single byte, so that a valid character right after a broken one is still
            // found.
            ++at;
            continue;
        }
        const bool control = codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0);
        // A name is shown by labels that read '<' as the start of their markup.
        const bool markup = codePoint == '<' || codePoint == '>';
        if (!control && !markup) {
            // The old name is dropped only once an acceptable character arrives; a control key or
            // bracket alone leaves it in place.
            if (m_Fresh)
                m_Buffer.clear();
            m_Fresh = false;
            // Characters past the limit are dropped whole, never cut in the middle of a sequence.
            if (CodePoints(m_Buffer) < MaxNameLength)
                m_Buffer.append(text.substr(at, length));
        }
        at += length;
    }
    return true;
}

bool PartyRoster::Erase()
{
    if (!m_Editing)
        return false;
    // Erasing means the player is working on the present name, so the next character typed is
    // appended instead of replacing it.
    m_Fresh = false;
    // Pops continuation bytes until the lead byte has gone too: for C3 A9 it removes A9, then C3.
    while (!m_Buffer.empty()) {
        const bool lead = (static_cast<unsigned char>(m_Buffer.back()) & 0xC0) != 0x80;
        m_Buffer.pop_back();
        if (lead)
            break;
    }
    return true;
}

void PartyRoster::EndEdit()
{
    if (!m_Editing)
        return;
    const size_t index = *m_Editing;
    m_Editing.reset();
    std::string name = Trim(m_Buffer);
    m_Buffer.clear();
    // The row still holds the name from before the edit, as typing went only to the buffer.
    if (name.empty())
        name = m_Names[index];
    // The row itself is left out, so a name can be kept or change case. With Anna in another row,
    // "anna" becomes "anna 2", or "anna 3" if that is in use as well.
    if (Taken(name, index)) {
        for (int n = 2;; ++n) {
            std::string numbered = name + " " + std::to_string(n);
            if (!Taken(numbered, index)) {
                name = numbered;
                break;
            }
        }
    }
    m_Names[index] = name;
}

} // namespace Quillmere::Gameplay
