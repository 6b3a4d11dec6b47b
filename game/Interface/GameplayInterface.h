#pragma once

#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Color.h"
#include "game/Interface/InterfaceBase.h"

#include <cstdint>

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Label;
class LayoutRect;
} // namespace engine

namespace Quillmere::Library {
class Library;
namespace Rounds {
class Round;
}
} // namespace Quillmere::Library

namespace Quillmere::Gameplay {
class Gameplay;
}

namespace Quillmere::Interface {

class HeaderPreview;
class RoundDetails;

// The screen on which a pack is played: answer A at the top, answer B at the bottom, each with
// an indicator of the player's choice; two statistics panels between them that open after an
// answer (the Left elements belong to answer B, the Right ones to answer A); four buttons; and
// the results banner over everything at the end of a pack. The round flow decides what comes
// next; this screen only animates it, and keeps its buttons off while a statistics animation runs.
class GameplayInterface : public InterfaceBase
{
public:
    // The distance the boundary between the panels slides towards the answer with fewer votes.
    static constexpr float BoundaryShift = 40.0f;
    // How far the base areas shrink, and the statistic areas open, during the reveal.
    static constexpr float BaseShrink = 35.0f;
    static constexpr float StatOpen = 40.0f;
    // How far the statistic labels slide outwards in the second phase of the reveal.
    static constexpr float StatTextSlide = 50.0f;
    static constexpr float DimmedTextAlpha = 0.1f;

    GameplayInterface();

    using InterfaceBase::Show;
    // Opens the screen on a pack, which the round flow then plays; the first round's animations
    // start while the screen is still fading in.
    void Show(Library::Library* library, bool continuePackage);
    // Opens the screen on the round of the day alone.
    void ShowDaily(Library::Library* library, Library::Rounds::Round* round);
    // Leaving the screen pulls a nearly due interstitial back a few rounds, so that it does not
    // greet the player at the first round of the next pack; then the banner goes and the screen
    // fades out.
    void Hide() override;
    // Clears the round flow's current pack at once.
    void NullLibrary();
    // Puts a round on screen: counts it for the interstitial and the rate prompt, writes its
    // answers by animation and closes the statistics panels.
    void StartRound(Library::Rounds::Round* round);
    // Reveals how the world split on the round just answered (votes already include the player's).
    void StaticticsShow(Library::Rounds::Round* round);
    // Returns the statistics panels to their resting layout.
    void StatisticsHide();
    // Opens the results banner over the screen; the last round's statistics stay beneath it.
    void ShowResults(Library::Library* library);
    void HideResults();

    // The statistics sequence in progress; inactive when none runs.
    const engine::Sequence& StatsAnim() const { return m_StatsAnim; }

    Gameplay::Gameplay* GetGameplay() const { return m_Gameplay; }
    void SetGameplay(Gameplay::Gameplay* gameplay) { m_Gameplay = gameplay; }
    HeaderPreview* Results() const { return m_Results; }
    void SetResults(HeaderPreview* results) { m_Results = results; }
    // The round counter and the notes around a revealed round; optional.
    RoundDetails* Details() const { return m_Details; }
    void SetDetails(RoundDetails* details) { m_Details = details; }

    void SetTopText(engine::Label* label) { m_TopText = label; }
    void SetTopIndicator(engine::CanvasGroup* group) { m_TopIndicator = group; }
    void SetBotText(engine::Label* label) { m_BotText = label; }
    void SetBotIndicator(engine::CanvasGroup* group) { m_BotIndicator = group; }
    void SetBackButton(engine::Button* button) { m_BackButton = button; }
    void SetSkipButton(engine::Button* button) { m_SkipButton = button; }
    void SetTopButton(engine::Button* button) { m_TopButton = button; }
    void SetBotButton(engine::Button* button) { m_BotButton = button; }
    void SetCenterRect(engine::LayoutRect* rect) { m_CenterRect = rect; }
    void SetCenterIcon(engine::Image* image) { m_CenterIcon = image; }

    void SetLeftRect(engine::LayoutRect* rect) { m_LeftRect = rect; }
    void SetLeftBaseRect(engine::LayoutRect* rect) { m_LeftBaseRect = rect; }
    void SetLeftStatRect(engine::LayoutRect* rect) { m_LeftStatRect = rect; }
    void SetLeftStatText(engine::Label* label) { m_LeftStatText = label; }
    void SetLeftStatTextRect(engine::LayoutRect* rect) { m_LeftStatTextRect = rect; }
    void SetLeftBaseText(engine::Label* label) { m_LeftBaseText = label; }
    void SetLeftStatGroup(engine::CanvasGroup* group) { m_LeftStatGroup = group; }

