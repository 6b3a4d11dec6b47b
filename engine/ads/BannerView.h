#pragma once

#include "engine/ads/AdError.h"
#include "engine/ads/AdEvent.h"
#include "engine/ads/AdEventArgs.h"
#include "engine/ads/AdPosition.h"
#include "engine/ads/AdRequest.h"
#include "engine/ads/AdSize.h"
#include "engine/core/WeakRef.h"

#include <string>

namespace engine {

// A banner advertisement of one unit, made by AdsNetwork::CreateBannerView. It appears once it is
// both loaded and shown, in either order, and stays until it is hidden or destroyed. Destroying it
// (or dropping the object) takes it off the screen and cancels a load in flight: no event follows.
class BannerView
{
public:
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;
    virtual ~BannerView() = default;

    const std::string& UnitId() const { return m_UnitId; }
    const AdSize& Size() const { return m_Size; }
    AdPosition Position() const { return m_Position; }

    // Starts loading; OnAdLoaded or OnAdFailedToLoad follows. Loading again replaces what was loaded.
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
    virtual bool IsDestroyed() const = 0;
    // The banner's size on screen, in pixels; 0 until it has loaded.
    virtual float WidthInPixels() const = 0;
    virtual float HeightInPixels() const = 0;

    AdEvent<BannerView, AdEventArgs>& OnAdLoaded() { return m_OnAdLoaded; }
    AdEvent<BannerView, AdError>& OnAdFailedToLoad() { return m_OnAdFailedToLoad; }

protected:
    BannerView(std::string unitId, AdSize size, AdPosition position)
        : m_UnitId(std::move(unitId)), m_Size(size), m_Position(position)
    {
    }

    // Implementations raise their events through these, from the main thread.
    void RaiseAdLoaded() { m_OnAdLoaded.Raise(*this, AdEventArgs{}); }
    void RaiseAdFailedToLoad(const AdError& error) { m_OnAdFailedToLoad.Raise(*this, error); }
    // Expires when the object goes; deliveries scheduled for it hold this.
    std::weak_ptr<void> LifetimeWatch() const { return m_Lifetime.Watch(); }

private:
    std::string m_UnitId;
    AdSize m_Size;
    AdPosition m_Position = AdPosition::Bottom;
    AdEvent<BannerView, AdEventArgs> m_OnAdLoaded;
    AdEvent<BannerView, AdError> m_OnAdFailedToLoad;
    LifetimeToken m_Lifetime;
};

} // namespace engine
