#pragma once

#include "game/Library/Rounds/RoundType.h"

#include <string>

namespace Quillmere::Library::Rounds {

// One answer option of a round.
class RoundAnswer
{
public:
    RoundAnswer() = default;
    explicit RoundAnswer(std::string text, RoundType type = RoundType::Text)
        : m_Type(type), m_Text(std::move(text))
    {
    }

    RoundType Type() const { return m_Type; }
    void SetType(RoundType type) { m_Type = type; }
    const std::string& Text() const { return m_Text; }
    void SetText(std::string text) { m_Text = std::move(text); }

    // Resource paths of the picture and sound of image and sound answers; carried, never shown.
    const std::string& Image() const { return m_Image; }
    void SetImage(std::string path) { m_Image = std::move(path); }
    const std::string& Sound() const { return m_Sound; }
    void SetSound(std::string path) { m_Sound = std::move(path); }

private:
    RoundType m_Type = RoundType::Text;
    std::string m_Text;
    std::string m_Image;
    std::string m_Sound;
};

} // namespace Quillmere::Library::Rounds
