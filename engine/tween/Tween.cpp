/*
 * Builds tweens for UI components and hands them to the current timelines service. Each property
 * factory gives Property a getter and a setter; Property binds them to the component and its
 * lifetime, and Tween::To wraps them in a timeline that goes to Make. Text builds its own kind of
 * timeline and calls Make directly. The service holds the owning pointer, while the returned Tween
 * holds a weak one, so dropping the handle does not stop the tween.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Log.h"
#include "engine/tween/TextTween.h"
#include "engine/tween/Timelines.h"
#include "engine/ui/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"

namespace engine {

Tween Tween::Make(std::shared_ptr<Timeline> timeline, double duration)
{
    Timelines* timelines = Timelines::Current();
    // The empty handle lets chained settings such as SetEase run as no-ops, so callers need no
    // check of their own.
    if (!timelines) {
        Log::Error("Tween: no engine is running, so the tween cannot play");
        return {};
    }
    timeline->SetDuration(duration);
    // Only a starting value: a SetEase on the returned handle replaces it.
    timeline->SetEase(timelines->DefaultEase());
    // Taken before the move below, which leaves `timeline` empty.
    std::weak_ptr<Timeline> handle = timeline;
    timelines->Add(std::move(timeline));
    return Tween(std::move(handle));
}

namespace {

template <class T, class C, class Get, class Set>
Tween Property(C& component, Get get, Set set, T end, double duration)
{
    // The lambdas hold a plain pointer that keeps nothing alive. The lifetime watch passed along
    // with them is what ends the tween once the component is gone, so the two must refer to the
    // same component.
    C* target = &component;
    // T is spelled out because it cannot be deduced from a lambda passed as a std::function.
    return Tween::To<T>(
        component.LifetimeWatch(), [target, get]() { return get(*target); },
        [target, set](const T& value) { set(*target, value); }, end, duration);
}

} // namespace

Tween Tween::Alpha(CanvasGroup& group, float end, double duration)
{
    return Property<float>(
        group, [](CanvasGroup& g) { return g.Alpha(); }, [](CanvasGroup& g, float v) { g.SetAlpha(v); }, end,
        duration);
}

Tween Tween::Alpha(Label& label, float end, double duration)
{
    return Property<float>(
        label, [](Label& l) { return l.Alpha(); }, [](Label& l, float v) { l.SetAlpha(v); }, end, duration);
}

Tween Tween::Alpha(Image& image, float end, double duration)
{
    return Property<float>(
        image, [](Image& i) { return i.Alpha(); }, [](Image& i, float v) { i.SetAlpha(v); }, end, duration);
}

Tween Tween::TextColor(Label& label, Color end, double duration)
{
    return Property<Color>(
        label, [](Label& l) { return l.TextColor(); }, [](Label& l, const Color& v) { l.SetTextColor(v); },
        end, duration);
}

Tween Tween::Tint(Image& image, Color end, double duration)
{
    return Property<Color>(
        image, [](Image& i) { return i.Tint(); }, [](Image& i, const Color& v) { i.SetTint(v); }, end,
        duration);
}

Tween Tween::BackgroundColor(Camera& camera, Color end, double duration)
{
    return Property<Color>(
        camera, [](Camera& c) { return c.BackgroundColor(); },
        [](Camera& c, const Color& v) { c.SetBackgroundColor(v); }, end, duration);
}

// Writes both coordinates at every step, so it competes with an AnchoredX or AnchoredY tween
// running on the same rect.
Tween Tween::AnchoredPosition(LayoutRect& rect, Vector2 end, double duration)
{
    return Property<Vector2>(
        rect, [](LayoutRect& r) { return r.AnchoredPosition(); },
        [](LayoutRect& r, const Vector2& v) { r.SetAnchoredPosition(v); }, end, duration);
}

// Only x is read and passed on, so this tween never writes back a y it read earlier.
Tween Tween::AnchoredX(LayoutRect& rect, float end, double duration)
{
    return Property<float>(
        rect, [](LayoutRect& r) { return r.AnchoredPosition().x; },
        [](LayoutRect& r, float v) { r.SetAnchoredX(v); }, end, duration);
}

Tween Tween::AnchoredY(LayoutRect& rect, float end, double duration)
{
    return Property<float>(
        rect, [](LayoutRect& r) { return r.AnchoredPosition().y; },
        [](LayoutRect& r, float v) { r.SetAnchoredY(v); }, end, duration);
}

// `end` is the offset to arrive at, not a distance: from (10, 10), an end of (30, 10) moves 20
// along x.
Tween Tween::OffsetMin(LayoutRect& rect, Vector2 end, double duration)
{
    return Property<Vector2>(
        rect, [](LayoutRect& r) { return r.OffsetMin(); },
        [](LayoutRect& r, const Vector2& v) { r.SetOffsetMin(v); }, end, duration);
}

Tween Tween::OffsetMax(LayoutRect& rect, Vector2 end, double duration)
{
    return Property<Vector2>(
        rect, [](LayoutRect& r) { return r.OffsetMax(); },
        [](LayoutRect& r, const Vector2& v) { r.SetOffsetMax(v); }, end, duration);
}

Tween Tween::SizeDelta(LayoutRect& rect, Vector2 end, double duration)
{
    return Property<Vector2>(
        rect, [](LayoutRect& r) { return r.SizeDelta(); },
        [](LayoutRect& r, const Vector2& v) { r.SetSizeDelta(v); }, end, duration);
}

Tween Tween::WorldPosition(LayoutRect& rect, Vector3 end, double duration)
{
    return Property<Vector3>(
        rect, [](LayoutRect& r) { return r.WorldPosition(); },
        [](LayoutRect& r, const Vector3& v) { r.SetWorldPosition(v); }, end, duration);
}

Tween Tween::Text(Label& label, std::string text, double duration)
{
    auto tween = std::make_shared<TextTween>(label, std::move(text));
    // This path bypasses Property and To, so the link is set by hand, and before Make takes the
    // pointer away.
    tween->SetLink(label.LifetimeWatch());
    return Make(std::move(tween), duration);
}

} // namespace engine
