#include "engine/render/OverdrawCuller.h"

#include <algorithm>
#include <limits>

namespace engine {

namespace {

constexpr float Unbounded = std::numeric_limits<float>::infinity();

} // namespace

OverdrawCuller::Op& OverdrawCuller::Add(Kind kind, const CanvasRect& rect)
{
    if (m_Clips.empty())
        m_Clips.push_back({-Unbounded, -Unbounded, Unbounded, Unbounded});
    Op& op = m_Ops.emplace_back();
    op.kind = kind;
    op.rect = rect;
    op.window = m_InWindow;
    // The same sums the backend rounds, so that equal edges compare equal.
    const Edges& clip = m_Clips.back();
    op.visible = {std::max(rect.x, clip.left), std::max(rect.y, clip.top),
                  std::min(rect.x + rect.w, clip.right), std::min(rect.y + rect.h, clip.bottom)};
    return op;
}

void OverdrawCuller::Flush()
{
    // Back to front: every opaque rectangle met so far is drawn after the call being looked at.
    // A rounded rectangle covers its two bands that reach no corner; its edges and radius are
    // rounded to pixels, so each band is taken in by a pixel and a half to stay inside.
    const float scale = m_Target.Transform().Scale();
    const float margin = scale > 0.0f ? 1.5f / scale : Unbounded;
    std::vector<bool> covered(m_Ops.size(), false);
    std::vector<Edges> cover;
    auto area = [](const Edges& e) {
        return e.left < e.right && e.top < e.bottom ? (e.right - e.left) * (e.bottom - e.top) : 0.0f;
    };
    for (std::size_t i = m_Ops.size(); i-- > 0;) {
        Op& op = m_Ops[i];
        if (op.kind != Kind::Fill && op.kind != Kind::Rounded)
            continue;
        // The window layer's fills are in output pixels: they are drawn as they come, and hide
        // nothing of the canvas.
        if (op.window)
            continue;
        covered[i] =
            std::any_of(cover.begin(), cover.end(), [&](const Edges& c) { return op.visible.Inside(c); });
        if (covered[i])
            continue;
        // Mostly covered: drawn around the largest covered part only.
        float best = 0.25f * area(op.visible);
        for (const Edges& c : cover) {
            const Edges hole{std::max(c.left, op.visible.left), std::max(c.top, op.visible.top),
                             std::min(c.right, op.visible.right), std::min(c.bottom, op.visible.bottom)};
            if (area(hole) > best) {
                best = area(hole);
                op.hole = hole;
                op.holed = true;
            }
        }
        if (op.color.a * op.alpha < 1.0f)
            continue;
        if (op.kind == Kind::Fill) {
            if (area(op.visible) > 0.0f)
                cover.push_back(op.visible);
            continue;
        }
        const float inset = std::max(op.radius, 0.0f) + margin;
        const Edges& v = op.visible;
        const Edges wide{std::max(op.rect.x, v.left), std::max(op.rect.y + inset, v.top),
                         std::min(op.rect.x + op.rect.w, v.right),
                         std::min(op.rect.y + op.rect.h - inset, v.bottom)};
        const Edges tall{std::max(op.rect.x + inset, v.left), std::max(op.rect.y, v.top),
                         std::min(op.rect.x + op.rect.w - inset, v.right),
                         std::min(op.rect.y + op.rect.h, v.bottom)};
        for (const Edges& band : {wide, tall})
            if (area(band) > 0.0f)
                cover.push_back(band);
    }
    m_Counts = {};
    for (std::size_t i = 0; i < m_Ops.size(); ++i) {
        Op& op = m_Ops[i];
        switch (op.kind) {
        case Kind::Fill:
        case Kind::Rounded:
            ++m_Counts.fills;
            if (covered[i]) {
                ++m_Counts.culled;
                break;
            }
            if (!op.holed) {
                DrawFill(op);
                break;
            }
            ++m_Counts.trimmed;
            {
                // Four pieces that share their edges and leave the hole out: each pixel outside it
                // is drawn once, as the whole fill would have drawn it.
                const Edges& v = op.visible;
                const Edges& h = op.hole;
                const Edges pieces[4] = {{v.left, v.top, v.right, h.top},
                                         {v.left, h.bottom, v.right, v.bottom},
                                         {v.left, h.top, h.left, h.bottom},
                                         {h.right, h.top, v.right, h.bottom}};
                for (const Edges& piece : pieces) {
                    if (!(piece.left < piece.right && piece.top < piece.bottom))
                        continue;
                    m_Target.PushClip(
                        {piece.left, piece.top, piece.right - piece.left, piece.bottom - piece.top});
                    DrawFill(op);
                    m_Target.PopClip();
                }
            }
            break;
        case Kind::Image:
            m_Target.DrawImage(op.path, op.rect, op.image, op.alpha);
            break;
        case Kind::Text:
            m_Target.DrawText(op.runs, op.rect, op.text, op.alpha);
            break;
        case Kind::PushClip:
            m_Target.PushClip(op.rect);
            break;
        case Kind::PopClip:
            m_Target.PopClip();
            break;
        case Kind::WindowLayer:
            m_Target.BeginWindowLayer();
            break;
        case Kind::CanvasLayer:
            m_Target.EndWindowLayer();
            break;
        }
    }
    m_Ops.clear();
}

void OverdrawCuller::DrawFill(const Op& op)
{
    if (op.kind == Kind::Fill)
        m_Target.FillRect(op.rect, op.color, op.alpha);
    else
        m_Target.FillRoundedRect(op.rect, op.radius, op.color, op.alpha);
}

void OverdrawCuller::DoSetReferenceSize(float width, float height)
{
    m_Target.SetReferenceSize(width, height);
}

void OverdrawCuller::DoSetBarColor(const Rgba& color)
{
    m_Target.SetBarColor(color);
}

const CanvasTransform& OverdrawCuller::DoTransform() const
{
    return m_Target.Transform();
}

void OverdrawCuller::DoBeginFrame(const Rgba& background)
{
    m_Ops.clear();
    m_Clips.clear();
    m_InWindow = false;
    m_Target.BeginFrame(background);
}

void OverdrawCuller::DoEndFrame()
{
    Flush();
    m_Target.EndFrame();
}

void OverdrawCuller::DoFillRect(const CanvasRect& rect, const Rgba& color, float alpha)
{
    Op& op = Add(Kind::Fill, rect);
    op.color = color;
    op.alpha = alpha;
}

void OverdrawCuller::DoFillRoundedRect(const CanvasRect& rect, float radius, const Rgba& color, float alpha)
{
    Op& op = Add(Kind::Rounded, rect);
    op.radius = radius;
    op.color = color;
    op.alpha = alpha;
}

void OverdrawCuller::DoDrawImage(std::string_view path, const CanvasRect& rect, const ImageStyle& style,
                                 float alpha)
{
    Op& op = Add(Kind::Image, rect);
    op.path = path;
    op.image = style;
    op.alpha = alpha;
}

std::optional<ImageSize> OverdrawCuller::DoNaturalImageSize(std::string_view path)
{
    return m_Target.NaturalImageSize(path);
}

void OverdrawCuller::DoDrawText(const std::vector<TextRun>& runs, const CanvasRect& rect,
                                const TextStyle& style, float alpha)
{
    Op& op = Add(Kind::Text, rect);
    op.runs = runs;
    op.text = style;
    op.alpha = alpha;
}

CanvasRect OverdrawCuller::DoMeasureText(const std::vector<TextRun>& runs, float maxWidth,
                                         const TextStyle& style)
{
    return m_Target.MeasureText(runs, maxWidth, style);
}

void OverdrawCuller::DoBeginWindowLayer()
{
    if (m_InWindow)
        return;
    Add(Kind::WindowLayer, {});
    m_InWindow = true;
    // The window layer draws unclipped by the canvas's clips, as the backend does.
    m_Clips.push_back({-Unbounded, -Unbounded, Unbounded, Unbounded});
}

void OverdrawCuller::DoEndWindowLayer()
{
    if (!m_InWindow)
        return;
    Add(Kind::CanvasLayer, {});
    m_InWindow = false;
    if (m_Clips.size() > 1)
        m_Clips.pop_back();
}

void OverdrawCuller::DoPushClip(const CanvasRect& rect)
{
    Add(Kind::PushClip, rect);
    const Edges& outer = m_Clips.back();
    const Edges inner{std::max(rect.x, outer.left), std::max(rect.y, outer.top),
                      std::min(rect.x + rect.w, outer.right), std::min(rect.y + rect.h, outer.bottom)};
    m_Clips.push_back(inner);
}

void OverdrawCuller::DoPopClip()
{
    if (m_Clips.empty())
        m_Clips.push_back({-Unbounded, -Unbounded, Unbounded, Unbounded});
    Add(Kind::PopClip, {});
    // The target logs an unbalanced pop; the unbounded bottom entry stays.
    if (m_Clips.size() > 1)
        m_Clips.pop_back();
}

} // namespace engine
