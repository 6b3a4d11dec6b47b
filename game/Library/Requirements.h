#pragma once

#include <cstdint>

namespace Quillmere::Library {

class Achievement;

// What unlocking a pack asks.
class Requirements
{
public:
    Requirements() = default;
    Requirements(int32_t coins, bool ads) : m_Coins(coins), m_Ads(ads) {}

    // The price in coins; 0 or less means the pack is not for sale.
    int32_t Coins() const { return m_Coins; }
    void SetCoins(int32_t coins) { m_Coins = coins; }
    // Whether a rewarded advertisement unlocks the pack.
    bool Ads() const { return m_Ads; }
    void SetAds(bool ads) { m_Ads = ads; }
    // Carried with the content; nothing reads it.
    Achievement* GetAchievement() const { return m_Achievement; }
    void SetAchievement(Achievement* achievement) { m_Achievement = achievement; }

private:
    int32_t m_Coins = 50;
    bool m_Ads = true;
    Achievement* m_Achievement = nullptr;
};

} // namespace Quillmere::Library
