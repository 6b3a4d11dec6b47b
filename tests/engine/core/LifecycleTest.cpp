/*
 * Drives an engine by hand, one Step at a time, and checks the order in which component hooks,
 * frame systems and scene changes take effect. Probes append tagged lines such as "a:started" to a
 * journal vector owned by the test, so one comparison covers both which hooks ran and their order
 * across objects. Hooks that wait for a frame show up only after Step, while creation and scene
 * loading write to the journal at once. Several tests clear the journal after a first frame so
 * that the later comparison holds only the events under test.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Component;
using engine::Engine;
using engine::SceneObject;

namespace {

// Records which hooks ran, in order, into a shared journal.
class Probe : public Component
{
public:
    explicit Probe(std::vector<std::string>* journal, std::string tag)
        : m_Journal(journal), m_Tag(std::move(tag))
    {
    }
    // Counts this probe's own updates, so a test can check one probe without searching the
    // journal.
    int updates = 0;
    // Optional extra work for the start hook; it has to be assigned before the frame that starts
    // the probe, since the hook runs once.
    std::function<void(Probe&)> onStart;

protected:
    void OnCreated() override { m_Journal->push_back(m_Tag + ":created"); }
    void OnStarted() override
    {
        // The line is written before the callback runs, so anything the callback journals comes
        // after it.
        m_Journal->push_back(m_Tag + ":started");
        if (onStart)
            onStart(*this);
    }
    void OnUpdate(double) override
    {
        ++updates;
        m_Journal->push_back(m_Tag + ":update");
    }
    void OnDestroyed() override { m_Journal->push_back(m_Tag + ":destroyed"); }
    void OnApplicationQuit() override { m_Journal->push_back(m_Tag + ":quit"); }

private:
    // Not owned. Probes of one test share the vector, which is what makes the order between
    // objects visible.
    std::vector<std::string>* m_Journal;
    std::string m_Tag;
};

// Overrides no hooks and so leaves no trace in a journal; lookups by type can tell it from Probe.
class Other : public Component
{
};

} // namespace

TEST(Lifecycle, CreationRunsInsideAddAndStartsWaitForTheWholeLoad)
{
    std::vector<std::string> journal; // outlives the engine, whose teardown still writes to it
    Engine engine;
    engine.GetScene().Load([&](engine::Scene& scene) {
        scene.CreateObject("a").AddComponent<Probe>(&journal, "a");
        // Checked inside the load callback: the created hook has already run by the time
        // AddComponent returns.
        EXPECT_EQ(journal, (std::vector<std::string>{"a:created"}));
        scene.CreateObject("b").AddComponent<Probe>(&journal, "b");
    });
    EXPECT_EQ(journal, (std::vector<std::string>{"a:created", "b:created"}));
    engine.Step(0.1);
    // Both starts come before the first update, so an update can rely on the other object having
    // started.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:created", "b:created", "a:started", "b:started",
                                                 "a:update", "b:update"}));
}

TEST(Lifecycle, AStartHookSeesEveryObjectOfTheLoad)
{
    std::vector<std::string> journal; // outlives the engine, whose teardown still writes to it
    Engine engine;
    bool sawLater = false;
    engine.GetScene().Load([&](engine::Scene& scene) {
        auto* first = scene.CreateObject("first").AddComponent<Probe>(&journal, "first");
        // The callback runs during Step, after Load has returned, so it finds a component that was
        // added after its own.
        first->onStart = [&](Probe&) { sawLater = engine.GetScene().FindComponent<Other>() != nullptr; };
        scene.CreateObject("later").AddComponent<Other>();
    });
    // A frame of zero length still runs the pending starts.
    engine.Step(0.0);
    EXPECT_TRUE(sawLater);
}

TEST(Lifecycle, StartRunsOnceAndInactiveObjectsNeitherStartNorUpdate)
{
    std::vector<std::string> journal; // outlives the engine, whose teardown still writes to it
    Engine engine;
    SceneObject& hidden = engine.GetScene().CreateObject("hidden");
    hidden.SetActive(false);
    // Being inactive does not hold back the created hook, only the start and the updates.
    auto* probe = hidden.AddComponent<Probe>(&journal, "h");
    engine.Step(0.1);
    engine.Step(0.1);
    EXPECT_EQ(journal, (std::vector<std::string>{"h:created"}));
    hidden.SetActive(true);
    engine.Step(0.1);
    engine.Step(0.1);
    // The two frames spent hidden add nothing. The first active frame both starts and updates the
    // probe, and the second updates it again, which gives 2.
    EXPECT_EQ(probe->updates, 2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "h:started"), 1);
}

TEST(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame)
{
    std::vector<std::string> journal; // outlives the engine, whose teardown still writes to it
    Engine engine;
    SceneObject& parent = engine.GetScene().CreateObject("parent");
    parent.AddComponent<Probe>(&journal, "p");
    parent.CreateChild("child").AddComponent<Probe>(&journal, "c");
    engine.Step(0.1);
    journal.clear();

    // The handle can still be asked after the object is gone, whereas the plain reference must not
    // be used once the next Step has run.
    auto ref = parent.Ref();
    parent.Destroy();
    EXPECT_TRUE(ref.Get() != nullptr) << "the object stays until the frame ends";
    // The child carries a Probe as well, so a null result shows that marking the parent hides its
    // whole subtree.
    EXPECT_EQ(engine.GetScene().FindComponent<Probe>(), nullptr) << "but it is no longer handed out";
    EXPECT_TRUE(journal.empty());
    engine.Step(0.1);
    EXPECT_EQ(ref.Get(), nullptr);
    // Children are torn down before their parent, so a parent's destroyed hook runs when its
    // child's has already finished.
    EXPECT_EQ(journal, (std::vector<std::string>{"c:destroyed", "p:destroyed"}));
    EXPECT_TRUE(engine.GetScene().Roots().empty());
}

TEST(Lifecycle, DestroyingOneComponentKeepsItsObject)
{
    std::vector<std::string> journal; // outlives the engine, whose teardown still writes to it
    Engine engine;
    SceneObject& o = engine.GetScene().CreateObject("o");
    auto* probe = o.AddComponent<Probe>(&journal, "p");
    o.AddComponent<Other>();
    // Taken before Destroy, because the raw probe pointer dangles once the frame has ended.
    auto ref = probe->Ref();
    probe->Destroy();
    engine.Step(0.1);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_NE(o.GetComponent<Other>(), nullptr);
    EXPECT_EQ(o.GetComponent<Probe>(), nullptr);
    EXPECT_EQ(journal.back(), "p:destroyed");
}

TEST(Lifecycle, QuitRunsEveryQuitHookOnce)
{
    std::vector<std::string> journal; // outlives the engine, whose teardown still writes to it
    Engine engine;
    engine.GetScene().CreateObject("a").AddComponent<Probe>(&journal, "a");
    // This probe sits on a child object, so the quit hook has to reach below the roots.
    engine.GetScene().CreateObject("b").CreateChild("c").AddComponent<Probe>(&journal, "c");
    engine.Quit();
    // The repeated call must not run the hooks again; the counts below stay at 1.
    engine.Quit();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:quit"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "c:quit"), 1);
    EXPECT_TRUE(engine.QuitRequested());
}

TEST(Lifecycle, OnlyKeptRootsSurviveASceneChange)
{
    std::vector<std::string> journal; // outlives the engine, whose teardown still writes to it
    Engine engine;
    SceneObject& kept = engine.GetScene().CreateObject("kept");
    kept.SetKeepAcrossScenes(true);
    kept.AddComponent<Probe>(&journal, "kept");
    engine.GetScene().CreateObject("scene").AddComponent<Probe>(&journal, "scene");
    engine.Step(0.1);
    journal.clear();

    engine.GetScene().Load(
        [&](engine::Scene& scene) { scene.CreateObject("next").AddComponent<Probe>(&journal, "next"); });
    // No Step has run since Load, so the old root is destroyed within the load itself, and before
    // the callback creates its replacement. The kept root adds no line.
    EXPECT_EQ(journal, (std::vector<std::string>{"scene:destroyed", "next:created"}));
    ASSERT_NE(engine.GetScene().FindRoot("kept"), nullptr);
    EXPECT_EQ(engine.GetScene().FindRoot("scene"), nullptr);
    engine.Step(0.1);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "kept:update"), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "next:started"), journal.end());
}

TEST(Lifecycle, LookupByTypeAndByPath)
{
    Engine engine;
    SceneObject& canvas = engine.GetScene().CreateObject("Canvas");
    SceneObject& screen = canvas.CreateChild("Screen");
    auto* deep = screen.CreateChild("Button").AddComponent<Other>();
    EXPECT_EQ(engine.GetScene().FindComponent<Other>(), deep);
    EXPECT_EQ(engine.GetScene().Find("Canvas/Screen/Button"), &deep->Object());
    EXPECT_EQ(engine.GetScene().Find("Canvas/Nothing"), nullptr);
    EXPECT_EQ(deep->Object().Path(), "Canvas/Screen/Button");
    // The search starts at the object itself: the only Other in the scene sits on the button, not
    // on an ancestor.
    EXPECT_EQ(deep->Object().GetComponentInParent<Other>(), deep);
}

TEST(Lifecycle, EveryNewEngineStartsANewRun)
{
    unsigned first = 0;
    {
        // Scoped so that the first engine is gone before the second exists; in between there is no
        // current engine.
        Engine a;
        first = Engine::RunId();
        EXPECT_EQ(Engine::Current(), &a);
    }
    EXPECT_EQ(Engine::Current(), nullptr);
    Engine b;
    EXPECT_GT(Engine::RunId(), first);
}

TEST(Lifecycle, FrameSystemsRunAroundTheUpdates)
{
    std::vector<std::string> journal; // outlives the engine, whose teardown still writes to it
    Engine engine;
    engine.GetScene().CreateObject("a").AddComponent<Probe>(&journal, "a");
    engine.AddSystem(5, [&](double) { journal.push_back("late"); });
    // The returned number is the handle for removing this system later.
    int early = engine.AddSystem(-5, [&](double) { journal.push_back("early"); });
    engine.Step(0.1);
    // The system with order -5 runs before starts and updates and the one with order 5 after them,
    // although they were added the other way round.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:created", "early", "a:started", "a:update", "late"}));
    engine.RemoveSystem(early);
    journal.clear();
    engine.Step(0.1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:update", "late"}));
}

TEST(Lifecycle, AdvanceLandsTheClockExactly)
{
    Engine engine;
    engine.Advance(1.0);
    EXPECT_NEAR(engine.Time(), 1.0, 1e-9);
    // With the default step, one second takes 60 frames.
    EXPECT_EQ(engine.FrameCount(), 60);
    // 0.025 is not a multiple of 0.01: two full steps reach 0.02 and three would reach 0.03, so
    // landing on 1.025 rules out using full steps alone.
    engine.Advance(0.025, 0.01);
    EXPECT_NEAR(engine.Time(), 1.025, 1e-9);
}
