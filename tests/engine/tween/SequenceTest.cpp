/*
 * Plays sequences of tweens, intervals and callbacks frame by frame and checks when each child
 * runs and what it leaves behind. A test builds a sequence, moves time on with Frames or Seconds,
 * then compares the floats in probe and the names that Record's callbacks have put into events.
 * Creating a sequence plays nothing; its children first run in a later frame, so the whole chain
 * can be built before time advances. Frames last 1/64 s, which binary floating point holds
 * exactly, so times such as 0.5 s fall precisely on a frame.
 */
#include "engine/tween/Sequence.h"

#include "TimelineFixture.h"
#include "engine/core/Log.h"
#include "engine/ui/Label.h"

namespace tween_tests {
namespace {

using engine::At;
using engine::Ease;
using engine::LoopType;
using engine::Sequence;
using engine::Tween;

// Length of one fixture frame in seconds. MotionAt adds it to its own clock, so it has to match
// the step that Frames(1) plays.
constexpr double Frame = 1.0 / 64.0;

TEST_F(TimelineTest, a_navigation_timeline_runs_step_one_on_its_first_update_and_step_two_after_the_interval)
{
    auto seq = Sequence::Create();
    // The second callback sits at 0.6 s, which no frame hits exactly, so it runs in the first
    // frame past that point, the 39th.
    seq.AppendCallback(Record("step 1")).AppendInterval(0.6).AppendCallback(Record("step 2"));
    EXPECT_TRUE(events.empty()) << "nothing runs before the next frame";
    Frames(1);
    EXPECT_EQ(events, std::vector<std::string>{"step 1"});
    Frames(37); // 38 frames: 0.59375 s
    EXPECT_EQ(events.size(), 1u);
    Frames(1); // 0.609375 s
    EXPECT_EQ(events, (std::vector<std::string>{"step 1", "step 2"}));
    EXPECT_FALSE(seq.IsActive()) << "discarded once complete";
}

TEST_F(TimelineTest, two_overlapping_timelines_both_run_all_their_steps)
{
    auto first = Sequence::Create();
    first.AppendCallback(Record("first 1")).AppendInterval(0.6).AppendCallback(Record("first 2"));
    Seconds(0.25);
    auto second = Sequence::Create();
    // Created at 0.25 s, this timeline reaches its second step at about 0.85 s, after the first
    // timeline's at 0.6 s. The events therefore interleave, and neither timeline waits for the
    // other.
    second.AppendCallback(Record("second 1")).AppendInterval(0.6).AppendCallback(Record("second 2"));
    Seconds(1.0);
    EXPECT_EQ(events, (std::vector<std::string>{"first 1", "second 1", "first 2", "second 2"}));
}

TEST_F(TimelineTest, a_tween_placed_at_one_second_reads_its_property_at_one_second)
{
    auto seq = Sequence::Create();
    // The tween reads its start value when the sequence clock reaches 1 s, not when it is created.
    // At 1.5 s it is halfway from 4 to 10, which is 7.
    seq.Insert(At(1.0), Tween::To(probe, probe.value, 10.0f, 1.0).SetEase(Ease::Linear));
    Seconds(0.5);
    probe.value = 4.0f; // moved by someone else before the tween starts
    Seconds(1.0);
    EXPECT_FLOAT_EQ(probe.value, 7.0f) << "halfway from 4, not from 0";
    Seconds(0.5);
    EXPECT_FLOAT_EQ(probe.value, 10.0f);
}

TEST_F(TimelineTest, append_join_insert_and_intervals_place_children_on_the_timeline)
{
    // With linear easing the expected values are plain fractions of the elapsed time.
    Service().SetDefaultEase(Ease::Linear);
    float a = 0, b = 0, c = 0, d = 0;
    auto seq = Sequence::Create();
    seq.Append(Tween::To(probe, a, 1.0f, 1.0))             // 0 .. 1
        .Join(Tween::To(probe, b, 1.0f, 0.5))              // 0 .. 0.5, with the previous
        .AppendInterval(0.5)                               // the end moves to 1.5
        .Append(Tween::To(probe, c, 1.0f, 1.0))            // 1.5 .. 2.5
        .Insert(At(0.25), Tween::To(probe, d, 1.0f, 0.5)); // 0.25 .. 0.75
    // The duration is the latest end of any child, 1.5 + 1.0. The inserted tween ends at 0.75 and
    // does not extend it.
    EXPECT_DOUBLE_EQ(seq.Duration(), 2.5);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_FLOAT_EQ(d, 0.5f);
    EXPECT_FLOAT_EQ(c, 0.0f);
    // The clock is now at 2.0 s, halfway through the 1.5 .. 2.5 span of `c`.
    Seconds(1.5);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(c, 0.5f);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TimelineTest, the_whole_timeline_ease_bends_the_sequence_clock_over_the_tweens_own_eases)
{
    auto linearInside = Sequence::Create();
    // At raw 0.5 the InQuad clock stands at 0.25, and the linear tween passes that on unchanged.
    linearInside.Append(Tween::To(probe, probe.value, 1.0f, 1.0).SetEase(Ease::Linear)).SetEase(Ease::InQuad);
    // The tween keeps the facility's default ease (quadratic out) under a sine in-out timeline.
    auto defaultInside = Sequence::Create();
    // InOutSine maps 0.5 to 0.5, so the expected value shows the tween's own curve alone: 1 - 0.5²
    // = 0.75.
    defaultInside.Append(Tween::To(probe, probe.other, 1.0f, 1.0)).SetEase(Ease::InOutSine);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(probe.value, 0.25f);
    EXPECT_FLOAT_EQ(probe.other, 0.75f) << "quadratic out of the timeline's 0.5";
}

TEST_F(TimelineTest, callbacks_follow_the_eased_clock_of_their_sequence)
{
    auto seq = Sequence::Create();
    // The position 0.25 is measured on the eased clock. InQuad gets there at raw 0.5, in frame 32,
    // where an uneased clock would be there in frame 16.
    seq.AppendInterval(1.0).InsertCallback(At(0.25), Record("quarter")).SetEase(Ease::InQuad);
    Frames(31); // eased clock (31/64)^2 < 0.25
    EXPECT_TRUE(events.empty());
    Frames(1); // raw 0.5: eased 0.25
    EXPECT_EQ(events, std::vector<std::string>{"quarter"});
}

// The floating button's motion: a pause, a move up, a move down, repeated for ever in yoyo mode.
class FloatingMotion : public TimelineTest
{
protected:
    // Rising, falling or still, judged over the next frame.
    std::string MotionAt(double time)
    {
        // Plays only the time still missing, so calls must ask for rising times. After the sample
        // at 0.25 the clock is at 0.265625, and reaching 1.25 takes 63 more frames.
        Seconds(time - m_Now);
        float before = probe.value;
        Frames(1);
        m_Now = time + Frame;
        float after = probe.value;
        // The margin keeps rounding noise in a resting value from counting as motion.
        if (after > before + 1e-6f)
            return "up";
        if (after < before - 1e-6f)
            return "down";
        return "pause";
    }
    std::vector<std::string> Pattern()
    {
        std::vector<std::string> pattern;
        // One sample in each of twelve seconds, which covers four loops of 3 s. The quarter offset
        // keeps the samples away from the whole seconds, where the motion changes direction.
        for (double t : {0.25, 1.25, 2.25, 3.25, 4.25, 5.25, 6.25, 7.25, 8.25, 9.25, 10.25, 11.25})
            pattern.push_back(MotionAt(t));
        return pattern;
    }
    // Each row holds two loops: pause, up, down forwards, then up, down, pause backwards. The fall
    // played backwards is a rise, and two pauses meet between 5 s and 7 s.
    const std::vector<std::string> expected{"pause", "up", "down", "up", "down", "pause",
                                            "pause", "up", "down", "up", "down", "pause"};

private:
    // Seconds played so far, as counted by MotionAt. A test that also called Frames or Seconds
    // itself would put this out of step with the real clock.
    double m_Now = 0.0;
};

TEST_F(FloatingMotion, an_endless_yoyo_plays_every_second_loop_backwards_interval_included)
{
    auto seq = Sequence::Create();
    // A loop count of -1 repeats without end.
    seq.AppendInterval(1.0)
        .Append(Tween::To(probe, probe.value, 1.0f, 1.0).SetEase(Ease::InOutSine))
        .Append(Tween::To(probe, probe.value, 0.0f, 1.0).SetEase(Ease::InOutSine))
        .SetLoops(-1, LoopType::Yoyo);
    EXPECT_EQ(Pattern(), expected);
    EXPECT_TRUE(seq.IsActive()) << "an endless loop never completes";
}

TEST_F(FloatingMotion, a_sequence_delay_takes_part_in_the_yoyo_loop_like_an_interval)
{
    // The delay is set after the tweens but still forms the first second of the loop, and it is
    // played again at the end of each backward loop. That is why the pattern equals the one made
    // with AppendInterval.
    auto seq = Sequence::Create();
    seq.Append(Tween::To(probe, probe.value, 1.0f, 1.0).SetEase(Ease::InOutSine))
        .Append(Tween::To(probe, probe.value, 0.0f, 1.0).SetEase(Ease::InOutSine))
        .SetDelay(1.0)
        .SetLoops(-1, LoopType::Yoyo);
    EXPECT_EQ(Pattern(), expected);
}

TEST_F(TimelineTest, a_yoyo_loop_reaches_the_positions_of_the_forward_loop_in_mirror_order)
{
    Service().SetDefaultEase(Ease::Linear);
    auto seq = Sequence::Create();
    // One loop lasts 3 s: rest at 0, rise to 25, fall to -25. During the backward loop, time t
    // shows the position of 6 - t, so 3.5 s matches 2.5 s and 5.5 s matches 0.5 s.
    seq.AppendInterval(1.0)
        .Append(Tween::To(probe, probe.value, 25.0f, 1.0))
        .Append(Tween::To(probe, probe.value, -25.0f, 1.0))
        .SetLoops(-1, LoopType::Yoyo);
    Seconds(2.0);
    EXPECT_FLOAT_EQ(probe.value, 25.0f);
    Seconds(1.5); // 3.5 s: half a step back into the backward loop, mirror of 2.5 s
    EXPECT_FLOAT_EQ(probe.value, 0.0f);
    Seconds(0.5); // 4 s, mirror of 2 s
    EXPECT_FLOAT_EQ(probe.value, 25.0f);
    Seconds(1.5); // 5.5 s, in the pause at the end of the backward loop
    EXPECT_FLOAT_EQ(probe.value, 0.0f);
}

TEST_F(TimelineTest, restart_loops_put_every_child_back_to_its_start)
{
    Service().SetDefaultEase(Ease::Linear);
    auto seq = Sequence::Create();
    seq.Append(Tween::To(probe, probe.value, 1.0f, 1.0))
        .Append(Tween::To(probe, probe.other, 1.0f, 1.0))
        .SetLoops(2);
    // Exactly at the loop boundary the end of the first loop still shows, not the start of the
    // second.
    Seconds(2.0);
    EXPECT_FLOAT_EQ(probe.other, 1.0f);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(probe.value, 0.5f);
    EXPECT_FLOAT_EQ(probe.other, 0.0f) << "the second child is back at its start in the second loop";
    // 2 + 0.5 + 1.5 = 4 s, the length of both loops, so the sequence is finished here.
    Seconds(1.5);
    EXPECT_FLOAT_EQ(probe.other, 1.0f);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TimelineTest, a_sequence_stopped_midway_does_not_complete)
{
    int completed = 0;
    int killed = 0;
    Service().SetDefaultEase(Ease::Linear);
    auto seq = Sequence::Create();
    seq.Append(Tween::To(probe, probe.value, 1.0f, 1.0))
        .Append(Tween::To(probe, probe.other, 1.0f, 1.0))
        .AppendCallback(Record("end step"))
        .OnComplete([&] { ++completed; })
        .OnKill([&] { ++killed; });
    Seconds(0.5);
    seq.Kill();
    // The sequence had 1.5 s left to play, so 3 s would reveal any child or completion that still
    // ran after the kill.
    Seconds(3.0);
    EXPECT_FLOAT_EQ(probe.value, 0.5f) << "left where it was";
    EXPECT_FLOAT_EQ(probe.other, 0.0f) << "later children never start";
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
}

TEST_F(TimelineTest, completing_a_sequence_runs_what_remains_in_order_and_then_its_completion)
{
    auto seq = Sequence::Create();
    seq.AppendCallback(Record("a"))
        .Append(Tween::To(probe, probe.value, 3.0f, 1.0))
        .AppendCallback(Record("b"))
        .AppendInterval(5.0)
        .AppendCallback(Record("c"))
        .OnComplete(Record("complete"))
        .OnKill(Record("kill"));
    Seconds(0.25);
    // The remaining 5.75 s are played out at once. Step "a" has already run and is not repeated,
    // and "kill" stays absent because OnKill does not fire for a sequence that completes.
    EXPECT_TRUE(seq.Complete());
    EXPECT_EQ(events, (std::vector<std::string>{"a", "b", "c", "complete"}));
    EXPECT_FLOAT_EQ(probe.value, 3.0f);
    Seconds(1.0);
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(TimelineTest, a_callback_that_stops_its_own_sequence_ends_it_there)
{
    Sequence seq = Sequence::Create();
    // The next callback captures seq by reference, so seq has to outlive the frames below. All
    // children here sit at position 0, which means the kill must take effect between two children
    // of the same frame.
    seq.AppendCallback(Record("first"))
        .AppendCallback([&] { seq.Kill(); })
        .AppendCallback(Record("never"))
        .Append(Tween::To(probe, probe.value, 1.0f, 0.0))
        .OnKill(Record("killed"))
        .OnComplete(Record("completed"));
    Frames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"first", "killed"}));
    // The zero-length tween would have set 1 in this same frame had the sequence gone on.
    EXPECT_EQ(probe.value, 0.0f);
}

