#include "engine/render/OverdrawCuller.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

namespace {

constexpr float Unbounded = std::numeric_limits<float>::infinity();

// A digest of the values that decide a call's pixels, taken a word at a time: a frame digests
// hundreds of calls, and byte by byte it cost a tenth of a still frame. For a given state each
// step maps distinct words to distinct states (a multiplication by an odd number and an xor-shift
// are both one to one).
class Digest
{
public:
    explicit Digest(std::uint64_t seed = 14695981039346656037ull) : m_Value(seed) {}
    std::uint64_t Value() const { return m_Value; }

    void Word(std::uint64_t word)
    {
        m_Value = (m_Value ^ word) * 0xff51afd7ed558ccdull;
        m_Value ^= m_Value >> 32;
    }
    void Bytes(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes + i, 8);
            Word(word);
        }
        if (i < size) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes + i, size - i);
            Word(word);
        }
    }
    void Add(float v)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        Word(bits);
    }
    void Add(int v) { Word(static_cast<std::uint32_t>(v)); }
    void Add(bool v) { Add(v ? 1 : 0); }
    void Add(std::string_view text)
    {
        Add(static_cast<int>(text.size()));
        Bytes(text.data(), text.size());
    }
    void Add(const Rgba& c) { Add(c.r), Add(c.g), Add(c.b), Add(c.a); }
    void Add(const CanvasRect& r) { Add(r.x), Add(r.y), Add(r.w), Add(r.h); }
    void Add(const PixelRect& r) { Add(r.x), Add(r.y), Add(r.w), Add(r.h); }
    void Add(std::uint64_t v) { Word(v); }

private:
    std::uint64_t m_Value;
};

constexpr std::uint64_t NoClips = 0x9e3779b97f4a7c15ull;

PixelRect Union(const PixelRect& a, const PixelRect& b)
{
    if (a.Empty())
        return b;
    if (b.Empty())
        return a;
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    return PixelRect{left, top, std::max(a.Right(), b.Right()) - left,
                     std::max(a.Bottom(), b.Bottom()) - top};
}

PixelRect Grown(const PixelRect& r, int by)
{
    return r.Empty() ? r : PixelRect{r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}

} // namespace

OverdrawCuller::Op& OverdrawCuller::Add(Kind kind, const CanvasRect& rect)
{
    if (m_Clips.empty())
        m_Clips.push_back({-Unbounded, -Unbounded, Unbounded, Unbounded});
    if (m_ClipDigests.empty())
        m_ClipDigests.push_back(NoClips);
    Op& op = m_Ops.emplace_back();
    op.kind = kind;
    op.rect = rect;
    op.window = m_InWindow;
    op.clips = m_ClipDigests.back();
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
    for (std::size_t i = 0; i < m_Ops.size(); ++i)
        m_Ops[i].covered = covered[i];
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
    FrameRecord* record = m_Target.LastFrame();
    Digests digests;
    if (record || m_Target.KeepsLayers())
        digests = ComputeDigests();
    else
        digests.prefixes.assign(m_Ops.size(), 0);
    m_Bounds.assign(m_Ops.size(), PixelRect{});
    m_Bounded.assign(m_Ops.size(), false);
    const std::optional<PixelRect> changed = record ? Changed(*record, digests) : std::nullopt;
    const Renderer::LayerPlan plan = m_Target.BeginFrameFromLayer(m_Background, digests.prefixes, changed);
    if (plan.repainted) {
        // Over the last frame: what the calls draw is drawn again only where it may have changed.
        m_Counts.repainted = true;
        m_Counts.repaintedPixels = static_cast<long>(plan.area.w) * plan.area.h;
        for (std::size_t i = 0; i < m_Ops.size() && !plan.area.Empty(); ++i) {
            const Op& op = m_Ops[i];
            const bool draws = op.kind == Kind::Fill || op.kind == Kind::Rounded || op.kind == Kind::Image ||
                               op.kind == Kind::Text;
            if (draws && (op.covered || NewBounds(i).Intersect(plan.area).Empty()))
                continue;
            if (draws)
                ++m_Counts.repaintedCalls;
            Draw(op);
        }
    } else {
        const std::size_t first = std::min(plan.reused, m_Ops.size());
        m_Counts.reused = static_cast<int>(first);
        for (std::size_t i = first; i < m_Ops.size(); ++i) {
            if (plan.keep != 0 && i == plan.keep)
                m_Target.KeepLayer();
            Draw(m_Ops[i]);
        }
        if (plan.keep != 0 && plan.keep >= m_Ops.size())
            m_Target.KeepLayer();
    }
    if (record)
        Remember(*record, std::move(digests));
    m_Ops.clear();
}

