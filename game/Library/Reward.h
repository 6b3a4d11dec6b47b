#pragma once

#include <cstdint>

namespace Quillmere::Library {

// What finishing a pack pays, plainly or with a rewarded advertisement.
class Reward
{
public:
    Reward() = default;
    Reward(int32_t coins, int32_t coinsAds) : m_Coins(coins), m_CoinsAds(coinsAds) {}

    int32_t Coins() const { return m_Coins; }
    int32_t CoinsAds() const { return m_CoinsAds; }

private:
    int32_t m_Coins = 25;
    int32_t m_CoinsAds = 50;
};

} // namespace Quillmere::Library