TEST_F(TimelineTest, a_callback_may_complete_its_own_sequence)
{
    Sequence seq = Sequence::Create();
    // Complete is called while the sequence is being updated. The rest, including the step beyond
    // the 1 s interval, runs within that one frame, and each remaining callback runs once.
    seq.AppendCallback([&] { seq.Complete(); })
        .AppendInterval(1.0)
        .AppendCallback(Record("end"))
        .OnComplete(Record("completed"));
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"end", "completed"}));
}

TEST_F(TimelineTest, adding_to_a_sequence_that_is_already_playing_is_an_error_that_says_so)
{
    auto seq = Sequence::Create();
    seq.AppendInterval(1.0);
    Frames(1);
    // This tween is new and has not played yet, so the refusal below is caused by the state of the
    // sequence, not of the tween.
    Tween late = Tween::To(probe, probe.value, 1.0f, 0.5).SetEase(Ease::Linear);
    seq.Append(late);
    seq.AppendCallback(Record("late callback"));
    auto errors = run.Log().Texts(engine::LogLevel::Error);
    // ASSERT ends the test on a mismatch, so the indexing below cannot run past the end of the
    // vector.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("already playing"), std::string::npos) << errors[0];
    EXPECT_DOUBLE_EQ(seq.Duration(), 1.0) << "the sequence is unchanged";
    Seconds(0.5);
    EXPECT_FLOAT_EQ(probe.value, 1.0f) << "the refused tween plays on its own";
    EXPECT_TRUE(events.empty());
}

