/*
 * Carries the comfort settings over to the canvas, the animated interfaces and the sound
 * controller. Apply runs at the start and on every update, but does its work only when the
 * settings' revision differs from the one applied last. The palette is changed by replacing
 * colours found in the object tree, while animation lengths are computed from saved originals.
 * Targets that were not set are skipped.
 */
#include "app/ComfortApplier.h"

#include "app/Palette.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/Common/SoundController.h"
#include "game/Interface/CoinsInterface.h"
#include "game/Interface/GameplayInterface.h"
#include "game/Interface/HeaderPreview.h"
#include "game/Settings/Comfort.h"

#include <array>
#include <utility>

namespace app {

namespace {

using Quillmere::Settings::Comfort;

// Alpha is left out so that a faded element still matches its palette colour; Recolour then keeps
// that alpha.
bool SameColour(engine::Color a, engine::Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Standard and safe colour of each answer colour.
constexpr std::array<std::pair<engine::Color, engine::Color>, 4> Swaps{{
    {Palette::Coral, Palette::SafeA},
    {Palette::CoralDeep, Palette::SafeADeep},
    {Palette::Teal, Palette::SafeB},
    {Palette::TealDeep, Palette::SafeBDeep},
}};

} // namespace

// Coral at alpha 0.5 becomes SafeA at alpha 0.5 when `safe` is true, and the reverse when it is
// false.
engine::Color ComfortApplier::Recolour(engine::Color color, bool safe)
{
    for (const auto& [standard, safeColour] : Swaps) {
        const engine::Color from = safe ? standard : safeColour;
        const engine::Color to = safe ? safeColour : standard;
        if (SameColour(color, from))
            return to.WithAlpha(color.a);
    }
    return color;
}

void ComfortApplier::OnStarted()
{
    Apply();
}

void ComfortApplier::OnUpdate(double)
{
    Apply();
}

void ComfortApplier::Apply()
{
    const uint32_t revision = Comfort::Revision();
    if (revision == m_Applied)
        return;
    m_Applied = revision;
    const Quillmere::Settings::ComfortValues values = Comfort::Values();
    // Settings hold percentages: a text size of 125 gives a scale of 1.25.
    if (m_Canvas)
        m_Canvas->SetTextScale(static_cast<float>(values.TextSize()) / 100.0f);
    // Walking the whole tree is needed only when the palette itself changed, not for a new volume.
    if (values.SafePalette() != m_SafeApplied)
        ApplyPalette(values.SafePalette());
    ApplyMotion(values.ReducedMotion());
    SoundController::SetLevels(static_cast<float>(values.MusicVolume()) / 100.0f,
                               static_cast<float>(values.EffectsVolume()) / 100.0f);
}

void ComfortApplier::ApplyPalette(bool safe)
{
    m_SafeApplied = safe;
    if (!m_Canvas)
        return;
    m_Canvas->Object().Walk([safe](engine::SceneObject& object) {
        if (auto* image = object.GetComponent<engine::Image>())
            image->SetTint(Recolour(image->Tint(), safe));
        if (auto* label = object.GetComponent<engine::Label>())
            label->SetTextColor(Recolour(label->TextColor(), safe));
    });
}

void ComfortApplier::ApplyMotion(bool reduced)
{
    // Read only once: after a reduction the getters would return the shortened lengths, and the
    // next change would shorten them again.
    if (!m_HaveLengths) {
        m_HaveLengths = true;
        if (m_Gameplay) {
            m_StartLength = m_Gameplay->DurationStart();
            m_StatsLength = m_Gameplay->DurationStats();
        }
        if (m_Header)
            m_HeaderLength = m_Header->Duration();
        if (m_Coins)
            m_CoinsLength = m_Coins->FullDuration();
    }
    const float factor = reduced ? Comfort::ReducedMotionFactor : 1.0f;
    if (m_Gameplay) {
        m_Gameplay->SetDurationStart(m_StartLength * factor);
        m_Gameplay->SetDurationStats(m_StatsLength * factor);
    }
    if (m_Header)
        m_Header->SetDuration(m_HeaderLength * factor);
    if (m_Coins)
        m_Coins->SetDuration(m_CoinsLength * factor);
}

} // namespace app
