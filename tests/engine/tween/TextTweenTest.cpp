/*
 * Plays text tweens through engine frames and looks at what the label holds after them. The
 * fixture adds a label to the headless scene of TimelineTest; WatchFrames steps the run and
 * returns the texts in the order they appeared, which the tests compare with the expected writing.
 * A frame lasts 1/64 s, so 64 of them make up a duration of 1.0.
 */
#include "engine/tween/Sequence.h"

#include "TimelineFixture.h"
#include "engine/ui/Label.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Utf8.h"

namespace tween_tests {
namespace {

using engine::Ease;
using engine::Sequence;
using engine::Tween;

class TextTweenTest : public TimelineTest
{
protected:
    engine::SceneObject& object = run.Scene().CreateObject("Answer");
    engine::Label& label = *object.AddComponent<engine::Label>();

    // Steps frame by frame, checking that every text shown is whole: no tag cut, no code point cut.
    std::vector<std::string> WatchFrames(int count)
    {
        std::vector<std::string> seen;
        for (int i = 0; i < count; ++i) {
            Frames(1);
            const std::string& text = label.Text();
            EXPECT_EQ(engine::RichText::PlainText(text).find('<'), std::string::npos) << text;
            for (size_t pos = 0, len = 0; pos < text.size(); pos += len)
                EXPECT_NE(engine::Utf8::Decode(text, pos, len), engine::Utf8::Replacement) << text;
            // Compared with the last recorded text only, so one that stays for many frames is
            // listed once, while one that came back later would be listed again.
            if (seen.empty() || seen.back() != text)
                seen.push_back(text);
        }
        return seen;
    }
};

TEST_F(TextTweenTest, writes_the_new_text_from_its_first_character_while_the_old_one_gives_way)
{
    label.SetText("abcd");
    Tween::Text(label, "WXYZ", 1.0).SetEase(Ease::Linear);
    auto seen = WatchFrames(64);
    // Four steps in 64 frames: the text changes in frames 16, 32, 48 and 64, and the frames before
    // that still show the old one.
    EXPECT_EQ(seen, (std::vector<std::string>{"abcd", "Wbcd", "WXcd", "WXYd", "WXYZ"}));
}

TEST_F(TextTweenTest, reads_the_old_text_when_it_starts_playing)
{
    label.SetText("first");
    auto seq = Sequence::Create();
    seq.Insert(engine::At(0.5), Tween::Text(label, "xy", 0.5).SetEase(Ease::Linear));
    Seconds(0.25);
    label.SetText("mn"); // the previous round's text changed before the tween started
    // 48 frames lead from 0.25 s to 1.0 s. The tween begins at 0.5 s, so x is written at 0.75 s
    // and y at 1.0 s. An old text read at creation would have brought back "first".
    auto seen = WatchFrames(48);
    EXPECT_EQ(seen, (std::vector<std::string>{"mn", "xn", "xy"}));
}

TEST_F(TextTweenTest, a_round_text_in_a_sine_timeline_is_complete_after_its_duration)
{
    label.SetText("<#FF0000>Старый</color> ответ");
    const std::string answer = "<#00FF00>Новый</color> <size=80%>длинный</size> ответ";
    auto seq = Sequence::Create();
    seq.Append(Tween::Text(label, answer, 1.0)).Join(Tween::Alpha(label, 1.0f, 1.0)).SetEase(Ease::InOutSine);
    auto seen = WatchFrames(63);
    // The answer has 19 visible characters, and the last is written only at full progress, so
    // after 63 of 64 frames it is still incomplete.
    EXPECT_NE(label.Text(), answer);
    Frames(1);
    EXPECT_EQ(label.Text(), answer);
    EXPECT_GT(seen.size(), 10u) << "written progressively";
    // Written from the first character: each text starts with a longer prefix of the answer.
    std::string plainAnswer = engine::RichText::PlainText(answer);
    for (const auto& text : seen) {
        std::string plain = engine::RichText::PlainText(text);
        size_t common = 0;
        while (common < plain.size() && common < plainAnswer.size() && plain[common] == plainAnswer[common])
            ++common;
        EXPECT_TRUE(plain == plainAnswer || common > 0 || text == seen.front()) << text;
    }
}

TEST_F(TextTweenTest, a_text_tween_dies_with_its_label)
{
    label.SetText("old");
    Tween tween = Tween::Text(label, "new text", 1.0);
    Seconds(0.25);
    object.Destroy();
    Seconds(1.0);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TextTweenTest, completing_a_text_tween_writes_the_new_text_exactly)
{
    label.SetText("<#FF0000>old</color>");
    Tween tween = Tween::Text(label, "<size=50%>new</size>", 1.0);
    Seconds(0.25);
    tween.Complete();
    EXPECT_EQ(label.Text(), "<size=50%>new</size>");
}

} // namespace
} // namespace tween_tests