TEST_F(TimelineTest, a_tween_already_playing_or_already_placed_cannot_be_added)
{
    Tween playing = Tween::To(probe, probe.value, 1.0f, 1.0);
    // This frame starts the tween, which is what the first refusal depends on.
    Frames(1);
    auto seq = Sequence::Create();
    seq.Append(playing);
    Tween placed = Tween::To(probe, probe.other, 1.0f, 1.0);
    auto owner = Sequence::Create();
    owner.Append(placed);
    seq.Append(placed);
    seq.Append(seq);
    auto errors = run.Log().Texts(engine::LogLevel::Error);
    // The errors come in the order of the refused calls: the playing tween, the tween owned by
    // another sequence, and the sequence added to itself.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("already playing"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("already belongs to a sequence"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("to itself"), std::string::npos) << errors[2];
}

TEST_F(TimelineTest, a_stopped_timeline_leaves_its_values_for_the_next_one_to_continue_from)
{
    // A reveal stopped by the reversal: the reversal starts from where the reveal got to.
    Service().SetDefaultEase(Ease::Linear);
    auto reveal = Sequence::Create();
    reveal.Append(Tween::To(probe, probe.value, 40.0f, 1.0));
    Seconds(0.5);
    reveal.Kill();
    EXPECT_FLOAT_EQ(probe.value, 20.0f);
    auto reversal = Sequence::Create();
    // This tween starts from the 20 left by the reveal, so half a second later it is at 10. A
    // start taken from the reveal's target of 40 would give 20.
    reversal.Append(Tween::To(probe, probe.value, 0.0f, 1.0));
    Seconds(0.5);
    EXPECT_FLOAT_EQ(probe.value, 10.0f);
}

