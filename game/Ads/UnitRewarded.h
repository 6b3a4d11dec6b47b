#pragma once

#include "engine/ads/RewardedAd.h"
#include "game/Ads/UnitBasicAds.h"

#include <memory>

namespace Quillmere::Gameplay {
class Gameplay;
}
namespace Quillmere::Interface {
class PreviewInterface;
}

namespace Quillmere::Ads {

// The advertisement the player asks for. An earned reward is told to both the round flow (coins
// for a finished pack) and the preview (an unlocked pack); each acts only on its own state. The
// screens tell the player when it could not load and to try again, so a press after a failed
// load loads it again: otherwise nothing would until the game restarts.
class UnitRewarded : public UnitBasicAds
{
public:
    void Request() override;
    void Show() override;

    void SetGameplay(Gameplay::Gameplay* gameplay) { m_Gameplay = gameplay; }
    void SetPreview(Interface::PreviewInterface* preview) { m_Preview = preview; }
    engine::RewardedAd* Rewarded() const { return m_Rewarded.get(); }
    // Whether Show would show an advertisement now.
    bool Loaded() const;
    // The last load failed: the next Show, which only the player asks for, loads again instead.
    bool LoadFailed() const { return m_LoadFailed; }

private:
    void HandleUserEarnedReward(engine::RewardedAd& sender, const engine::AdReward& reward);
    void HandleRewardedAdClosed(engine::FullScreenAd& sender, const engine::AdEventArgs& args);

    Gameplay::Gameplay* m_Gameplay = nullptr;
    Interface::PreviewInterface* m_Preview = nullptr;
    std::unique_ptr<engine::RewardedAd> m_Rewarded;
    engine::Connection m_EarnedReward;
    engine::Connection m_Closed;
    engine::Connection m_FailedToLoad;
    bool m_LoadFailed = false;
};

} // namespace Quillmere::Ads