    void SetRightRect(engine::LayoutRect* rect) { m_RightRect = rect; }
    void SetRightBaseRect(engine::LayoutRect* rect) { m_RightBaseRect = rect; }
    void SetRightStatRect(engine::LayoutRect* rect) { m_RightStatRect = rect; }
    void SetRightStatText(engine::Label* label) { m_RightStatText = label; }
    void SetRightStatTextRect(engine::LayoutRect* rect) { m_RightStatTextRect = rect; }
    void SetRightBaseText(engine::Label* label) { m_RightBaseText = label; }
    void SetRightStatGroup(engine::CanvasGroup* group) { m_RightStatGroup = group; }

    // Declared for the layout's sake; no operation of the screen reads them.
    void SetCenterFrame(engine::Image* image) { m_CenterFrame = image; }
    void SetCenterFill(engine::Image* image) { m_CenterFill = image; }
    void SetLeftBaseGroup(engine::CanvasGroup* group) { m_LeftBaseGroup = group; }
    void SetRightBaseGroup(engine::CanvasGroup* group) { m_RightBaseGroup = group; }
    engine::Color FillColor() const { return m_FillColor; }
    void SetFillColor(engine::Color color) { m_FillColor = color; }
    float DurationGeneral() const { return m_DurationGeneral; }
    void SetDurationGeneral(float seconds) { m_DurationGeneral = seconds; }

    float DurationStart() const { return m_DurationStart; }
    void SetDurationStart(float seconds) { m_DurationStart = seconds; }
    float DurationStats() const { return m_DurationStats; }
    void SetDurationStats(float seconds) { m_DurationStats = seconds; }
    engine::Ease DurationEase() const { return m_DurationEase; }
    void SetDurationEase(engine::Ease ease) { m_DurationEase = ease; }

private:
    // Always in the order top, bottom, skip, back.
    void SetButtonsInteractable(bool interactable);
    // Stops the statistics sequence in progress where it stands and starts a new one, eased as a
    // whole, whose completion turns the buttons back on; its end, completed or stopped, clears
    // the reference.
    engine::Sequence NewStatsAnim();

    Gameplay::Gameplay* m_Gameplay = nullptr;
    HeaderPreview* m_Results = nullptr;
    RoundDetails* m_Details = nullptr;
    engine::Label* m_TopText = nullptr;
    engine::CanvasGroup* m_TopIndicator = nullptr;
    engine::Label* m_BotText = nullptr;
    engine::CanvasGroup* m_BotIndicator = nullptr;
    engine::Button* m_BackButton = nullptr;
    engine::Button* m_SkipButton = nullptr;
    engine::Button* m_TopButton = nullptr;
    engine::Button* m_BotButton = nullptr;
    engine::LayoutRect* m_CenterRect = nullptr;
    engine::Image* m_CenterIcon = nullptr;
    engine::Image* m_CenterFrame = nullptr;
    engine::Image* m_CenterFill = nullptr;

    engine::LayoutRect* m_LeftRect = nullptr;
    engine::LayoutRect* m_LeftBaseRect = nullptr;
    engine::LayoutRect* m_LeftStatRect = nullptr;
    engine::Label* m_LeftStatText = nullptr;
    engine::LayoutRect* m_LeftStatTextRect = nullptr;
    engine::Label* m_LeftBaseText = nullptr;
    engine::CanvasGroup* m_LeftStatGroup = nullptr;
    engine::CanvasGroup* m_LeftBaseGroup = nullptr;

    engine::LayoutRect* m_RightRect = nullptr;
    engine::LayoutRect* m_RightBaseRect = nullptr;
    engine::LayoutRect* m_RightStatRect = nullptr;
    engine::Label* m_RightStatText = nullptr;
    engine::LayoutRect* m_RightStatTextRect = nullptr;
    engine::Label* m_RightBaseText = nullptr;
    engine::CanvasGroup* m_RightStatGroup = nullptr;
    engine::CanvasGroup* m_RightBaseGroup = nullptr;

    engine::Color m_FillColor = engine::Color::White();
    float m_DurationGeneral = 1.0f;
    float m_DurationStart = 1.0f;
    float m_DurationStats = 1.0f;
    engine::Ease m_DurationEase = engine::Ease::InOutSine;
    engine::Sequence m_StatsAnim;
    // Tells the end callbacks of a replaced sequence that the reference is no longer theirs.
    std::uint64_t m_StatsAnimGeneration = 0;
};

} // namespace Quillmere::Interface