TEST_F(TimelineTest, a_two_phase_timeline_runs_its_second_phase_from_the_first_phase_values)
{
    // Phase one moves `value` over D; phase two starts at D and moves `other`, then a completion
    // step switches the controls back on at 2D.
    const double D = 1.0;
    Service().SetDefaultEase(Ease::Linear);
    auto seq = Sequence::Create();
    // Two tweens drive `other`, one over 0 .. 0.5 and one over 1 .. 2. In the gap between them the
    // value rests at 1, which the later tween then picks up as its start.
    seq.Insert(At(0.0), Tween::To(probe, probe.value, 35.0f, D))
        .Insert(At(0.0), Tween::To(probe, probe.other, 1.0f, D / 2))
        .Insert(At(D), Tween::To(probe, probe.other, -50.0f, D))
        .OnComplete(Record("controls on"));
    Seconds(D);
    EXPECT_FLOAT_EQ(probe.value, 35.0f);
    EXPECT_FLOAT_EQ(probe.other, 1.0f);
    // Halfway from 1 to -50 is -24.5, whereas a start captured as 0 at creation would give -25.
    Seconds(D / 2);
    EXPECT_FLOAT_EQ(probe.other, (1.0f - 50.0f) / 2.0f) << "phase two started from 1, the end of phase one";
    EXPECT_TRUE(events.empty());
    Seconds(D / 2);
    EXPECT_EQ(events, std::vector<std::string>{"controls on"});
}

