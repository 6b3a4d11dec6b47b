/*
 * Assembles one run of the game and routes time, input and drawing through it. The constructor
 * installs the services on the engine, reads the catalogue and only then loads the scene, which
 * receives a raw pointer to that catalogue. Input is offered to the advertisements first; a key
 * then goes to an open text field, the focus ring and the key bindings in turn. Drawing goes
 * through DrawFrame, and m_Drawn with m_DrawnFingerprint remembers whether the last picture still
 * stands.
 */
#include "app/GameSession.h"

#include "app/DeviceAudio.h"
#include "app/DrawStyle.h"
#include "app/FrameFingerprint.h"
#include "app/PictureOfferSetup.h"
#include "app/PortraitShape.h"
#include "app/StartTimeline.h"
#include "engine/ads/TestAdsNetwork.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/LanguageId.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/http/HttpClient.h"
#include "engine/render/SceneDrawer.h"
#include "engine/save/DataFolder.h"
#include "engine/save/SaveStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Display.h"
#include "engine/ui/UiInput.h"
#include "game/Interface/TextTarget.h"
#include "game/Library/ContentLoader.h"
#include "game/Web/WebController.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// KeyBindings::Press tries paths in the order they are bound here, so the order of the lists is
// the priority: with both buttons pressable, Escape takes HeaderPreview/CollectButton before
// GameplayInterface/BackButton. The paths have to match the objects in the scene; one that is not
// found is skipped without a message, and its key simply does nothing there.
void BindKeys(KeyBindings& keys)
{
    // Front-most first: what opens over everything (the rate prompt, a dialogue, the results
    // banner) takes a key before the screen beneath it.
    for (const char* key : {"Up", "1"}) {
        keys.Bind(key, "GameplayInterface/TopButton");
        keys.Bind(key, "PartyInterface/Turn/AnswerA");
    }
    for (const char* key : {"Down", "2"}) {
        keys.Bind(key, "GameplayInterface/BotButton");
        keys.Bind(key, "PartyInterface/Turn/AnswerB");
    }
    keys.Bind("Space", "GameplayInterface/SkipButton");
    keys.Bind("D", "WelcomeInterface/Play/DailyButton");

    for (const char* path :
         {"RateAppInterface/Card/Later", "PreviewInterface/BuyDialogueGroup/Cancel",
          "PreviewInterface/Actions/Close",
          // Over the results banner Escape collects: leaving must never drop the reward.
          "HeaderPreview/CollectButton", "GameplayInterface/BackButton", "SettingsInterface/Back",
          "ProfileInterface/Back", "PartyInterface/End", "PartyInterface/Summary/Done",
          "PartySetupInterface/Back", "SelectorInterface/Back", "WelcomeInterface/Exit/CancelButton",
          "WelcomeInterface/Play/ExitButton"})
        keys.Bind("Escape", path);
    // Enter comes to this list only when the focus ring had no control to press, see
    // GameSession::Key.
    for (const char* path :
         {"RateAppInterface/Card/Rate", "PreviewInterface/BuyDialogueGroup/Confirm",
          "HeaderPreview/CollectButton", "PreviewInterface/Actions/Continue",
          "PreviewInterface/Actions/Start", "PreviewInterface/Actions/Buy", "PreviewInterface/Actions/Ads",
          "WelcomeInterface/Exit/ConfirmButton", "WelcomeInterface/Play/PlayButton",
          "PartyInterface/HandOver", "PartyInterface/Reveal/Next", "PartyInterface/Summary/Done",
          "PartySetupInterface/Play"})
        keys.Bind("Enter", path);
}

} // namespace

