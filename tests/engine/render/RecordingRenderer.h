#pragma once

#include "engine/render/Renderer.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace render_tests {

// A renderer that draws nothing and writes every call down as one line of text, so that a test
// can read what a frame asks of a backend. Numbers are written as the shortest decimal that
// round-trips, so two frames that differ in a pixel's worth of canvas units read differently.
class RecordingRenderer : public engine::Renderer
{
public:
    explicit RecordingRenderer(int outputWidth = 1080, int outputHeight = 1920)
        : m_Transform(1080.0f, 1920.0f, outputWidth, outputHeight)
    {
    }

    std::vector<std::string> calls;
    // What NaturalImageSize answers; MeasureText answers 10 units a byte on one line.
    std::optional<engine::ImageSize> imageSize;
    // Preparations are written down apart from the frame's calls, the first of each kind only;
    // each costs one rasterisation the first time and nothing after, as a backend's caches do.
    std::vector<std::string> prepared;

private:
    static std::string Rect(const engine::CanvasRect& r)
    {
        std::ostringstream out;
        out << r.x << "," << r.y << " " << r.w << "x" << r.h;
        return out.str();
    }
    static std::string Colour(const engine::Rgba& c)
    {
        std::ostringstream out;
        out << "rgba(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
        return out.str();
    }
    static std::string Alpha(float alpha)
    {
        std::ostringstream out;
        out << "alpha " << alpha;
        return out.str();
    }
    void Record(std::string line) { calls.push_back(std::move(line)); }
    int Prepared(std::string line)
    {
        if (std::find(prepared.begin(), prepared.end(), line) != prepared.end())
            return 0;
        prepared.push_back(std::move(line));
        return 1;
    }

    void DoSetReferenceSize(float width, float height) override
    {
        m_Transform =
            engine::CanvasTransform(width, height, m_Transform.OutputWidth(), m_Transform.OutputHeight());
    }
    void DoSetBarColor(const engine::Rgba& color) override { Record("bars " + Colour(color)); }
    const engine::CanvasTransform& DoTransform() const override { return m_Transform; }
    void DoBeginFrame(const engine::Rgba& background) override { Record("begin " + Colour(background)); }
    void DoEndFrame() override { Record("end"); }
    void DoFillRect(const engine::CanvasRect& rect, const engine::Rgba& color, float alpha) override
    {
        Record("fill " + Rect(rect) + " " + Colour(color) + " " + Alpha(alpha));
    }
    void DoFillRoundedRect(const engine::CanvasRect& rect, float radius, const engine::Rgba& color,
                           float alpha) override
    {
        std::ostringstream r;
        r << radius;
        Record("rounded " + Rect(rect) + " r" + r.str() + " " + Colour(color) + " " + Alpha(alpha));
    }
    void DoDrawImage(std::string_view path, const engine::CanvasRect& rect, const engine::ImageStyle& style,
                     float alpha) override
    {
        Record("image " + std::string(path) + " " + Rect(rect) + " " + Colour(style.tint) +
               (style.preserveAspect ? " aspect " : " ") + Alpha(alpha));
    }
    std::optional<engine::ImageSize> DoNaturalImageSize(std::string_view) override { return imageSize; }
    void DoDrawText(const std::vector<engine::TextRun>& runs, const engine::CanvasRect& rect,
                    const engine::TextStyle& style, float alpha) override
    {
        std::ostringstream out;
        out << "text " << Rect(rect) << " size " << style.fontSize << " " << Colour(style.color) << " font '"
            << style.font << "' h" << static_cast<int>(style.horizontal) << " v"
            << static_cast<int>(style.vertical) << (style.wrap ? " wrap" : " nowrap") << " " << Alpha(alpha);
        for (const engine::TextRun& run : runs) {
            out << " [" << run.text << "|" << run.sizePercent << "%|" << run.font;
            if (run.color)
                out << "|" << Colour(*run.color);
            out << "]";
        }
        Record(out.str());
    }
    engine::CanvasRect DoMeasureText(const std::vector<engine::TextRun>& runs, float,
                                     const engine::TextStyle& style) override
    {
        float width = 0.0f;
        for (const engine::TextRun& run : runs)
            width += 10.0f * static_cast<float>(run.text.size());
        return {0.0f, 0.0f, width, style.fontSize};
    }
    // A text of one run is one piece; one of several runs, a piece per run (as a backend that
    // bakes each run's colour makes them), at most `limit` at a call.
    int DoPrepareText(const std::vector<engine::TextRun>& runs, const engine::CanvasRect& rect,
                      const engine::TextStyle&, int limit) override
    {
        if (runs.size() == 1)
            return limit > 0 ? Prepared("text " + Rect(rect) + " " + runs.front().text) : 0;
        int done = 0;
        for (std::size_t i = 0; i < runs.size() && done < limit; ++i)
            done += Prepared("text " + Rect(rect) + " #" + std::to_string(i) + " " + runs[i].text);
        return done;
    }
    int DoPrepareImage(std::string_view path, const engine::CanvasRect& rect,
                       const engine::ImageStyle&) override
    {
        return Prepared("image " + std::string(path) + " " + Rect(rect));
    }
    int DoPrepareRoundedRect(const engine::CanvasRect& rect, float radius, const engine::Rgba& color) override
    {
        std::ostringstream r;
        r << radius;
        return Prepared("shape " + Rect(rect) + " r" + r.str() + " " + Colour(color));
    }
    void DoBeginWindowLayer() override { Record("window layer"); }
    void DoEndWindowLayer() override { Record("canvas layer"); }
    void DoPushClip(const engine::CanvasRect& rect) override { Record("clip " + Rect(rect)); }
    void DoPopClip() override { Record("unclip"); }

    engine::CanvasTransform m_Transform;
};

} // namespace render_tests
