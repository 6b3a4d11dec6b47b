/*
 * Checks the small services around the engine: type names, the main thread queue, random numbers,
 * device language, resource paths and log capture. Most of them are reached through static calls
 * whose state outlasts a single test. For that reason the random tests seed before drawing, and
 * the language test puts back the environment and clears its override. The queue is tried both
 * through an engine frame and alone, by calling Drain directly.
 */
#include "engine/core/Engine.h"
#include "engine/core/LanguageId.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/TypeName.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <thread>

namespace Outer::Inner {
// Nested two namespaces deep so that the full and the short name differ.
struct Widget
{
};
} // namespace Outer::Inner

TEST(TypeName, FullAndShortNames)
{
    EXPECT_EQ(engine::FullTypeName<Outer::Inner::Widget>(), "Outer::Inner::Widget");
    EXPECT_EQ(engine::ShortTypeName<Outer::Inner::Widget>(), "Widget");
}

TEST(MainThreadQueue, WorkPostedFromOtherThreadsRunsOnlyWhenTheFrameDrainsIt)
{
    engine::Engine engine;
    std::atomic<int> ran{0};
    std::thread::id ranOn;
    std::thread worker([&] {
        // The jobs write ranOn without a lock because they run on the thread that steps the
        // engine, which is also the one that reads it.
        for (int i = 0; i < 100; ++i)
            engine.Queue().Post([&] {
                ++ran;
                ranOn = std::this_thread::get_id();
            });
    });
    // Joining first makes sure that the 100 posts are done before anything is counted.
    worker.join();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(engine.Queue().Size(), 100u);
    engine.Step(0.0);
    EXPECT_EQ(ran, 100);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(engine.Queue().Empty());
}