GameSession::GameSession(const Options& options, const Setup& setup)
    : m_Width(setup.width), m_Height(setup.height)
{
    // The overrides are set before the engine exists, so nothing started below reads the earlier
    // values. Any language other than "ru" selects English.
    if (options.language)
        engine::Device::SetLanguageOverride(*options.language == "ru" ? engine::LanguageId::Russian
                                                                      : engine::LanguageId::English);
    if (options.seed)
        engine::Random::Seed(*options.seed);
    if (options.serviceUrl)
        Quillmere::Web::WebController::SetServiceBaseLinkOverride(*options.serviceUrl);

    m_Engine = std::make_unique<engine::Engine>();
    engine::Engine& engine = *m_Engine;
    engine::Display::Of(engine).SetSize(m_Width, m_Height);

    std::unique_ptr<engine::SaveStore> store;
    if (!setup.dataDir.empty())
        store = engine::SaveStore::OpenFile(setup.dataDir + "/" + engine::DataFolder::DatabaseName);
    else
        store = engine::SaveStore::OpenInMemory();
    engine.SetService<engine::SaveStore>(std::shared_ptr<engine::SaveStore>(std::move(store)));
    StartTimeline::Mark("save store");

    if (setup.windowAudio) {
        engine.SetService<engine::AudioBackend>(DeviceAudio::Open(engine));
    } else {
        engine.SetService<engine::AudioBackend>(std::make_shared<engine::RecordingAudioBackend>());
    }

    StartTimeline::Mark("audio");
    InstallPictureOffer(engine, setup.dataDir);

    // A mode that cannot be parsed falls back to the test mode.
    auto mode = engine::ParseTestAdsMode(options.ads).value_or(engine::TestAdsMode::Test);
    m_Ads = &engine::TestAdsNetwork::Install(engine, mode);

    using Quillmere::Library::ContentLoader;
    auto content =
        setup.catalogue ? setup.catalogue() : ContentLoader::LoadCatalogue(ContentLoader::DefaultCatalogue());
    // Problems in the catalogue are only logged; the session goes on with whatever database was
    // loaded.
    for (const auto& problem : content.problems) {
        if (problem.warning)
            engine::Log::Warning(problem.ToString());
        else
            engine::Log::Error(problem.ToString());
    }
    m_Database = std::move(content.database);
    StartTimeline::Mark("catalogue");

    // The size is set twice: here the display and the ad network get it, and inside the load, once
    // m_Refs holds the canvas, the canvas scaler gets it too.
    SetDisplaySize(m_Width, m_Height);
    engine.GetScene().Load([this](engine::Scene& scene) {
        m_Refs = SceneBuilder::Build(scene, m_Database.get());
        // In front of every screen.
        m_Focus.Build(m_Refs.canvas->Object());
        // The canvas takes the display's shape before any screen starts.
        SetDisplaySize(m_Width, m_Height);
    });
    // Bindings hold paths, not objects, and each press looks them up afresh.
    BindKeys(m_Keys);
    StartTimeline::Mark("scene");
}

GameSession::~GameSession()
{
    // The quit hooks run while the scene and the catalogue are still alive. The explicit reset
    // below is needed because members are destroyed in reverse order of declaration: m_Database is
    // declared after m_Engine and would otherwise go first.
    Quit();
    // The scene's components go before the catalogue they point into.
    m_Engine.reset();
}

engine::Scene& GameSession::Scene()
{
    return m_Engine->GetScene();
}

void GameSession::SetDisplaySize(int width, int height)
{
    // At least one pixel each way, so a window reported with size 0 still gives usable numbers to
    // the divisions and shapes derived from it.
    m_Width = std::max(1, width);
    m_Height = std::max(1, height);
    engine::Display::Of(*m_Engine).SetSize(m_Width, m_Height);
    if (m_Refs.canvas) {
        if (auto* scaler = m_Refs.canvas->Object().GetComponent<engine::CanvasScaler>())
            scaler->SetReferenceResolution(PortraitShape::ReferenceFor(m_Width, m_Height));
    }
    if (m_Ads) {
        // The shorter side decides the density: 540 x 960 gives 540 / 360 = 1.5, and a side under
        // 360 is held at 1.
        engine::ScreenMetrics screen;
        screen.WidthPixels = m_Width;
        screen.HeightPixels = m_Height;
        // A phone is about 360 density-independent pixels wide.
        screen.Density = std::max(1.0f, static_cast<float>(std::min(m_Width, m_Height)) / 360.0f);
        m_Ads->SetScreen(screen);
    }
}

void GameSession::Step(double seconds)
{
    m_Engine->Step(seconds);
    // The ring is updated after the step, so it follows controls the step moved and lets go of one
    // that can no longer be pressed.
    m_Focus.Update(Scene());
}

bool GameSession::Pump()
{
    // Idleness is judged after the step, since handing over a reply may queue events or start
    // another transfer. A caller that waits for quiet repeats the call until it returns true.
    m_Engine->Step(0.0);
    engine::HttpClient* http = m_Engine->Service<engine::HttpClient>();
    bool httpIdle = !http || http->Pending() == 0;
    return httpIdle && m_Engine->Queue().Idle();
}

// Flips the vertical axis for the UI: in a window 960 high, y = 100 from the top becomes 860 from
// the bottom. The layout is passed as stale because nothing here has laid the canvases out.
TapReport GameSession::TapAt(float x, float y)
{
    return Tap(x, y, engine::Vector2{x, static_cast<float>(m_Height) - y}, engine::UiInput::Layout::Stale);
}

TapReport GameSession::TapScreenPoint(engine::Vector2 screenPoint, engine::UiInput::Layout layout)
{
    return Tap(screenPoint.x, static_cast<float>(m_Height) - screenPoint.y, screenPoint, layout);
}

TapReport GameSession::Tap(float x, float yFromTop, engine::Vector2 screenPoint,
                           engine::UiInput::Layout layout)
{
    TapReport report;
    // The mouse took over from the keyboard.
    m_Focus.Clear();
    // The overlay lies over the game's screens, so a tap it takes never goes on to the UI beneath.
    if (m_Ads && m_Ads->Tap(x, yFromTop)) {
        report.outcome = TapReport::Outcome::Advertisement;
        report.target = "AdOverlay";
        return report;
    }
    engine::TapResult result = engine::UiInput::Tap(Scene(), screenPoint, layout);
    switch (result.outcome) {
    case engine::TapResult::Outcome::Missed:
        report.outcome = TapReport::Outcome::Missed;
        break;
    case engine::TapResult::Outcome::Blocked:
        report.outcome = TapReport::Outcome::Blocked;
        break;
    case engine::TapResult::Outcome::Clicked:
        report.outcome = TapReport::Outcome::Clicked;
        break;
    }
    // A blocked tap can name its target too; without one the path stays empty.
    if (result.target)
        report.target = result.target->Path();
    return report;
}

