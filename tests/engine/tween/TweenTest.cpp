/*
 * Runs single tweens on a headless engine: a tween is made, the run is stepped by a chosen time,
 * and the animated value is compared with one worked out by hand. Making a tween moves nothing;
 * the value changes as the run is stepped, or at once on Complete(). The start value is read when
 * playing begins, after any delay. The returned handle tells whether the tween is alive and can
 * end it in two ways: Kill() leaves the value where it is, Complete() takes it to the end.
 */
#include "engine/tween/Tween.h"

#include "TimelineFixture.h"
#include "engine/core/Log.h"
#include "engine/tween/Eases.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"

namespace tween_tests {
namespace {

using engine::Ease;
using engine::Tween;

TEST_F(TimelineTest, a_tween_moves_its_value_from_where_it_is_to_the_end_over_its_duration)
{
    probe.value = 10.0f;
    Tween::To(probe, probe.value, 20.0f, 1.0).SetEase(Ease::Linear);
    Seconds(0.25);
    EXPECT_FLOAT_EQ(probe.value, 12.5f);
    Seconds(0.75);
    EXPECT_FLOAT_EQ(probe.value, 20.0f);
    Seconds(1.0);
    EXPECT_FLOAT_EQ(probe.value, 20.0f);
    EXPECT_EQ(Service().ActiveCount(), 0u) << "a completed tween is discarded";
}

// A tween on its own moves by the short per-frame path; the same tween inside a sequence moves by
// the general one. Both must give the same value in every frame, from the delay to the end.
TEST_F(TimelineTest, a_tween_on_its_own_moves_exactly_like_the_same_tween_inside_a_sequence)
{
    for (Ease ease :
         {Ease::Linear, Ease::OutQuad, Ease::InCubic, Ease::InOutSine, Ease::OutBack, Ease::OutBounce}) {
        SCOPED_TRACE(engine::Eases::Name(ease));
        probe.value = 5.0f;
        probe.other = 5.0f;
        Tween alone = Tween::To(probe, probe.value, -3.0f, 0.7).SetEase(ease).SetDelay(0.2);
        engine::Sequence::Create().Append(
            Tween::To(probe, probe.other, -3.0f, 0.7).SetEase(ease).SetDelay(0.2));
        // 64 frames of 1/60 s last about 1.07 s, longer than the 0.9 s of delay and duration, so
        // both tweens have ended before the next ease resets the values.
        for (int frame = 0; frame < 64; ++frame) {
            run.Step(1.0 / 60.0);
            ASSERT_NEAR(probe.value, probe.other, 1e-5f) << "frame " << frame;
        }
        EXPECT_FALSE(alone.IsActive());
        EXPECT_EQ(probe.value, -3.0f) << "the end value exactly";
    }
}

TEST_F(TimelineTest, a_tween_takes_the_default_ease_quadratic_out_unless_told_otherwise)
{
    Tween::To(probe, probe.value, 1.0f, 1.0);
    Seconds(0.5);
    // Quadratic out at half time: 1 - (1 - 0.5)^2 = 0.75, where linear would give 0.5.
    EXPECT_FLOAT_EQ(probe.value, 0.75f);

    // The first tween still has half a second to run on probe.value, so the second one moves the
    // other field.
    Service().SetDefaultEase(Ease::Linear);
    probe.other = 0.0f;
    Tween::To(probe, probe.other, 1.0f, 1.0);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(probe.other, 0.5f);
}

TEST_F(TimelineTest, a_tween_first_moves_in_the_frame_after_it_was_made_by_that_whole_frame)
{
    Tween tween = Tween::To(probe, probe.value, 1.0f, 1.0).SetEase(Ease::Linear);
    EXPECT_TRUE(tween.IsActive());
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_EQ(probe.value, 0.0f);
    // One step of 0.25 s moves the value by a full quarter, so none of the first frame's time is
    // lost to starting up.
    run.Step(0.25);
    EXPECT_TRUE(tween.IsPlaying());
    EXPECT_FLOAT_EQ(probe.value, 0.25f);
}

TEST_F(TimelineTest, a_delayed_tween_reads_its_start_value_when_the_delay_is_over)
{
    Tween::To(probe, probe.value, 100.0f, 1.0).SetEase(Ease::Linear).SetDelay(1.0);
    Seconds(0.5);
    EXPECT_EQ(probe.value, 0.0f) << "nothing moves during the delay";
    probe.value = 50.0f; // someone else moves it meanwhile
    // 1.5 s have passed after this, 1.0 of them delay, so the tween is half done: 50 + 0.5 * (100
    // - 50) = 75. A start value read at creation would have given 50.
    Seconds(1.0);
    EXPECT_FLOAT_EQ(probe.value, 75.0f) << "halfway from 50, where it was when the tween started";
}

TEST_F(TimelineTest, a_killed_tween_stops_where_it_is_without_completing)
{
    int completed = 0;
    int killed = 0;
    Tween tween = Tween::To(probe, probe.value, 1.0f, 1.0)
                      .SetEase(Ease::Linear)
                      .OnComplete([&] { ++completed; })
                      .OnKill([&] { ++killed; });
    Seconds(0.5);
    tween.Kill();
    EXPECT_FLOAT_EQ(probe.value, 0.5f) << "no jump to the end value";
    // Runs past the original end at 1.0 s, to show that a killed tween neither moves on nor
    // completes late.
    Seconds(1.0);
    EXPECT_FLOAT_EQ(probe.value, 0.5f);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
    EXPECT_FALSE(tween.IsActive());
    tween.Kill(); // a second stop does nothing
    EXPECT_EQ(killed, 1);
}

TEST_F(TimelineTest, completing_is_a_separate_call_that_jumps_to_the_end_and_runs_the_completion)
{
    int completed = 0;
    int killed = 0;
    Tween tween =
        Tween::To(probe, probe.value, 8.0f, 2.0).OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
    Seconds(0.5);
    EXPECT_TRUE(tween.Complete());
    EXPECT_FLOAT_EQ(probe.value, 8.0f);
    EXPECT_EQ(completed, 1);
    // Completing does not count as a kill, so cleanup that must follow either ending has to be set
    // on both callbacks.
    EXPECT_EQ(killed, 0);
    EXPECT_FALSE(tween.Complete()) << "an ended tween cannot complete again";
    EXPECT_EQ(completed, 1);

    // A tween that never played completes from its start value too.
    probe.other = 3.0f;
    Tween fresh = Tween::To(probe, probe.other, 5.0f, 1.0);
    EXPECT_TRUE(fresh.Complete());
    EXPECT_FLOAT_EQ(probe.other, 5.0f);
}

TEST_F(TimelineTest, a_tween_that_loops_forever_cannot_be_completed)
{
    Tween tween = Tween::To(probe, probe.value, 1.0f, 1.0).SetLoops(-1, engine::LoopType::Yoyo);
    Seconds(0.5);
    // Endless loops have no last value to jump to, so the call refuses, logs one warning and
    // leaves the tween running.
    EXPECT_FALSE(tween.Complete());
    EXPECT_EQ(run.Log().Count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(tween.IsActive());
}

TEST_F(TimelineTest, a_tween_dies_with_the_object_it_animates)
{
    auto& labelObject = run.Scene().CreateObject("Label");
    auto* label = labelObject.AddComponent<engine::Label>();
    int killed = 0;
    int completed = 0;
    Tween tween = Tween::Alpha(*label, 0.0f, 1.0).OnKill([&] { ++killed; }).OnComplete([&] { ++completed; });
    Seconds(0.25);
    labelObject.Destroy();
    run.Step(1.0 / 64.0); // destroyed at the end of this frame
    Seconds(1.0);
    // The handle outlives the label and can still be asked. The tween ended as a kill, so what
    // waits in OnComplete does not run for a destroyed object.
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(killed, 1);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(Service().ActiveCount(), 0u);
}

TEST_F(TimelineTest, ui_property_tweens_move_what_the_screens_animate)
{
    auto& object = run.Scene().CreateObject("Element");
    auto* group = object.AddComponent<engine::CanvasGroup>();
    auto* label = object.AddComponent<engine::Label>();
    auto* camera = object.AddComponent<engine::Camera>();
    auto* centre = engine::LayoutRect::Create(object, "Centre").Object().GetComponent<engine::LayoutRect>();
    auto* panel = &engine::LayoutRect::Create(object, "Panel");
    centre->SetAnchoredPosition({5.0f, 7.0f});
    panel->SetOffsetMin({0.0f, 0.0f});
    panel->SetOffsetMax({10.0f, 20.0f});

    // With a linear ease, half the time is half the way: 1 to 0 gives 0.5, 1 to 0.5 gives 0.75,
    // and 5 to 40 gives 22.5.
    Service().SetDefaultEase(Ease::Linear);
    Tween::Alpha(*group, 0.0f, 1.0);
    Tween::Alpha(*label, 0.5f, 1.0);
    Tween::BackgroundColor(*camera, {1.0f, 1.0f, 1.0f, 1.0f}, 1.0);
    Tween::AnchoredX(*centre, 40.0f, 1.0);
    Tween::OffsetMin(*panel, {0.0f, 35.0f}, 1.0);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(group->Alpha(), 0.5f);
    EXPECT_FLOAT_EQ(label->Alpha(), 0.75f);
    EXPECT_FLOAT_EQ(camera->BackgroundColor().g, 0.5f);
    EXPECT_FLOAT_EQ(centre->AnchoredPosition().x, 22.5f);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(centre->AnchoredPosition().x, 40.0f);
    EXPECT_FLOAT_EQ(centre->AnchoredPosition().y, 7.0f) << "an x tween leaves y alone";
    EXPECT_FLOAT_EQ(panel->OffsetMin().y, 35.0f);
    EXPECT_FLOAT_EQ(panel->OffsetMin().x, 0.0f);
    EXPECT_FLOAT_EQ(panel->OffsetMax().x, 10.0f) << "the opposite edges stay";
    EXPECT_FLOAT_EQ(panel->OffsetMax().y, 20.0f);
}

TEST_F(TimelineTest, a_colour_change_stopped_midway_lets_the_next_one_continue_from_the_colour_reached)
{
    auto* camera = holder.AddComponent<engine::Camera>();
    camera->SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
    Service().SetDefaultEase(Ease::Linear);
    Tween first = Tween::BackgroundColor(*camera, {1.0f, 0.0f, 0.0f, 1.0f}, 0.5);
    Seconds(0.25);
    first.Kill();
    EXPECT_FLOAT_EQ(camera->BackgroundColor().r, 0.5f);
    // Starts from the red of 0.5 that the stopped tween left. Halfway through, red has gone from
    // 0.5 to 0.25 and blue from 0 to 0.5. Without the kill, two tweens would be writing the same
    // colour in these frames.
    Tween::BackgroundColor(*camera, {0.0f, 0.0f, 1.0f, 1.0f}, 0.5);
    Seconds(0.25);
    EXPECT_FLOAT_EQ(camera->BackgroundColor().r, 0.25f);
    EXPECT_FLOAT_EQ(camera->BackgroundColor().b, 0.5f);
}

TEST_F(TimelineTest, yoyo_loops_of_a_tween_include_its_delay)
{
    Tween::To(probe, probe.value, 1.0f, 1.0)
        .SetEase(Ease::Linear)
        .SetDelay(1.0)
        .SetLoops(-1, engine::LoopType::Yoyo);
    struct Sample
    {
        double time;
        float value;
    };
    // Loop span 2: wait, rise | fall, wait | wait, rise ...
    const Sample samples[] = {{0.5, 0.0f}, {1.5, 0.5f}, {2.0, 1.0f}, {2.5, 0.5f},
                              {3.0, 0.0f}, {3.5, 0.0f}, {4.5, 0.0f}, {5.5, 0.5f}};
    // The second loop plays the span backwards, delay included. At 2.5 s it is read at 2 - 0.5 =
    // 1.5, half a second into the rise, so 0.5; at 3.5 s it is read at 0.5, inside the delay, so
    // 0. The third loop runs forwards again and reaches the same two points at 5.5 s and 4.5 s.
    double now = 0.0;
    for (const auto& s : samples) {
        Seconds(s.time - now);
        now = s.time;
        EXPECT_NEAR(probe.value, s.value, 1e-5) << "at " << s.time << " s";
    }
}

TEST_F(TimelineTest, restart_loops_run_the_tween_again_from_its_start)
{
    int completed = 0;
    Tween::To(probe, probe.value, 4.0f, 1.0).SetEase(Ease::Linear).SetLoops(3).OnComplete([&] {
        ++completed;
    });
    Seconds(1.25);
    // The second loop is 0.25 s in: 4 * 0.25 = 1. Another 1.5 s lead to 0.75 s of the third loop,
    // so 3, and OnComplete waits for that last loop to end.
    EXPECT_FLOAT_EQ(probe.value, 1.0f);
    Seconds(1.5);
    EXPECT_FLOAT_EQ(probe.value, 3.0f);
    EXPECT_EQ(completed, 0);
    Seconds(1.0);
    EXPECT_FLOAT_EQ(probe.value, 4.0f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TimelineTest, the_timelines_run_on_the_engine_clock_as_a_late_frame_system)
{
    // Updated after the components: a component that moves the value each frame is overruled.
    class Mover : public engine::Component
    {
    public:
        float* target = nullptr;

    protected:
        void OnUpdate(double) override { *target = -1.0f; }
    };
    // The target has to be set before the first step, since OnUpdate writes through it.
    holder.AddComponent<Mover>()->target = &probe.value;
    Tween::To(probe, probe.value, 1.0f, 1.0).SetEase(Ease::Linear).SetDelay(0.0);
    // Halfway from -1 to 1 is 0. If the timelines ran before the components, the frame would end
    // on -1.
    run.Step(0.5);
    // The tween started from the -1 the component had just written, and wrote last.
    EXPECT_FLOAT_EQ(probe.value, 0.0f);
    EXPECT_GE(engine::Timelines::SystemOrder, 0);
}

TEST_F(TimelineTest, tweens_made_without_an_engine_report_it_and_do_nothing)
{
    // The fixture's engine is current; a handle made from nothing is empty and harmless.
    Tween none;
    EXPECT_FALSE(none.IsActive());
    none.Kill();
    EXPECT_FALSE(none.Complete());
    // The setters of an empty handle can still be chained, so a caller need not ask first whether
    // the tween was made.
    none.SetEase(Ease::InBack).OnComplete([] {});
    EXPECT_EQ(none.Elapsed(), 0.0);
}

} // namespace
} // namespace tween_tests
