#include "engine/render/OverdrawCuller.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace engine {

namespace {

constexpr float Unbounded = std::numeric_limits<float>::infinity();

// FNV-1a over the values that decide a call's pixels.
class Digest
{
public:
    explicit Digest(std::uint64_t seed = 14695981039346656037ull) : m_Value(seed) {}
    std::uint64_t Value() const { return m_Value; }

    void Bytes(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            m_Value ^= bytes[i];
            m_Value *= 1099511628211ull;
        }
    }
    void Add(float v)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        Bytes(&bits, sizeof bits);
    }
    void Add(int v) { Bytes(&v, sizeof v); }
    void Add(bool v) { Add(v ? 1 : 0); }
    void Add(std::string_view text)
    {
        Add(static_cast<int>(text.size()));
        Bytes(text.data(), text.size());
    }
    void Add(const Rgba& c) { Add(c.r), Add(c.g), Add(c.b), Add(c.a); }
    void Add(const CanvasRect& r) { Add(r.x), Add(r.y), Add(r.w), Add(r.h); }
    void Add(const PixelRect& r) { Add(r.x), Add(r.y), Add(r.w), Add(r.h); }

private:
    std::uint64_t m_Value;
};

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
        if (m_Ops[i].kind != Kind::Fill && m_Ops[i].kind != Kind::Rounded)
            continue;
        ++m_Counts.fills;
        if (covered[i])
            ++m_Counts.culled;
        else if (m_Ops[i].holed)
            ++m_Counts.trimmed;
    }
    const Renderer::LayerPlan plan = m_Target.BeginFrameFromLayer(m_Background, Prefixes(covered));
    const std::size_t first = std::min(plan.reused, m_Ops.size());
    m_Counts.reused = static_cast<int>(first);
    for (std::size_t i = first; i < m_Ops.size(); ++i) {
        if (plan.keep != 0 && i == plan.keep)
            m_Target.KeepLayer();
        Draw(m_Ops[i], covered[i]);
    }
    if (plan.keep != 0 && plan.keep >= m_Ops.size())
        m_Target.KeepLayer();
    m_Ops.clear();
}