// The first target in the order of m_Refs.textTargets that accepts text wins; null means nobody is
// typing, and Key then treats letters and digits as shortcuts.
Quillmere::Interface::TextTarget* GameSession::TextTaker() const
{
    for (Quillmere::Interface::TextTarget* target : m_Refs.textTargets)
        if (target && target->AcceptsText())
            return target;
    return nullptr;
}

bool GameSession::TypeText(const std::string& text)
{
    // A full-screen advertisement holds back typed text just as it holds back keys.
    if (m_Ads && m_Ads->Overlay().FullScreen)
        return false;
    Quillmere::Interface::TextTarget* target = TextTaker();
    return target && target->TakeText(text);
}

// Each stage either settles the key or hands it on: advertisement, text field, focus moves, Enter
// on the focused control, bindings, and last the arrows as focus moves. Moving a stage changes
// what a key means; with the bindings ahead of the text field, for instance, typing "1" could also
// press an answer.
bool GameSession::Key(const std::string& name)
{
    // A full-screen advertisement has the screen to itself; Escape closes it once it may close.
    if (m_Ads && m_Ads->Overlay().FullScreen)
        return name == "Escape" && m_Ads->Close();
    // While a text is typed, the keys that write characters belong to it.
    if (Quillmere::Interface::TextTarget* target = TextTaker()) {
        if (name == "Backspace")
            return target->EraseText();
        if (name == "Enter" || name == "Escape") {
            target->EndText();
            return true;
        }
        // Tab ends the typing and goes on below to move the focus. Other keys stop here, as their
        // characters arrive through TypeText.
        if (name == "Tab" || name == "ShiftTab")
            target->EndText();
        else
            return false;
    }
    if (name == "Tab" || name == "Right")
        return m_Focus.Move(Scene(), +1);
    if (name == "ShiftTab" || name == "Left")
        return m_Focus.Move(Scene(), -1);
    // With no focused control that can be pressed, Enter falls through to the screen's main action
    // in the bindings.
    if (name == "Enter" && m_Focus.Activate(Scene()))
        return true;
    if (m_Keys.Press(Scene(), name))
        return true;
    // Where the arrows answer nothing, they walk the focus.
    if (name == "Up" || name == "Down")
        return m_Focus.Move(Scene(), name == "Down" ? +1 : -1);
    return false;
}

float GameSession::CanvasScale() const
{
    // Before there is a canvas, the scale is estimated from the height alone.
    return m_Refs.canvas ? m_Refs.canvas->ScaleFactor()
                         : static_cast<float>(m_Height) / PortraitShape::DesignHeight;
}

void GameSession::Scroll(float x, float y, float lines)
{
    engine::Vector2 point{x, static_cast<float>(m_Height) - y};
    // One line counts as 120 units of scrolling, so 3 lines up pass 360.
    engine::UiInput::Scroll(Scene(), point, lines * 120.0f);
}

void GameSession::Draw(engine::Renderer& renderer)
{
    DrawFrame(renderer, false);
    // No digest is taken for a frame drawn this way (it would cost a walk of the scene every
    // frame); a DrawIfChanged after it draws.
    m_Drawn = false;
}

bool GameSession::DrawIfChanged(engine::Renderer& renderer)
{
    // The digest is taken even when a draw is certain, because the next call needs it for
    // comparison. m_Drawn guards the first frame, when m_DrawnFingerprint holds no real digest
    // yet.
    const uint64_t fingerprint = FrameFingerprint::Of(Scene(), m_Ads, m_Width, m_Height);
    if (m_Drawn && fingerprint == m_DrawnFingerprint)
        return false;
    // The digest laid the canvases out, and drawing changes nothing it covers: the digest taken
    // before stands for the frame drawn.
    DrawFrame(renderer, true);
    m_DrawnFingerprint = fingerprint;
    m_Drawn = true;
    return true;
}

void GameSession::DrawFrame(engine::Renderer& renderer, bool laidOut)
{
    // The style is built on the first draw and kept for the whole process, shared by all sessions.
    static const engine::SceneDrawer::Style style = DrawStyle();
    engine::SceneDrawer::Draw(Scene(), renderer, style, m_Ads ? m_Ads->Overlay() : engine::AdOverlay{},
                              laidOut);
}

void GameSession::Quit()
{
    if (m_Quit || !m_Engine)
        return;
    // The flag is set before the hooks run, so a hook that calls Quit again returns at once, and
    // the destructor's call does nothing after an earlier quit.
    m_Quit = true;
    m_Engine->Quit();
}

} // namespace app
