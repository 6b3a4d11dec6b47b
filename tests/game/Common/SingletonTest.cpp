/*
 * Checks the two kinds of global component in a HeadlessRun, and the helper that calls a callback
 * only if it is set. Both kinds create their object on the first read of Instance and stay shut
 * down once a component of the type is destroyed; Singleton then warns on a read, while
 * MonoSingleton is silent. Instance state belongs to a run, so each test builds its own run before
 * it touches a type.
 */
#include "game/Common/Singleton.h"
#include "game/Common/MonoSingleton.h"
#include "game/Common/SafetyAction.h"
#include "game/Settings/Settings.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

using engine::LogLevel;
using testing_support::HeadlessRun;

namespace Quillmere::Probe {

class Manager : public Singleton<Manager>
{
public:
    // A plain static that outlives the run, unlike the instance, so a test that checks it has to
    // set it to 0 first.
    static int initializations;
    Manager* seenDuringInit = nullptr;

protected:
    void Initialize() override
    {
        ++initializations;
        Singleton<Manager>::Initialize();
        // This read happens while the component is still being created. It must find this object;
        // otherwise it would yield null or start a second creation.
        seenDuringInit = Instance();
    }
};
int Manager::initializations = 0;

class Service : public MonoSingleton<Service>
{
};

} // namespace Quillmere::Probe

using Quillmere::Probe::Manager;
using Quillmere::Probe::Service;

namespace {
// Walks each root with the objects below it. The comparison is a bool, so a match adds 1 and
// anything else 0.
int ObjectsNamed(engine::Scene& scene, const std::string& name)
{
    int n = 0;
    for (const auto& root : scene.Roots())
        root->Walk([&](engine::SceneObject& o) { n += o.Name() == name; });
    return n;
}
} // namespace

TEST(Singleton, FirstReadCreatesOneObjectNamedAfterTheType)
{
    HeadlessRun run;
    Manager::initializations = 0;
    Manager* first = Manager::Instance();
    Manager* second = Manager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // Two reads and the one inside Initialize led to a single object.
    EXPECT_EQ(run.Scene().Roots().size(), 1u);
    EXPECT_EQ(ObjectsNamed(run.Scene(), "Quillmere::Probe::Manager (Singleton)"), 1);
    EXPECT_TRUE(first->Object().KeepAcrossScenes());
    EXPECT_EQ(Manager::initializations, 1);
    EXPECT_EQ(first->seenDuringInit, first)
        << "the re-entrant read during creation returns the new component";
}

TEST(Singleton, AComponentPlacedInTheSceneIsFoundAndNothingIsCreated)
{
    HeadlessRun run;
    Manager::initializations = 0;
    Manager* placed = run.Scene().CreateObject("Managers").AddComponent<Manager>();
    Manager* second = run.Scene().CreateObject("More").AddComponent<Manager>();
    // The test has not read Instance yet, so adding the component is enough to initialise it, and
    // the second component does not do so again.
    EXPECT_EQ(Manager::initializations, 1) << "initialisation runs once per type";
    EXPECT_EQ(Manager::Instance(), placed);
    EXPECT_NE(second, placed);
    EXPECT_EQ(run.Scene().Roots().size(), 2u);
}

TEST(Singleton, AfterQuitEveryReadReturnsNullAndWarnsOnce)
{
    HeadlessRun run;
    // Creates the instance before quitting, so the later reads deal with one that existed and not
    // with a first use.
    Manager::Instance();
    run.Engine().Quit();
    run.Log().Clear();
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_EQ(Manager::Instance(), nullptr);
    auto warnings = run.Log().Texts(LogLevel::Warning);
    // The warning is not held back after the first time: two reads give two entries.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0],
              "[Singleton] Instance 'Quillmere::Probe::Manager' already destroyed. Returning null.");
    EXPECT_EQ(run.Scene().Roots().size(), 1u) << "nothing new is created";
}