TEST(MainThreadQueue, WorkPostedWhileDrainingWaitsForTheNextFrame)
{
    engine::MainThreadQueue queue;
    int second = 0;
    // The inner job is posted while the outer one is being drained. Each Drain returns how many
    // jobs it ran, so 1 and then 1 shows the inner job was left for the second call.
    queue.Post([&] { queue.Post([&] { ++second; }); });
    EXPECT_EQ(queue.Drain(), 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(queue.Drain(), 1);
    EXPECT_EQ(second, 1);
}

TEST(Random, FloatRangeIsClosedAndIntRangeHalfOpen)
{
    engine::Random::Seed(7);
    std::set<int> ints;
    // Both start beyond the opposite end of the range, so the first draw replaces them.
    float lo = 10, hi = -10;
    for (int i = 0; i < 20000; ++i) {
        // Integer arguments select the overload that excludes the upper bound: 2, 3 and 4 can come
        // up, 5 cannot.
        int v = engine::Random::Range(2, 5);
        ASSERT_GE(v, 2);
        ASSERT_LT(v, 5);
        ints.insert(v);
        float f = engine::Random::Range(0.9f, 1.1f);
        ASSERT_GE(f, 0.9f);
        ASSERT_LE(f, 1.1f);
        lo = std::min(lo, f);
        hi = std::max(hi, f);
    }
    EXPECT_EQ(ints, (std::set<int>{2, 3, 4}));
    // Each edge band is 0.001 of a range 0.2 wide, or 0.5 percent, so 20000 even draws put about
    // 100 in it. The fixed seed makes the outcome repeatable.
    EXPECT_LT(lo, 0.901f);
    EXPECT_GT(hi, 1.099f);
    // An empty integer range gives back its bound instead of failing.
    EXPECT_EQ(engine::Random::Range(3, 3), 3);
    EXPECT_EQ(engine::Random::Range(1.5f, 1.5f), 1.5f);
}

TEST(Random, TheSameSeedGivesTheSameSequence)
{
    engine::Random::Seed(42);
    std::vector<int> a, b;
    for (int i = 0; i < 10; ++i)
        a.push_back(engine::Random::Range(0, 1000));
    engine::Random::Seed(42);
    for (int i = 0; i < 10; ++i)
        b.push_back(engine::Random::Range(0, 1000));
    EXPECT_EQ(a, b);
}

TEST(DeviceLanguage, LocaleNames)
{
    struct Case
    {
        const char* locale;
        engine::LanguageId expected;
    };
    // Territory, encoding and modifier after the language code must not matter, while the "C" and
    // "POSIX" locales, an empty name and an unknown code name no language.
    const Case cases[] = {
        {"ru_RU.UTF-8", engine::LanguageId::Russian},
        {"en_US.UTF-8", engine::LanguageId::English},
        {"en", engine::LanguageId::English},
        {"fr_FR", engine::LanguageId::French},
        {"de_DE@euro", engine::LanguageId::German},
        {"C", engine::LanguageId::Unknown},
        {"C.UTF-8", engine::LanguageId::Unknown},
        {"POSIX", engine::LanguageId::Unknown},
        {"", engine::LanguageId::Unknown},
        {"xx_YY", engine::LanguageId::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::LanguageFromLocale(c.locale), c.expected) << c.locale;
    EXPECT_EQ(engine::LanguageName(engine::LanguageId::English), "English");
    EXPECT_EQ(engine::LanguageName(engine::LanguageId::Russian), "Russian");
    // The numeric values are pinned, so inserting an enumerator that shifts them fails here.
    EXPECT_EQ(static_cast<int>(engine::LanguageId::English), 10);
    EXPECT_EQ(static_cast<int>(engine::LanguageId::Russian), 30);
}

TEST(DeviceLanguage, VariablesAreConsultedInOrder)
{
    struct Saved
    {
        std::string name;
        std::optional<std::string> value;
    };
    // The environment belongs to the whole process, so the old values are kept for the end of the
    // test.
    std::vector<Saved> saved;
    for (const char* n : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(n);
        // Copied at once, because later setenv calls may invalidate the pointer from getenv. An
        // empty optional records "not set", which differs from set to an empty string.
        saved.push_back({n, v ? std::optional<std::string>(v) : std::nullopt});
    }
    // An override would win over the variables and hide what is being tested.
    engine::Device::ClearLanguageOverride();
    ::setenv("LANG", "fr_FR.UTF-8", 1);
    ::setenv("LC_MESSAGES", "ru_RU.UTF-8", 1);
    ::unsetenv("LC_ALL");
    EXPECT_EQ(engine::Device::Language(), engine::LanguageId::Russian);
    ::setenv("LC_ALL", "en_GB.UTF-8", 1);
    EXPECT_EQ(engine::Device::Language(), engine::LanguageId::English);
    ::setenv("LC_ALL", "", 1);
    ::unsetenv("LC_MESSAGES");
    // LC_ALL is set but empty, which counts as not set, so the lookup falls through to LANG.
    EXPECT_EQ(engine::Device::Language(), engine::LanguageId::French);
    engine::Device::SetLanguageOverride(engine::LanguageId::Russian);
    EXPECT_EQ(engine::Device::Language(), engine::LanguageId::Russian);
    engine::Device::ClearLanguageOverride();
    for (auto& s : saved)
        s.value ? (void)::setenv(s.name.c_str(), s.value->c_str(), 1) : (void)::unsetenv(s.name.c_str());
}

TEST(Resources, PathsThatLeaveTheFolderAreRefused)
{
    engine::LogCapture log;
    EXPECT_FALSE(engine::Resources::LoadText("../CMakeLists").has_value());
    EXPECT_FALSE(engine::Resources::LoadText("/etc/passwd").has_value());
    // The first ".." only cancels "a"; the second climbs out of the folder.
    EXPECT_FALSE(engine::Resources::FilePath("a/../../x").has_value());
    EXPECT_EQ(log.CountContaining("refused"), 2);
}

TEST(Log, CaptureSeesEveryLevelAndEndsWithItsScope)
{
    std::vector<std::string> lines;
    {
        engine::LogCapture log;
        engine::Log::Info("one");
        engine::Log::Warning("two");
        engine::Log::Error("three");
        EXPECT_EQ(log.Texts(engine::LogLevel::Warning), std::vector<std::string>{"two"});
        EXPECT_EQ(log.All(), (std::vector<std::string>{"one", "two", "three"}));
    }
    // A new capture starts empty and does not replay lines logged before it existed.
    engine::LogCapture after;
    EXPECT_TRUE(after.All().empty());
}