TEST_F(TimelineTest, a_blinking_counter_changes_its_text_at_the_eased_step_positions)
{
    auto& object = run.Scene().CreateObject("Counter");
    auto* label = object.AddComponent<engine::Label>();
    label->SetText("150");
    const double step = 0.375;
    auto seq = Sequence::Create();
    // Six fades of one step each make 2.25 s, since callbacks take no time. Both text changes
    // follow a fade to 0, so the label is invisible when its text switches.
    seq.Append(Tween::Alpha(*label, 0.0f, step))
        .AppendCallback([label] { label->SetText("150 spent"); })
        .Append(Tween::Alpha(*label, 1.0f, step))
        .Append(Tween::Alpha(*label, 0.0f, step))
        .Append(Tween::Alpha(*label, 1.0f, step))
        .Append(Tween::Alpha(*label, 0.0f, step))
        .AppendCallback([label] { label->SetText("0"); })
        .Append(Tween::Alpha(*label, 1.0f, step))
        .AppendCallback(Record("restart"))
        .SetEase(Ease::InOutSine);
    EXPECT_DOUBLE_EQ(seq.Duration(), 6 * step);
    // The eased clock reaches one step (a sixth) at raw time 6·step·acos(2/3)/π, about 0.602 s,
    // and five steps at about 1.648 s.
    Seconds(0.59375);
    EXPECT_EQ(label->Text(), "150");
    Frames(1);
    EXPECT_EQ(label->Text(), "150 spent");
    // 39 + 66 = 105 frames make 1.640625 s, just short of the five-step mark; the next frame, at
    // 1.65625 s, passes it.
    Seconds(1.03125);
    EXPECT_EQ(label->Text(), "150 spent");
    Frames(1);
    EXPECT_EQ(label->Text(), "0");
    // 37 more frames make 143, one short of the 144 that fill 2.25 s.
    Seconds(0.578125);
    EXPECT_TRUE(events.empty());
    Frames(1);
    EXPECT_EQ(events, std::vector<std::string>{"restart"});
    EXPECT_FLOAT_EQ(label->Alpha(), 1.0f);
}

