/*
 * Paints the whole share card in a single frame, from the background up: title, question, the two
 * answer panels, the meter and the footer. Positions are literal units in the Size by Size
 * reference square, and later shapes cover earlier ones, so the order of the calls is part of the
 * picture. Draw chooses the two answer colours once and hands them to both the panels and the
 * meter, which keeps an answer and its part of the bar in the same colour. The helpers keep no
 * state between calls.
 */
#include "app/ShareCard.h"

#include "app/Palette.h"
#include "engine/render/Renderer.h"

#include <algorithm>

namespace app {

namespace {

engine::Rgba ToRgba(engine::Color c)
{
    return {c.r, c.g, c.b, c.a};
}

engine::TextStyle Style(float size, engine::Color colour, engine::HorizontalAlignment horizontal,
                        bool bold = true)
{
    engine::TextStyle style;
    style.fontSize = size;
    style.color = ToRgba(colour);
    style.font = bold ? Palette::BoldFont : "";
    style.horizontal = horizontal;
    style.vertical = engine::VerticalAlignment::Middle;
    style.wrap = true;
    style.shrinkToFit = true;
    return style;
}

void Text(engine::Renderer& renderer, const std::string& text, const engine::CanvasRect& rect,
          const engine::TextStyle& style)
{
    // An empty string draws nothing and its place stays blank; the other elements do not move up.
    if (!text.empty())
        renderer.DrawText({engine::TextRun{text, {}, 100.0f, {}}}, rect, style);
}

// One answer: a panel in the answer's colour with its letter, the text and the answer's share;
// the pick framed in cream and marked with a tab.
void Answer(engine::Renderer& renderer, const ShareCard::Band& band, engine::Color colour,
            const std::string& letter, const std::string& text, const std::string& split, bool picked,
            const std::string& pickCaption)
{
    const float left = ShareCard::Inset;
    const float width = ShareCard::Size - 2.0f * ShareCard::Inset;
    const float top = static_cast<float>(band.top);
    const float height = static_cast<float>(band.bottom - band.top);
    // The frame is a larger shape painted first, of which the panel then covers all but a 10 unit
    // rim. Its radius is the panel's 48 plus those 10, so the rim keeps its width round the
    // corners.
    if (picked)
        renderer.FillRoundedRect({left - 10.0f, top - 10.0f, width + 20.0f, height + 20.0f}, 58.0f,
                                 ToRgba(Palette::Cream));
    renderer.FillRoundedRect({left, top, width, height}, 48.0f, ToRgba(colour));
    // A radius of half the side turns the 84 unit square into a disc. It ends 112 units from the
    // panel's left edge, and the texts start at 140 to clear it.
    renderer.FillRoundedRect({left + 28.0f, top + 28.0f, 84.0f, 84.0f}, 42.0f, ToRgba(Palette::Night));
    Text(renderer, letter, {left + 28.0f, top + 28.0f, 84.0f, 84.0f},
         Style(52.0f, colour, engine::HorizontalAlignment::Center));
    Text(renderer, text, {left + 140.0f, top + 24.0f, width - 180.0f, height - 100.0f},
         Style(54.0f, Palette::Night, engine::HorizontalAlignment::Left));
    Text(renderer, split, {left + 140.0f, top + height - 80.0f, width - 180.0f, 60.0f},
         Style(40.0f, Palette::Night, engine::HorizontalAlignment::Left, false));
    if (picked) {
        const float tabWidth = 300.0f;
        // Raised by half its height, the tab straddles the panel's upper edge. On panel B it
        // starts at 560 - 34 = 526, just under panel A's end at 520. It is drawn last so that it
        // lies over both frame and panel.
        const engine::CanvasRect tab{left + width - tabWidth - 24.0f, top - 34.0f, tabWidth, 68.0f};
        renderer.FillRoundedRect(tab, 34.0f, ToRgba(Palette::Cream));
        Text(renderer, "\u2713 " + pickCaption, {tab.x + 16.0f, tab.y + 6.0f, tab.w - 32.0f, tab.h - 12.0f},
             Style(36.0f, Palette::Night, engine::HorizontalAlignment::Center));
    }
}

} // namespace

void ShareCard::Draw(engine::Renderer& renderer, const Content& content)
{
    const engine::Color a = content.safePalette ? Palette::SafeA : Palette::Coral;
    const engine::Color b = content.safePalette ? Palette::SafeB : Palette::Teal;
    const float width = Size - 2.0f * Inset;
    renderer.SetReferenceSize(static_cast<float>(Size), static_cast<float>(Size));
    renderer.BeginFrame(ToRgba(Palette::Night));

    Text(renderer, content.title, {Inset, 40.0f, width, 120.0f},
         Style(96.0f, Palette::Cream, engine::HorizontalAlignment::Center));
    Text(renderer, content.question, {Inset, 170.0f, width, 90.0f},
         Style(48.0f, Palette::Lavender, engine::HorizontalAlignment::Center, false));

    Answer(renderer, PanelA, a, content.letterA, content.answerA, content.splitA, content.pickedA,
           content.pickCaption);
    // The negated flag means exactly one of the two panels is framed as the pick.
    Answer(renderer, PanelB, b, content.letterB, content.answerB, content.splitB, !content.pickedA,
           content.pickCaption);

    // The share meter: A's part from the left in A's colour, the rest in B's.
    Text(renderer, content.worldCaption, {Inset, 800.0f, width, 70.0f},
         Style(40.0f, Palette::Mist, engine::HorizontalAlignment::Center));
    const float top = static_cast<float>(Meter.top);
    const float height = static_cast<float>(Meter.bottom - Meter.top);
    const float shareA = static_cast<float>(std::clamp(content.shareA, 0, 100)) / 100.0f;
    // B's colour fills the whole bar first, and A's part is laid over it from the left.
    renderer.FillRoundedRect({Inset, top, width, height}, height / 2, ToRgba(b));
    if (shareA > 0.0f) {
        // A part narrower than the bar is high could not hold both round ends, so it is widened to
        // the height. On the 960 unit bar 1 % would be 9.6 units and is drawn as 70; from 8 %
        // (76.8) the width is true.
        const float part = std::max(width * shareA, height);
        renderer.FillRoundedRect({Inset, top, part, height}, height / 2, ToRgba(a));
        // Squares off the right end of A's part, so that it meets B's in a straight line. At 50 %
        // the part is 480 wide and this covers its last 35 units. At 100 % it is left out, and the
        // bar keeps its round right end.
        if (shareA < 1.0f)
            renderer.FillRect({Inset + part - height / 2, top, height / 2, height}, ToRgba(a));
    }
    const std::string percentA = std::to_string(std::clamp(content.shareA, 0, 100)) + "%";
    // Taken from the clamped share of A, so the two figures add up to 100 even for input out of
    // range: 130 gives 100% and 0%.
    const std::string percentB = std::to_string(100 - std::clamp(content.shareA, 0, 100)) + "%";
    Text(renderer, content.letterA + " " + percentA, {Inset + 30.0f, top, width / 2 - 30.0f, height},
         Style(40.0f, Palette::Night, engine::HorizontalAlignment::Left));
    Text(renderer, percentB + " " + content.letterB, {Inset + width / 2, top, width / 2 - 30.0f, height},
         Style(40.0f, Palette::Night, engine::HorizontalAlignment::Right));

    Text(renderer, content.footer, {Inset, 970.0f, width, 70.0f},
         Style(36.0f, Palette::Mist, engine::HorizontalAlignment::Center, false));
    renderer.EndFrame();
}

} // namespace app
