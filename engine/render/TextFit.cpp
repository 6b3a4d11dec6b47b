#include "engine/render/TextFit.h"

#include "engine/render/Renderer.h"

#include <algorithm>

namespace engine {

namespace {

// Every word of the text as a text of its own, with the look of the run it comes from.
std::vector<std::vector<TextRun>> Words(const std::vector<TextRun>& runs)
{
    std::vector<std::vector<TextRun>> words;
    std::vector<TextRun> word;
    auto close = [&] {
        if (!word.empty())
            words.push_back(std::move(word));
        word.clear();
    };
    for (const TextRun& run : runs) {
        size_t start = 0;
        while (start <= run.text.size()) {
            size_t space = run.text.find_first_of(" \n\t", start);
            size_t end = space == std::string::npos ? run.text.size() : space;
            if (end > start) {
                TextRun piece = run;
                piece.text = run.text.substr(start, end - start);
                word.push_back(std::move(piece));
            }
            if (space == std::string::npos)
                break;
            close();
            start = space + 1;
        }
    }
    close();
    return words;
}

} // namespace

float TextFit::FontSize(Renderer& renderer, const std::vector<TextRun>& runs, const CanvasRect& rect,
                        const TextStyle& style)
{
    const float full = style.fontSize;
    if (rect.w <= 0.0f || rect.h <= 0.0f || full <= 0.0f)
        return full;
    const float floor = full * SmallestScale;
    TextStyle probe = style;
    probe.wrap = false;
    float size = full;
    // The widest word decides the first cut. Widths scale with the font size only nearly (glyphs
    // snap to whole pixels), so the words are measured again at the size reached until all fit.
    const std::vector<std::vector<TextRun>> words = Words(runs);
    for (int pass = 0; pass < 6; ++pass) {
        float widest = 0.0f;
        probe.fontSize = size;
        for (const auto& word : words)
            widest = std::max(widest, renderer.MeasureText(word, rect.w, probe).w);
        if (widest <= rect.w || size <= floor)
            break;
        size = std::max(floor, size * rect.w / widest * 0.99f);
    }
    // Then the lines: wrapping changes with the size, so shrink in steps until they fit.
    probe.wrap = style.wrap;
    for (int step = 0; step < 12 && size > floor; ++step) {
        probe.fontSize = size;
        const CanvasRect measured = renderer.MeasureText(runs, rect.w, probe);
        if (measured.h <= rect.h && measured.w <= rect.w + 0.5f)
            break;
        const float byHeight = measured.h > rect.h ? rect.h / measured.h : 1.0f;
        size = std::max(floor, size * std::min(0.95f, std::max(byHeight, 0.8f)));
    }
    return size;
}

} // namespace engine