PixelRect OverdrawCuller::Bounds(const Op& op)
{
    const CanvasTransform& transform = m_Target.Transform();
    const PixelRect output{0, 0, transform.OutputWidth(), transform.OutputHeight()};
    // Edges are rounded to pixels as the backend rounds them; a pixel more on every side stays
    // clear of how a backend rounds an edge that falls on a half.
    auto pixels = [&](const CanvasRect& rect) {
        if (!op.window)
            return Grown(transform.ToPixels(rect), 1);
        const int left = static_cast<int>(std::floor(rect.x));
        const int top = static_cast<int>(std::floor(rect.y));
        return Grown(PixelRect{left, top, static_cast<int>(std::ceil(rect.x + rect.w)) - left,
                               static_cast<int>(std::ceil(rect.y + rect.h)) - top},
                     1);
    };
    switch (op.kind) {
    case Kind::Fill:
    case Kind::Rounded:
        if (op.covered)
            return {};
        return pixels(op.rect);
    case Kind::Image:
        // Fitted inside its rectangle, if at all.
        return pixels(op.rect);
    case Kind::Text: {
        // A text may reach outside its rectangle; the backend knows by how much. The window layer
        // has its own mapping, which only the backend applies.
        if (op.window)
            return output;
        const std::optional<PixelRect> drawn = m_Target.TextBounds(op.runs, op.rect, op.text);
        return drawn ? *drawn : output;
    }
    case Kind::PushClip:
    case Kind::PopClip:
    case Kind::WindowLayer:
    case Kind::CanvasLayer:
        // They draw nothing: a changed clip changes the digest of every call inside it.
        return {};
    }
    return output;
}

const PixelRect& OverdrawCuller::NewBounds(std::size_t i)
{
    if (!m_Bounded[i]) {
        m_Bounds[i] = Bounds(m_Ops[i]);
        m_Bounded[i] = true;
    }
    return m_Bounds[i];
}

const PixelRect& OverdrawCuller::Bounds(FrameRecord& record, std::size_t i)
{
    if (!record.bounded[i]) {
        record.bounds[i] = Bounds(record.calls[i]);
        record.bounded[i] = true;
    }
    return record.bounds[i];
}

std::optional<PixelRect> OverdrawCuller::Changed(FrameRecord& record, const Digests& digests)
{
    if (!record.valid || record.start != digests.start || record.digests.size() != m_Ops.size() ||
        record.bounds.size() != m_Ops.size() || record.bounded.size() != m_Ops.size())
        return std::nullopt;
    // A call whose digest is the same draws the same pixels over the same pixels wherever no
    // changed call drew, then or now; so the frame differs from the last only inside the bounds
    // of the changed calls, old and new.
    const CanvasTransform& transform = m_Target.Transform();
    const PixelRect output{0, 0, transform.OutputWidth(), transform.OutputHeight()};
    const long outputArea = static_cast<long>(output.w) * output.h;
    PixelRect area;
    for (std::size_t i = 0; i < m_Ops.size(); ++i) {
        if (digests.calls[i] == record.digests[i]) {
            if (record.bounded[i]) {
                m_Bounds[i] = record.bounds[i];
                m_Bounded[i] = true;
            }
            continue;
        }
        area = Union(area, Bounds(record, i));
        area = Union(area, NewBounds(i));
        // A fade changes every call of a screen: too much to draw over, and not worth bounding.
        const PixelRect seen = area.Intersect(output);
        if (!FrameRecord::Worth(static_cast<long>(seen.w) * seen.h, outputArea))
            return std::nullopt;
    }
    area = area.Intersect(output);
    // An image may be drawn from a picture of another size, scaled as it is copied, and a scaled
    // copy cut by a clip samples its picture differently at the cut: the area takes in every image
    // it reaches, whole, so that no image is cut by the area (its own clips cut it alike in both).
    for (bool grown = !area.Empty(); grown;) {
        grown = false;
        for (std::size_t i = 0; i < m_Ops.size(); ++i) {
            if (m_Ops[i].kind != Kind::Image)
                continue;
            const PixelRect image = NewBounds(i).Intersect(output);
            if (image.Empty() || image.Intersect(area).Empty() || Union(area, image) == area)
                continue;
            area = Union(area, image);
            grown = true;
        }
    }
    return area;
}

