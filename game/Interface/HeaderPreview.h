#pragma once

#include "engine/core/Component.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Color.h"

#include <string>
#include <vector>

namespace engine {
class CanvasGroup;
class Label;
class SceneObject;
} // namespace engine

namespace Quillmere::Library {
class Library;
}

namespace Quillmere::Interface {

// The results banner over the gameplay screen at the end of a pack: a three-line header naming
// the pack (a small multicoloured caption, the name in multicoloured capitals between quotation
// marks, a small one-coloured line in a second font) and a sentence on how often the player
// sided with the world. It fades its own group: it blocks taps from the moment it starts to show
// and takes them once shown; while fading out its controls stay live until the fade completes.
// It must start hidden (alpha 0, not interactable, not blocking): nothing hides it at start.
class HeaderPreview : public engine::Component
{
public:
    static constexpr const char* PackageKey = "Gameplay.Preview.Package";
    static constexpr const char* CompleteKey = "Gameplay.Preview.Complete";
    static constexpr const char* TogetherKey = "Gameplay.Results.Together";
    static constexpr const char* AgainstKey = "Gameplay.Results.Against";
    static constexpr const char* CollectAmountKey = "Gameplay.Results.CollectAmount";
    static constexpr const char* CollectAdsAmountKey = "Gameplay.Results.CollectAdsAmount";

    // Writes the texts for the pack and fades the banner in.
    void ShowResults(Library::Library* library);
    // Fills the hidden banner for a pack about to be played and asks for it to be got ready
    // while the pack is played (see engine::CanvasGroup::RequestPreparation); ShowResults fills it
    // anew with the answers given.
    void PrepareResults(Library::Library* library);
    void HideResults();
    // Puts the banner away at once (hidden, no fade): the banner belongs to the pack it was shown
    // for, so the gameplay screen does this before it opens on a pack.
    void Close();
    // Shown or fading in: not yet told to hide.
    bool Showing() const { return m_Showing; }
    // Says under the reward controls that the video for the doubled reward could not load, so
    // that the control does not read as broken; the next banner starts without the note.
    void SayAdsUnavailable();

    engine::CanvasGroup* Group() const { return m_Group; }
    void SetGroup(engine::CanvasGroup* group) { m_Group = group; }
    engine::Label* TextCompHeader() const { return m_TextCompHeader; }
    void SetTextCompHeader(engine::Label* label) { m_TextCompHeader = label; }
    engine::Label* TextCompDescription() const { return m_TextCompDescription; }
    void SetTextCompDescription(engine::Label* label) { m_TextCompDescription = label; }
    // The captions of the two reward controls, which name the coins each one pays; optional.
    void SetCollectCaption(engine::Label* label) { m_CollectCaption = label; }
    void SetCollectAdsCaption(engine::Label* label) { m_CollectAdsCaption = label; }
    // The note SayAdsUnavailable shows; optional, hidden while the banner is written.
    engine::SceneObject* AdsUnavailable() const { return m_AdsUnavailable; }
    void SetAdsUnavailable(engine::SceneObject* object) { m_AdsUnavailable = object; }
    const std::vector<engine::Color>& ColSeqHeader() const { return m_ColSeqHeader; }
    void SetColSeqHeader(std::vector<engine::Color> colors) { m_ColSeqHeader = std::move(colors); }
    const std::vector<engine::Color>& ColSeqTitle() const { return m_ColSeqTitle; }
    void SetColSeqTitle(std::vector<engine::Color> colors) { m_ColSeqTitle = std::move(colors); }
    engine::Color ColHeaderSub() const { return m_ColHeaderSub; }
    void SetColHeaderSub(engine::Color color) { m_ColHeaderSub = color; }
    const std::string& FontSub() const { return m_FontSub; }
    void SetFontSub(std::string font) { m_FontSub = std::move(font); }
    float FontSubSize() const { return m_FontSubSize; }
    void SetFontSubSize(float percent) { m_FontSubSize = percent; }
    float Duration() const { return m_Duration; }
    void SetDuration(float seconds) { m_Duration = seconds; }
    engine::Ease FadeEase() const { return m_Ease; }
    void SetEase(engine::Ease ease) { m_Ease = ease; }

private:
    void UpdateVisualInformation(Library::Library* library);

    engine::CanvasGroup* m_Group = nullptr;
    engine::Label* m_TextCompHeader = nullptr;
    engine::Label* m_TextCompDescription = nullptr;
    engine::Label* m_CollectCaption = nullptr;
    engine::Label* m_CollectAdsCaption = nullptr;
    engine::SceneObject* m_AdsUnavailable = nullptr;
    std::vector<engine::Color> m_ColSeqHeader;
    std::vector<engine::Color> m_ColSeqTitle;
    engine::Color m_ColHeaderSub = engine::Color::White();
    std::string m_FontSub = "PerfectDOSVGA437";
    float m_FontSubSize = 66.15f;
    float m_Duration = 0.5f;
    engine::Ease m_Ease = engine::Ease::InOutSine;
    engine::Tween m_Fade;
    bool m_Showing = false;
};

} // namespace Quillmere::Interface