TEST_F(TimelineTest, a_tween_inside_a_sequence_reports_its_own_completion)
{
    auto seq = Sequence::Create();
    // The child's own callback fires when the child ends at 0.5 s, not when the sequence ends at 1
    // s.
    seq.Append(Tween::To(probe, probe.value, 1.0f, 0.5).OnComplete(Record("tween done")))
        .AppendInterval(0.5)
        .OnComplete(Record("sequence done"));
    Seconds(0.5);
    EXPECT_EQ(events, std::vector<std::string>{"tween done"});
    Seconds(0.5);
    EXPECT_EQ(events, (std::vector<std::string>{"tween done", "sequence done"}));
}

TEST_F(TimelineTest, a_child_whose_object_is_gone_is_skipped_and_the_rest_plays_on)
{
    auto& object = run.Scene().CreateObject("Label");
    auto* label = object.AddComponent<engine::Label>();
    auto seq = Sequence::Create();
    seq.Append(Tween::Alpha(*label, 0.0f, 1.0))
        .Join(Tween::To(probe, probe.value, 1.0f, 1.0))
        .OnComplete(Record("done"));
    Seconds(0.25);
    object.Destroy();
    // 1.25 s in total goes past the 1 s end, so the sequence completes even though one of its
    // children has lost its label.
    Seconds(1.0);
    EXPECT_FLOAT_EQ(probe.value, 1.0f);
    EXPECT_EQ(events, std::vector<std::string>{"done"});
}

TEST_F(TimelineTest, a_linked_sequence_dies_with_its_object)
{
    auto& object = run.Scene().CreateObject("Floating");
    auto seq = Sequence::Create();
    // The tween moves probe, not the object, so Link alone ties the endless loop to the object's
    // life.
    seq.Append(Tween::To(probe, probe.value, 1.0f, 1.0))
        .SetLoops(-1, LoopType::Yoyo)
        .Link(object)
        .OnKill(Record("killed"));
    Seconds(0.5);
    object.Destroy();
    Frames(2);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(events, std::vector<std::string>{"killed"});
}

TEST_F(TimelineTest, sequences_nest_inside_sequences)
{
    Service().SetDefaultEase(Ease::Linear);
    auto inner = Sequence::Create();
    // The inner tween spans 0.5 .. 1.0 of its timeline, so at 0.75 s it is halfway.
    inner.AppendInterval(0.5)
        .Append(Tween::To(probe, probe.value, 1.0f, 0.5))
        .AppendCallback(Record("inner end"));
    auto outer = Sequence::Create();
    outer.AppendCallback(Record("outer start")).Append(inner).AppendCallback(Record("outer end"));
    Seconds(0.75);
    EXPECT_FLOAT_EQ(probe.value, 0.5f);
    Seconds(0.25);
    // Both end callbacks fall at 1 s. The inner one runs first because the inner sequence was
    // appended before the outer callback.
    EXPECT_EQ(events, (std::vector<std::string>{"outer start", "inner end", "outer end"}));
}

TEST_F(TimelineTest, callbacks_at_one_position_run_in_the_order_they_were_added)
{
    auto seq = Sequence::Create();
    // Position decides first, so the callback at 0 runs before this one although it is added
    // later. Between the two at 0.5, the order of adding decides.
    seq.InsertCallback(At(0.5), Record("second"));
    seq.InsertCallback(At(0.0), Record("first"));
    seq.InsertCallback(At(0.5), Record("third"));
    Seconds(0.5);
    EXPECT_EQ(events, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(TimelineTest, a_timeline_made_by_a_callback_first_moves_in_the_next_frame)
{
    Service().SetDefaultEase(Ease::Linear);
    auto seq = Sequence::Create();
    // The returned tween handle is dropped at once, yet the tween still plays. Frame 1 only
    // creates it, and frame 2 moves it by one frame's share, 1/64.
    seq.AppendCallback([this] { Tween::To(probe, probe.value, 1.0f, 1.0); });
    Frames(1);
    EXPECT_EQ(probe.value, 0.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(probe.value, 1.0f / 64.0f);
}

} // namespace
} // namespace tween_tests