void OverdrawCuller::Remember(FrameRecord& record, Digests&& digests)
{
    record.valid = true;
    record.start = digests.start;
    record.calls = std::move(m_Ops);
    record.digests = std::move(digests.calls);
    record.bounds = std::move(m_Bounds);
    record.bounded = std::move(m_Bounded);
    m_Ops.clear();
    m_Bounds.clear();
    m_Bounded.clear();
}

void OverdrawCuller::Draw(const Op& op)
{
    switch (op.kind) {
    case Kind::Fill:
    case Kind::Rounded:
        if (op.covered)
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

OverdrawCuller::Digests OverdrawCuller::ComputeDigests()
{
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
    Digest start;
    start.Add(m_Background);
    start.Add(m_BarColor);
    start.Add(m_ReferenceWidth);
    start.Add(m_ReferenceHeight);
    start.Add(transform.OutputWidth());
    start.Add(transform.OutputHeight());
    start.Add(transform.CanvasArea());
    Digests result;
    result.start = start.Value();
    result.calls.reserve(m_Ops.size());
    result.prefixes.reserve(m_Ops.size());
    Digest prefix(result.start);
    int depth = 0;
    bool window = false;
    for (std::size_t i = 0; i < m_Ops.size(); ++i) {
        const Op& op = m_Ops[i];
        Digest digest;
        digest.Add(static_cast<int>(op.kind));
        digest.Add(op.clips);
        switch (op.kind) {
        case Kind::Fill:
        case Kind::Rounded:
            digest.Add(op.covered);
            if (op.covered)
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
        result.calls.push_back(digest.Value());
        prefix.Add(digest.Value());
        // A digest is never 0 by chance in a way that matters: 0 only says "not here".
        const std::uint64_t value = prefix.Value() == 0 ? 1 : prefix.Value();
        result.prefixes.push_back(depth == 0 && !window ? value : 0);
    }
    return result;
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
    // A frame has about as many calls as the last one.
    if (const FrameRecord* record = m_Target.LastFrame())
        m_Ops.reserve(record->calls.size());
    m_Clips.clear();
    m_ClipDigests.clear();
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
    Digest layer(m_ClipDigests.back());
    layer.Add(std::string_view("window"));
    m_ClipDigests.push_back(layer.Value());
}

void OverdrawCuller::DoEndWindowLayer()
{
    if (!m_InWindow)
        return;
    Add(Kind::CanvasLayer, {});
    m_InWindow = false;
    if (m_Clips.size() > 1)
        m_Clips.pop_back();
    if (m_ClipDigests.size() > 1)
        m_ClipDigests.pop_back();
}

void OverdrawCuller::DoPushClip(const CanvasRect& rect)
{
    Add(Kind::PushClip, rect);
    const Edges& outer = m_Clips.back();
    const Edges inner{std::max(rect.x, outer.left), std::max(rect.y, outer.top),
                      std::min(rect.x + rect.w, outer.right), std::min(rect.y + rect.h, outer.bottom)};
    m_Clips.push_back(inner);
    // The backend clips to the pixels the rectangle lands on.
    Digest clip(m_ClipDigests.back());
    clip.Add(m_InWindow);
    if (m_InWindow)
        clip.Add(rect);
    else
        clip.Add(m_Target.Transform().ToPixels(rect));
    m_ClipDigests.push_back(clip.Value());
}

void OverdrawCuller::DoPopClip()
{
    if (m_Clips.empty())
        m_Clips.push_back({-Unbounded, -Unbounded, Unbounded, Unbounded});
    Add(Kind::PopClip, {});
    // The target logs an unbalanced pop; the unbounded bottom entry stays.
    if (m_Clips.size() > 1)
        m_Clips.pop_back();
    if (m_ClipDigests.size() > 1)
        m_ClipDigests.pop_back();
}

// A culler in front of another passes a whole frame on.
Renderer::LayerPlan OverdrawCuller::DoBeginFrameFromLayer(const Rgba& background,
                                                          const std::vector<std::uint64_t>& prefixes,
                                                          const std::optional<PixelRect>& changed)
{
    return m_Target.BeginFrameFromLayer(background, prefixes, changed);
}

// The record belongs to the culler nearest the target, which draws what it records.
FrameRecord* OverdrawCuller::DoLastFrame()
{
    return nullptr;
}

std::optional<PixelRect> OverdrawCuller::DoTextBounds(const std::vector<TextRun>& runs,
                                                      const CanvasRect& rect, const TextStyle& style)
{
    return m_Target.TextBounds(runs, rect, style);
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
                                  const TextStyle& style, int limit)
{
    return m_Target.PrepareText(runs, rect, style, limit);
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
