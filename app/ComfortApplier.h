#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Color.h"

#include <cstdint>

namespace engine {
class Canvas;
}
namespace Quillmere::Interface {
class GameplayInterface;
class HeaderPreview;
class CoinsInterface;
} // namespace Quillmere::Interface

namespace app {

// Puts the comfort settings into effect whenever they change (and once at the start): the
// canvas's text scale, the answer colours of every element, the lengths of the animations that
// are the scene's to choose, and the music and effects levels of the sound controller.
class ComfortApplier : public engine::Component
{
public:
    void SetCanvas(engine::Canvas* canvas) { m_Canvas = canvas; }
    void SetGameplay(Quillmere::Interface::GameplayInterface* gameplay) { m_Gameplay = gameplay; }
    void SetHeader(Quillmere::Interface::HeaderPreview* header) { m_Header = header; }
    void SetCoins(Quillmere::Interface::CoinsInterface* coins) { m_Coins = coins; }

    // Applies the settings now if they changed since the last time.
    void Apply();

    // The colour an element of the given colour takes in the palette chosen (safe or standard):
    // the answer colours of one palette map to those of the other, every other colour stays.
    static engine::Color Recolour(engine::Color color, bool safe);

protected:
    void OnStarted() override;
    void OnUpdate(double) override;

private:
    void ApplyPalette(bool safe);
    void ApplyMotion(bool reduced);

    engine::Canvas* m_Canvas = nullptr;
    Quillmere::Interface::GameplayInterface* m_Gameplay = nullptr;
    Quillmere::Interface::HeaderPreview* m_Header = nullptr;
    Quillmere::Interface::CoinsInterface* m_Coins = nullptr;
    uint32_t m_Applied = 0;
    bool m_SafeApplied = false;
    // The scene's own lengths, taken before the first change, so that turning reduced motion off
    // gives them back exactly.
    bool m_HaveLengths = false;
    float m_StartLength = 1.0f;
    float m_StatsLength = 1.0f;
    float m_HeaderLength = 0.5f;
    float m_CoinsLength = 1.5f;
};

} // namespace app
