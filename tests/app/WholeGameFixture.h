#pragma once

#include "app/CommandLine.h"
#include "app/FindByPath.h"
#include "app/GameSession.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutRect.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiTree.h"
#include "game/Interface/SelectorInterface.h"
#include "game/Library/Database.h"
#include "game/Library/Library.h"
#include "game/Settings/Settings.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace app_tests {

// The whole game in-process, as the program puts it together (every screen, the test ad network,
// an in-memory save store), on a stepped clock. World votes come from a loopback service that
// answers get_rounds with an empty list unless a test says otherwise. Helpers press controls the
// way a player does: through the hit test, so that blocking and fading rules apply.
class WholeGame
{
public:
    static constexpr double Frame = 1.0 / 60.0;

    struct Config
    {
        std::string language = "en";
        std::string ads = "test";
        int width = 540;
        int height = 960;
        // Replies to get_rounds; the default is an empty, well-formed list.
        testing_support::LoopbackReply rounds = testing_support::LoopbackReply::Json(200, R"({"Items":[]})");
    };

    WholeGame() : WholeGame(Config{}) {}
    explicit WholeGame(const Config& config) : m_Server(), m_Session(Start(config, m_Server)) { Run(0.0); }

    app::GameSession& Session() { return m_Session; }
    engine::Scene& Scene() { return m_Session.Scene(); }
    testing_support::LoopbackServer& Server() { return m_Server; }

