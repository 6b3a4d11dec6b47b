#pragma once

#include "app/ShareCard.h"
#include "engine/core/Component.h"

namespace engine {
class CanvasGroup;
class Label;
} // namespace engine
namespace Quillmere::Gameplay {
class Gameplay;
}
namespace Quillmere::Interface {
class GameplayInterface;
class HeaderPreview;
} // namespace Quillmere::Interface

namespace app {

class Toast;

// The share control of a revealed round: shown, and pressable, only while a round stands
// revealed on the gameplay screen (not while the panels move, nor under the results banner).
// Pressing it draws the round's card and offers it through the platform's picture offer; the
// toast says where it went, or why it could not be kept.
class ShareAction : public engine::Component
{
public:
    void SetGroup(engine::CanvasGroup* group) { m_Group = group; }
    void SetScreen(Quillmere::Interface::GameplayInterface* screen) { m_Screen = screen; }
    void SetFlow(Quillmere::Gameplay::Gameplay* flow) { m_Flow = flow; }
    void SetResults(Quillmere::Interface::HeaderPreview* results) { m_Results = results; }
    // A label that is fully shown once the reveal has run (the statistics text).
    void SetRevealedLabel(engine::Label* label) { m_RevealedLabel = label; }
    void SetToast(Toast* toast) { m_Toast = toast; }

    bool Available() const;
    // The card of the round on screen, in the current language; false when none stands revealed.
    bool CardOfRound(ShareCard::Content& content) const;
    // Draws and offers the card.
    void Share();

protected:
    void OnUpdate(double) override;
    void OnStarted() override { OnUpdate(0.0); }

private:
    engine::CanvasGroup* m_Group = nullptr;
    Quillmere::Interface::GameplayInterface* m_Screen = nullptr;
    Quillmere::Gameplay::Gameplay* m_Flow = nullptr;
    Quillmere::Interface::HeaderPreview* m_Results = nullptr;
    engine::Label* m_RevealedLabel = nullptr;
    Toast* m_Toast = nullptr;
};

} // namespace app
