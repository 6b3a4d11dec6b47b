#pragma once

#include <string>

namespace engine {
class Renderer;
}

namespace app {

// The picture of a revealed round that a player shares: the game's name, the question, both
// answers in their colours with the player's pick marked, and how the world split, as a bar (the
// share meter) and in words, all in the player's language. Square, ShareCard::Size on a side.
class ShareCard
{
public:
    static constexpr int Size = 1080;

    struct Content
    {
        std::string title;    // the game's name
        std::string question; // the line over the answers
        std::string answerA;
        std::string answerB;
        std::string letterA = "A"; // the answers' letters in the player's alphabet
        std::string letterB = "B";
        bool pickedA = true;     // the player's pick
        std::string pickCaption; // the mark on the pick
        int shareA = 50;         // percent, 0..100; B has the rest
        std::string splitA;      // "45% · 98 votes"
        std::string splitB;
        std::string worldCaption; // over the bar
        std::string footer;       // the pack's name
        bool safePalette = false;
    };

    // One frame, BeginFrame to EndFrame, on a renderer whose reference size is Size × Size.
    static void Draw(engine::Renderer& renderer, const Content& content);

    // Where the answers' panels lie on the card, in its pixels (for checks of the picture).
    struct Band
    {
        int top;
        int bottom;
    };
    static constexpr Band PanelA{300, 520};
    static constexpr Band PanelB{560, 780};
    static constexpr Band Meter{880, 950};
    static constexpr int Inset = 60;
};

} // namespace app