    // Steps whole frames of game time.
    void Run(double seconds)
    {
        m_Session.Step(0.0);
        for (double t = 0.0; t < seconds - 1e-9; t += Frame)
            m_Session.Step(Frame);
    }
    // Hands over finished HTTP transfers and queued events without moving game time; fails the
    // test when the game has not gone idle within a generous bound.
    void Settle()
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!m_Session.Pump()) {
            if (std::chrono::steady_clock::now() > until) {
                ADD_FAILURE() << "the game did not settle";
                return;
            }
        }
    }

    engine::SceneObject* Find(const std::string& path)
    {
        std::string error;
        return app::FindByPath(Scene(), path, error);
    }
    engine::SceneObject& Object(const std::string& path)
    {
        std::string error;
        engine::SceneObject* object = app::FindByPath(Scene(), path, error);
        if (!object)
            throw std::runtime_error(error);
        return *object;
    }
    template <class T> T& Get(const std::string& path)
    {
        T* component = Object(path).GetComponent<T>();
        if (!component)
            throw std::runtime_error("no such component at " + path);
        return *component;
    }
    std::string Text(const std::string& path) { return Get<engine::Label>(path).PlainText(); }

    // The effective alpha the renderer would draw the object with (0 when it is not drawn).
    float Alpha(const std::string& path)
    {
        engine::SceneObject* target = &Object(path);
        float alpha = 0.0f;
        for (engine::Canvas* canvas : engine::UiTree::Canvases(Scene())) {
            engine::UiTree::Layout(*canvas);
            engine::UiTree::Walk(*canvas, [&](const engine::UiTree::Node& node) {
                if (node.object == target)
                    alpha = node.alpha;
            });
        }
        return alpha;
    }

    // The centre of an object in output pixels from the top-left corner, as a mouse gives it.
    engine::Vector2 PixelCentre(const std::string& path)
    {
        for (engine::Canvas* canvas : engine::UiTree::Canvases(Scene()))
            engine::UiTree::Layout(*canvas);
        engine::Vector2 centre = Get<engine::LayoutRect>(path).ScreenRect().Center();
        return {centre.x, static_cast<float>(m_Session.DisplayHeight()) - centre.y};
    }
    // True when a tap at the object's centre would press the object's own button now.
    bool Clickable(const std::string& path)
    {
        engine::SceneObject* object = Find(path);
        if (!object || !object->ActiveInHierarchy() || !object->GetComponent<engine::LayoutRect>())
            return false;
        for (engine::Canvas* canvas : engine::UiTree::Canvases(Scene()))
            engine::UiTree::Layout(*canvas);
        engine::Vector2 centre = object->GetComponent<engine::LayoutRect>()->ScreenRect().Center();
        engine::TapResult probe = engine::UiInput::HitTest(Scene(), centre);
        return probe.Clicked() && probe.button && &probe.button->Object() == object;
    }
    app::TapReport Tap(const std::string& path)
    {
        engine::Vector2 at = PixelCentre(path);
        return m_Session.TapAt(at.x, at.y);
    }
    bool Key(const std::string& name) { return m_Session.Key(name); }

    // Steps frames until `done` holds; false when it did not within `limit` seconds of game time.
    bool RunUntil(const std::function<bool()>& done, double limit = 30.0)
    {
        for (double t = 0.0; t < limit; t += Frame) {
            if (done())
                return true;
            m_Session.Step(Frame);
        }
        return done();
    }
    // Taps a control as soon as it can be pressed; fails the test when it never could.
    void Press(const std::string& path, double limit = 30.0)
    {
        if (!RunUntil([&] { return Clickable(path); }, limit)) {
            ADD_FAILURE() << path << " never became clickable";
            return;
        }
        EXPECT_EQ(Tap(path).outcome, app::TapReport::Outcome::Clicked) << path;
    }

    Quillmere::Library::Database& Catalogue()
    {
        return *Get<Quillmere::Interface::SelectorInterface>("SelectorInterface").GetDatabase();
    }
    Quillmere::Library::Library& Pack(const std::string& id)
    {
        for (const auto& pack : Catalogue().Libraries())
            if (pack->ID() == id)
                return *pack;
        throw std::runtime_error("no pack " + id);
    }
    // The packs a new player can open, in catalogue order.
    std::vector<Quillmere::Library::Library*> UnlockedPacks()
    {
        std::vector<Quillmere::Library::Library*> packs;
        for (const auto& pack : Catalogue().Libraries())
            if (pack->Unlocked() && !pack->Rounds().empty())
                packs.push_back(pack.get());
        return packs;
    }

    // From the title screen to the pack list.
    void OpenPackList()
    {
        Press("WelcomeInterface/Play/PlayButton");
        Settle();
        RunUntil([&] { return Alpha("SelectorInterface") >= 1.0f; });
    }
    // From the pack list: the pack's row, then the preview's control that starts or continues it.
    void OpenPreview(const std::string& id)
    {
        Press("Pack_" + id);
        RunUntil([&] { return Alpha("PreviewInterface") >= 1.0f; });
    }
    void StartPack(const std::string& id)
    {
        OpenPreview(id);
        for (const char* action : {"PreviewInterface/Actions/Continue", "PreviewInterface/Actions/Start"})
            if (Find(action) && Find(action)->ActiveInHierarchy()) {
                Press(action);
                break;
            }
        RunUntil([&] { return Alpha("GameplayInterface") >= 1.0f; });
    }
    // Answers every round of the pack but the last on the record, as if they had been played before.
    static void AnswerAllButOne(Quillmere::Library::Library& pack)
    {
        const auto& rounds = pack.Rounds();
        for (size_t i = 0; i + 1 < rounds.size(); ++i) {
            rounds[i]->SetIsAnswered(true);
            rounds[i]->SetWasAnsweredA(true);
        }
        rounds.back()->SetIsAnswered(false);
        pack.Save();
    }
    // Plays a pack with one round left to its results banner (shown and taking taps).
    void FinishPack(const std::string& id)
    {
        AnswerAllButOne(Pack(id));
        StartPack(id);
        Press("GameplayInterface/TopButton");
        Settle();
        Press("GameplayInterface/TopButton"); // past the revealed round: the results
        RunUntil([&] { return Clickable("HeaderPreview/CollectButton"); });
    }

private:
    static app::Options OptionsFor(const Config& config, const testing_support::LoopbackServer& server)
    {
        app::Options options;
        options.headless = true;
        options.serviceUrl = server.BaseUrl();
        options.language = config.language;
        options.ads = config.ads;
        options.seed = 7;
        options.windowWidth = config.width;
        options.windowHeight = config.height;
        return options;
    }
    static app::GameSession::Setup SetupFor(const Config& config)
    {
        app::GameSession::Setup setup; // an in-memory store
        setup.width = config.width;
        setup.height = config.height;
        return setup;
    }
    app::GameSession& Start(const Config& config, testing_support::LoopbackServer& server)
    {
        server.Handle("/service/dualmind/get_rounds.php", config.rounds);
        server.SetFallback([](const testing_support::LoopbackRequest&) {
            return testing_support::LoopbackReply::Answer(204, {});
        });
        m_Owned = std::make_unique<app::GameSession>(OptionsFor(config, server), SetupFor(config));
        return *m_Owned;
    }

    testing_support::LoopbackServer m_Server;
    std::unique_ptr<app::GameSession> m_Owned;
    app::GameSession& m_Session;
};

} // namespace app_tests
