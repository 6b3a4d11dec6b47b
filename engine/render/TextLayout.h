#pragma once

#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A font face at a pixel size, as the layout sees it: a file and an em in pixels.
struct FontFace
{
    std::string file;
    int pixelSize = 0;

    friend bool operator==(const FontFace&, const FontFace&) = default;
};

// What the line breaker needs to know about fonts. The renderer answers from the real fonts; tests
// may answer with fixed advances.
class TextMeasurer
{
public:
    struct Metrics
    {
        int ascent = 0;
        int height = 0;   // ascent plus descent: the height of a rendered line of this face
        int lineSkip = 0; // distance between the baselines of two lines
    };
    virtual ~TextMeasurer() = default;
    virtual int Width(const FontFace& face, std::string_view text) = 0;
    virtual Metrics FaceMetrics(const FontFace& face) = 0;
};

// Rich text broken into lines: the runs' texts cut into segments of one face each, placed in
// pixels relative to the top-left corner of the text block. Alignment is left to the caller, which
// shifts each line by the free space of the rectangle.
class TextLayout
{
public:
    // One stretch of text of one run on one line, drawn as one texture.
    struct Segment
    {
        std::string text;
        int run = 0;
        int x = 0;
        // Offset from the line's top to the top of this segment's rendered texture; segments of
        // different sizes share the line's baseline.
        int y = 0;
        int width = 0;
    };
    struct Line
    {
        std::vector<Segment> segments;
        int y = 0;
        int width = 0; // without trailing spaces
        int height = 0;
    };
    // What a run contributes to the layout: its text and its face.
    struct RunInput
    {
        std::string_view text;
        FontFace face;
    };

    static constexpr int NoLimit = INT_MAX;

    // Breaks the runs into lines no wider than `maxWidth` pixels where `wrap` is on: at spaces,
    // and inside a word only when the word alone is wider than a line. A '\n' always breaks (a
    // "\r\n" counts as one break). Spaces at a wrapped line's start are dropped, those after an
    // explicit break are kept.
    static TextLayout Build(const std::vector<RunInput>& runs, int maxWidth, bool wrap,
                            TextMeasurer& measurer);

    const std::vector<Line>& Lines() const { return m_Lines; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    const std::vector<FontFace>& Faces() const { return m_Faces; }

private:
    std::vector<Line> m_Lines;
    std::vector<FontFace> m_Faces; // per run
    int m_Width = 0;
    int m_Height = 0;
};

} // namespace engine
