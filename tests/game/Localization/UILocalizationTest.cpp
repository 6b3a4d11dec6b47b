// Key-bound labels: what they show, when they refresh, and how they fare without a service.
#include "game/Localization/UILocalization.h"
#include "engine/ui/Label.h"
#include "game/Localization/LocalizationService.h"
#include "tests/game/Localization/MessageTableFolder.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Color;
using engine::LanguageId;
using engine::LogLevel;
using localization_tests::MessageTableFolder;
using testing_support::HeadlessRun;

namespace {

const char* kKeys = R"({"Keys":["Title","Lines","Blank"]})";
// Inside this raw string the JSON holds an escaped backslash followed by n. Parsing turns it into
// two characters, a backslash and an n, so the label binding has to make the line break.
const char* kEnglish = R"({"LanguageName":"English","Messages":["Dualmind","One\\nTwo",""]})";
const char* kRussian = R"({"LanguageName":"Russian","Messages":["Дуалмайнд","Раз\\nДва",""]})";
constexpr Color Red{1.0f, 0.0f, 0.0f, 1.0f};
// The colour differs from Red in each channel, so a label that was wrongly recoloured, even in
// part, would not compare equal.
constexpr Color Ink{0.2f, 0.3f, 0.4f, 0.5f};

// Gives each test a two-language table folder and a running engine in English. The members depend
// on their order: the folder is built first so that the service finds its tables, and it is
// destroyed last, after the run has ended.
class KeyBoundLabel : public ::testing::Test
{
protected:
    MessageTableFolder tables{kKeys, {{"English", kEnglish}, {"Russian", kRussian}}};
    HeadlessRun run{LanguageId::English};

