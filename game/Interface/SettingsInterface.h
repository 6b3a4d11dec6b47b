#pragma once

#include "game/Interface/InterfaceBase.h"

namespace engine {
class Label;
class SceneObject;
} // namespace engine

namespace Quillmere::Interface {

// The settings screen: language, sound and advertisements. Each switch takes effect and is saved
// at once; the screen keeps no state of its own.
class SettingsInterface : public InterfaceBase
{
public:
    // English becomes Russian; Russian or any other language becomes English.
    void ToggleLanguage();
    void ToggleAudio();
    void ToggleAds();
    // The advertisements tick from the stored setting.
    void RefreshAdsStatus();

    engine::Label* LanguageTextComp() const { return m_LanguageTextComp; }
    void SetLanguageTextComp(engine::Label* label) { m_LanguageTextComp = label; }
    engine::SceneObject* SoundTick() const { return m_SoundTick; }
    void SetSoundTick(engine::SceneObject* tick) { m_SoundTick = tick; }
    engine::SceneObject* AdsTick() const { return m_AdsTick; }
    void SetAdsTick(engine::SceneObject* tick) { m_AdsTick = tick; }

protected:
    void OnStarted() override;

private:
    void Initialize();

    engine::Label* m_LanguageTextComp = nullptr;
    engine::SceneObject* m_SoundTick = nullptr;
    engine::SceneObject* m_AdsTick = nullptr;
};

} // namespace Quillmere::Interface
