#pragma once

#include "engine/core/Component.h"
#include "engine/tween/PropertyTween.h"
#include "engine/tween/TimelineHandle.h"
#include "engine/ui/Color.h"
#include "engine/ui/Vector2.h"
#include "engine/ui/Vector3.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class CanvasGroup;
class Label;
class Image;
class LayoutRect;
class Camera;

// A handle to one tween: a value moved from where it is when the tween starts playing to an end
// value, over a duration, shaped by an ease (the timelines service's default ease unless set),
// after an optional delay. A new tween plays on its own from the next frame, unless it is put
// into a sequence before then. Tweens of a component are linked to it and die with it.
//
//     Tween::Alpha(*group, 1.0f, 0.5).SetEase(Ease::InOutSine).OnComplete([group] { ... });
class Tween : public TimelineHandle<Tween>
{
public:
    Tween() = default;

    // A field of a component (or of anything `owner` keeps alive).
    template <class T> static Tween To(const Component& owner, T& field, T end, double duration)
    {
        auto tween = std::make_shared<PropertyTween<T, FieldAccess<T>>>(FieldAccess<T>{&field}, end);
        tween->SetLink(owner.LifetimeWatch());
        return Make(std::move(tween), duration);
    }
    // A value reached through a getter and a setter, alive as long as `lifetime` is.
    template <class T>
    static Tween To(std::weak_ptr<void> lifetime, std::function<T()> getter,
                    std::function<void(const T&)> setter, T end, double duration)
    {
        auto tween = std::make_shared<PropertyTween<T, AccessorAccess<T>>>(
            AccessorAccess<T>{std::move(getter), std::move(setter)}, end);
        tween->SetLink(std::move(lifetime));
        return Make(std::move(tween), duration);
    }

    // The group's alpha.
    static Tween Alpha(CanvasGroup& group, float end, double duration);
    // The alpha of the label's characters.
    static Tween Alpha(Label& label, float end, double duration);
    // The alpha of the image's tint.
    static Tween Alpha(Image& image, float end, double duration);
    static Tween TextColor(Label& label, Color end, double duration);
    static Tween Tint(Image& image, Color end, double duration);
    static Tween BackgroundColor(Camera& camera, Color end, double duration);

    static Tween AnchoredPosition(LayoutRect& rect, Vector2 end, double duration);
    static Tween AnchoredX(LayoutRect& rect, float end, double duration);
    static Tween AnchoredY(LayoutRect& rect, float end, double duration);
    // The lower-left offset; the right and top edges stay.
    static Tween OffsetMin(LayoutRect& rect, Vector2 end, double duration);
    // The upper-right offset; the left and bottom edges stay.
    static Tween OffsetMax(LayoutRect& rect, Vector2 end, double duration);
    static Tween SizeDelta(LayoutRect& rect, Vector2 end, double duration);
    static Tween WorldPosition(LayoutRect& rect, Vector3 end, double duration);

    // Rewrites the label's text: the new text is written from its first character while the old
    // one gives way; tags stay whole and characters (code points) are never split.
    static Tween Text(Label& label, std::string text, double duration);

private:
    friend class Sequence;
    explicit Tween(std::weak_ptr<Timeline> timeline) : TimelineHandle(std::move(timeline)) {}
    // Gives a new tween its duration and the default ease and hands it to the timelines service.
    static Tween Make(std::shared_ptr<Timeline> timeline, double duration);
};

} // namespace engine