    // A label on its own object, with the key set as the layout sets it, started by one frame.
    engine::Label& Bound(const std::string& key)
    {
        auto& object = run.Scene().CreateObject("Label " + key);
        auto* label = object.AddComponent<engine::Label>();
        // The colour is set before the binding starts, so a later comparison shows whether the
        // binding changed it.
        label->SetTextColor(Ink);
        object.AddComponent<UILocalization>(key);
        // The binding loads its text when it starts, and that happens in this frame. Before it the
        // label has not received the text of its key.
        run.Step();
        return *label;
    }
    // This dereferences the instance unchecked, so it may be called only while the service is
    // alive; the test that destroys it makes no call afterwards.
    LocalizationService& Service() { return *LocalizationService::Instance(); }
};

TEST_F(KeyBoundLabel, shows_the_text_of_its_key_when_it_starts_and_follows_the_language)
{
    engine::Label& title = Bound("Title");
    EXPECT_EQ(title.Text(), "Dualmind");
    EXPECT_EQ(title.TextColor(), Ink) << "a found text leaves the colour alone";
    Service().SetLocalization("Russian");
    EXPECT_EQ(title.Text(), "Дуалмайнд");
    Service().SetLocalization("English");
    EXPECT_EQ(title.Text(), "Dualmind");
}

TEST_F(KeyBoundLabel, a_backslash_n_in_the_text_becomes_a_line_break)
{
    EXPECT_EQ(Bound("Lines").Text(), "One\nTwo");
    EXPECT_EQ(Bound("Blank").Text(), "") << "an empty text is shown as it is";
    EXPECT_EQ(Bound("Blank").TextColor(), Ink);
}

TEST_F(KeyBoundLabel, a_missing_or_empty_key_shows_its_marker_in_red_and_keeps_the_red)
{
    engine::Label& missing = Bound("Nope");
    EXPECT_EQ(missing.Text(), "[ERROR KEY Nope]");
    EXPECT_EQ(missing.TextColor(), Red);
    engine::Label& empty = Bound("");
    EXPECT_EQ(empty.Text(), "[EMPTY]");
    EXPECT_EQ(empty.TextColor(), Red);

    auto* binding = missing.Object().GetComponent<UILocalization>();
    ASSERT_NE(binding, nullptr);
    // The red label now gets a valid key. Its text must change without another frame, but the
    // colour is not put back, as the binding only ever turns a label red here.
    binding->SetKey("Title");
    EXPECT_EQ(missing.Text(), "Dualmind") << "writing the key refreshes at once";
    EXPECT_EQ(missing.TextColor(), Red) << "a valid text later does not take the red away";
}

TEST_F(KeyBoundLabel, a_table_without_the_language_turns_every_label_to_its_marker)
{
    engine::Label& title = Bound("Title");
    // The folder has no German table, so the switch leaves no texts and each lookup returns the
    // marker for its key.
    Service().SetLocalization("German");
    EXPECT_EQ(title.Text(), "[ERROR KEY Title]");
    EXPECT_EQ(title.TextColor(), Red);
}

// Only the marker of the label's own key counts: a text that merely looks like a marker of
// another key is a text.
TEST_F(KeyBoundLabel, only_its_own_marker_turns_a_label_red)
{
    engine::Label& title = Bound("Title");
    auto* binding = title.Object().GetComponent<UILocalization>();
    // The binding's key is "Title", so this marker for "Other" is treated as ordinary text. The
    // next call passes the marker built from its own key and does turn the label red.
    binding->SetTextValue("[ERROR KEY Other]");
    EXPECT_EQ(title.TextColor(), Ink);
    binding->SetTextValue("[ERROR KEY Title]");
    EXPECT_EQ(title.TextColor(), Red);
}

TEST_F(KeyBoundLabel, listens_from_its_start_to_its_destruction)
{
    // The count is compared with this starting value rather than with zero, so the test does not
    // depend on who else listens.
    const size_t before = Service().ListenerCount();
    auto& object = run.Scene().CreateObject("Late");
    auto* label = object.AddComponent<engine::Label>();
    object.AddComponent<UILocalization>("Title");
    EXPECT_EQ(Service().ListenerCount(), before) << "not before it starts";
    run.Step();
    EXPECT_EQ(Service().ListenerCount(), before + 1);
    EXPECT_EQ(label->Text(), "Dualmind");
    object.Destroy();
    run.Step();
    EXPECT_EQ(Service().ListenerCount(), before);
    // The switch calls the remaining listeners. A binding still connected after its object is gone
    // would be called here.
    Service().SetLocalization("Russian");
    EXPECT_TRUE(run.Log().All().empty());
}

TEST_F(KeyBoundLabel, after_the_service_is_gone_it_keeps_its_text_and_its_new_key_and_warns)
{
    engine::Label& title = Bound("Title");
    auto* binding = title.Object().GetComponent<UILocalization>();
    Service().Destroy();
    run.Step();
    // Clearing the log here leaves the warning from the key change as the sole entry the checks
    // below may find.
    run.Log().Clear();

    binding->SetKey("Lines");
    EXPECT_EQ(binding->Key(), "Lines") << "the key is stored all the same";
    EXPECT_EQ(title.Text(), "Dualmind");
    EXPECT_EQ(run.Log().Texts(LogLevel::Warning),
              (std::vector<std::string>{
                  "Tried to load localized message with new Key: Lines\nBut LocalizationService is "
                  "dead right now. \nNew Key has been saved and will load localized message once "
                  "LocalizedService is up (e.g. Play mode)"}));
    // The service is already gone when the binding is torn down, so it has nothing to disconnect
    // from and must not warn a second time. The count stays at the one warning from SetKey.
    title.Object().Destroy();
    run.Step();
    EXPECT_EQ(run.Log().Count(LogLevel::Warning), 1) << "going away without a service is quiet";
}

// With no label on the object there is nowhere to show a text, so both the start and a key change
// must pass without logging.
TEST_F(KeyBoundLabel, a_binding_without_a_label_does_nothing)
{
    auto& object = run.Scene().CreateObject("Bare");
    auto* binding = object.AddComponent<UILocalization>("Title");
    run.Step();
    binding->SetKey("Lines");
    EXPECT_TRUE(run.Log().All().empty());
}

TEST(ParceText, replaces_every_backslash_n_pair_with_a_line_break)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // In C++ source "\\n" is a backslash and an n. Two backslashes and an n become one backslash
    // and a line break, because only the pair directly before the n is replaced. A lone or
    // trailing backslash, "\\t" and a real line break stay as they are.
    for (const Case& c : {Case{"", ""}, Case{"plain", "plain"}, Case{"a\\nb", "a\nb"}, Case{"\\n\\n", "\n\n"},
                          Case{"\\", "\\"}, Case{"end\\", "end\\"}, Case{"\\\\n", "\\\n"}, Case{"\\t", "\\t"},
                          Case{"real\nbreak", "real\nbreak"}})
        EXPECT_EQ(UILocalization::ParceText(c.in), c.out) << c.in;
}

} // namespace