TEST(Singleton, DestroyingAnyComponentOfTheTypeShutsItDownForTheRun)
{
    HeadlessRun run;
    Manager* kept = run.Scene().CreateObject("A").AddComponent<Manager>();
    Manager* doomed = run.Scene().CreateObject("B").AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), kept);
    doomed->Destroy();
    run.Step();
    // The destroyed component was not the instance, and the one that was is still in the scene,
    // yet the type counts as shut down.
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_EQ(run.Log().Count(LogLevel::Warning), 1);
}

TEST(Singleton, ANewRunStartsWithFreshState)
{
    {
        // The inner scope ends this run before the next one is built, so the two never exist
        // together.
        HeadlessRun run;
        Manager::Instance();
        run.Engine().Quit();
        EXPECT_EQ(Manager::Instance(), nullptr);
    }
    HeadlessRun next;
    EXPECT_NE(Manager::Instance(), nullptr);
}

TEST(Singleton, TheSettingsStoreCreatedOnFirstUseInitialisesDuringCreation)
{
    HeadlessRun run(engine::LanguageId::Russian);
    // The run's language is already there on the first read, so the store must have taken it over
    // while being created.
    EXPECT_EQ(Quillmere::Settings::Settings::Language(), engine::LanguageId::Russian);
    EXPECT_EQ(ObjectsNamed(run.Scene(), "Quillmere::Settings::Settings (Singleton)"), 1);
    EXPECT_EQ(run.Scene().Roots().size(), 1u);
}

TEST(MonoSingleton, CreatesAnObjectNamedWithTheShortName)
{
    HeadlessRun run;
    Service* s = Service::Instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Service::Instance(), s);
    // The short name has neither namespace nor suffix, unlike the object made by Singleton.
    EXPECT_EQ(s->Object().Name(), "Service");
    EXPECT_TRUE(s->Object().KeepAcrossScenes());
}

TEST(MonoSingleton, AfterDestructionItIsSilentAndCreatesNothing)
{
    HeadlessRun run;
    Service* s = Service::Instance();
    s->Destroy();
    run.Step();
    run.Log().Clear();
    // Counted after the step, when the destroyed object has been dealt with, so any difference
    // later would be a newly created object.
    size_t roots = run.Scene().Roots().size();
    EXPECT_EQ(Service::Instance(), nullptr);
    EXPECT_TRUE(run.Log().All().empty());
    EXPECT_EQ(run.Scene().Roots().size(), roots);
}

TEST(MonoSingleton, DestroyingASecondComponentDestroysTheInstanceToo)
{
    HeadlessRun run;
    Service* first = Service::Instance();
    Service* second = run.Scene().CreateObject("Extra").AddComponent<Service>();
    // The instance is about to be destroyed, so it is watched through a reference that then yields
    // null; the raw pointer could not be asked.
    auto ref = first->Ref();
    second->Destroy();
    run.Step();
    // Destroying the second component brings down the first in turn, and the extra step lets that
    // follow-up destruction take effect.
    run.Step();
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(Service::Instance(), nullptr);
}

TEST(SafetyAction, InvokesOnlyWhenSet)
{
    int calls = 0;
    SafetyAction::SafeInvoke(std::function<void()>());
    SafetyAction::SafeInvoke(std::function<void()>([&] { ++calls; }));
    SafetyAction::SafeInvoke<int>(std::function<void(int)>(), 3);
    SafetyAction::SafeInvoke<int>(std::function<void(int)>([&](int v) { calls += v; }), 3);
    SafetyAction::SafeInvoke<int, std::string>(std::function<void(int, std::string)>(), 1, "x");
    SafetyAction::SafeInvoke<int, std::string>(
        std::function<void(int, std::string)>(
            [&](int v, std::string s) { calls += v * static_cast<int>(s.size()); }),
        2, "ab");
    // The set callbacks add 1, then 3, then 2 times the length of "ab", which is 4. The empty ones
    // add nothing.
    EXPECT_EQ(calls, 8);
}