void OverdrawCuller::Draw(const Op& op, bool covered)
{
    switch (op.kind) {
    case Kind::Fill:
    case Kind::Rounded:
        if (covered)
            break;
        if (!op.holed) {
            DrawFill(op);
            break;
        }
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

std::vector<std::uint64_t> OverdrawCuller::Prefixes(const std::vector<bool>& covered)
{
    if (!m_Target.KeepsLayers())
        return std::vector<std::uint64_t>(m_Ops.size(), 0);
    // A backend snaps rectangles to pixels, so an element that moves by less than a pixel draws
    // the same pixels: its digest is of the pixels it lands on (the window layer's calls are in
    // pixels already).
    const CanvasTransform& transform = m_Target.Transform();
    auto placed = [&](Digest& d, const Op& op, const CanvasRect& rect) {
        if (op.window)
            d.Add(rect);
        else
            d.Add(transform.ToPixels(rect));
    };
    Digest digest;
    digest.Add(m_Background);
    digest.Add(m_BarColor);
    digest.Add(m_ReferenceWidth);
    digest.Add(m_ReferenceHeight);
    std::vector<std::uint64_t> prefixes;
    prefixes.reserve(m_Ops.size());
    int depth = 0;
    bool window = false;
    for (std::size_t i = 0; i < m_Ops.size(); ++i) {
        const Op& op = m_Ops[i];
        digest.Add(static_cast<int>(op.kind));
        switch (op.kind) {
        case Kind::Fill:
        case Kind::Rounded:
            digest.Add(bool(covered[i]));
            if (covered[i])
                break;
            placed(digest, op, op.rect);
            digest.Add(op.color), digest.Add(op.alpha), digest.Add(op.radius);
            digest.Add(op.window);
            digest.Add(op.holed);
            if (op.holed) {
                digest.Add(op.visible.left), digest.Add(op.visible.top), digest.Add(op.visible.right);
                digest.Add(op.visible.bottom), digest.Add(op.hole.left), digest.Add(op.hole.top);
                digest.Add(op.hole.right), digest.Add(op.hole.bottom);
            }
            break;
        case Kind::Image: {
            // Fitted into its rectangle as the backend fits it, then snapped.
            CanvasRect target = op.rect;
            if (op.image.preserveAspect) {
                const std::optional<ImageSize> natural = m_Target.NaturalImageSize(op.path);
                if (natural && natural->width > 0.0f && natural->height > 0.0f) {
                    const float scale = std::min(op.rect.w / natural->width, op.rect.h / natural->height);
                    target.w = natural->width * scale;
                    target.h = natural->height * scale;
                    target.x = op.rect.x + (op.rect.w - target.w) * 0.5f;
                    target.y = op.rect.y + (op.rect.h - target.h) * 0.5f;
                } else {
                    digest.Add(op.rect);
                }
            }
            placed(digest, op, target);
            digest.Add(op.alpha), digest.Add(std::string_view(op.path));
            digest.Add(op.image.tint), digest.Add(op.image.preserveAspect);
            break;
        }
        case Kind::Text:
            // The size decides a fitted text's font size; the pixels where it is drawn.
            placed(digest, op, op.rect);
            digest.Add(op.rect.w), digest.Add(op.rect.h), digest.Add(op.alpha);
            digest.Add(op.text.fontSize), digest.Add(op.text.color),
                digest.Add(std::string_view(op.text.font));
            digest.Add(static_cast<int>(op.text.horizontal)), digest.Add(static_cast<int>(op.text.vertical));
            digest.Add(op.text.wrap), digest.Add(op.text.shrinkToFit);
            digest.Add(static_cast<int>(op.runs.size()));
            for (const TextRun& run : op.runs) {
                digest.Add(std::string_view(run.text)), digest.Add(run.sizePercent);
                digest.Add(std::string_view(run.font)), digest.Add(run.color.has_value());
                if (run.color)
                    digest.Add(*run.color);
            }
            break;
        case Kind::PushClip:
            placed(digest, op, op.rect);
            ++depth;
            break;
        case Kind::PopClip:
            depth = std::max(depth - 1, 0);
            break;
        case Kind::WindowLayer:
            window = true;
            break;
        case Kind::CanvasLayer:
            window = false;
            break;
        }
        // A digest is never 0 by chance in a way that matters: 0 only says "not here".
        const std::uint64_t value = digest.Value() == 0 ? 1 : digest.Value();
        prefixes.push_back(depth == 0 && !window ? value : 0);
    }
    return prefixes;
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
    m_ReferenceWidth = width;
    m_ReferenceHeight = height;
    m_Target.SetReferenceSize(width, height);
}

void OverdrawCuller::DoSetBarColor(const Rgba& color)
{
    m_BarColor = color;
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
    m_Background = background;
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

// A culler in front of another passes a whole frame on.
Renderer::LayerPlan OverdrawCuller::DoBeginFrameFromLayer(const Rgba& background,
                                                          const std::vector<std::uint64_t>& prefixes)
{
    return m_Target.BeginFrameFromLayer(background, prefixes);
}

void OverdrawCuller::DoKeepLayer()
{
    m_Target.KeepLayer();
}

bool OverdrawCuller::DoKeepsLayers() const
{
    return m_Target.KeepsLayers();
}

// Preparation draws nothing, so it goes to the target at once rather than with the frame.
int OverdrawCuller::DoPrepareText(const std::vector<TextRun>& runs, const CanvasRect& rect,
                                  const TextStyle& style)
{
    return m_Target.PrepareText(runs, rect, style);
}

int OverdrawCuller::DoPrepareImage(std::string_view path, const CanvasRect& rect, const ImageStyle& style)
{
    return m_Target.PrepareImage(path, rect, style);
}

int OverdrawCuller::DoPrepareRoundedRect(const CanvasRect& rect, float radius, const Rgba& color)
{
    return m_Target.PrepareRoundedRect(rect, radius, color);
}

} // namespace engine
