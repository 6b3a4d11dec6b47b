#pragma once

#include "engine/ads/AdError.h"
#include "engine/ads/AdEvent.h"
#include "engine/ads/AdEventArgs.h"
#include "engine/ads/AdRequest.h"
#include "engine/core/WeakRef.h"

#include <string>

namespace engine {

// What interstitial and rewarded advertisements have in common: one unit, loaded, shown once over the
// whole screen, then closed by the player. After it closes it is no longer loaded; load it again, or
// make a new one. Destroying it (or dropping the object) takes it off the screen and cancels a load
// in flight: no event follows.
class FullScreenAd
{
public:
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;
    virtual ~FullScreenAd() = default;

    const std::string& UnitId() const { return m_UnitId; }

    // Starts loading; OnAdLoaded or OnAdFailedToLoad follows. Ignored while the advertisement is on
    // screen or once it has been destroyed.
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    // Puts the loaded advertisement on screen. False, and nothing happens, when nothing is loaded or
    // another full-screen advertisement is on screen.
    virtual bool Show() = 0;
    virtual bool IsShowing() const = 0;
    virtual void Destroy() = 0;
    virtual bool IsDestroyed() const = 0;

    AdEvent<FullScreenAd, AdEventArgs>& OnAdLoaded() { return m_OnAdLoaded; }
    AdEvent<FullScreenAd, AdError>& OnAdFailedToLoad() { return m_OnAdFailedToLoad; }
    // The player closed the advertisement.
    AdEvent<FullScreenAd, AdEventArgs>& OnAdClosed() { return m_OnAdClosed; }

protected:
    explicit FullScreenAd(std::string unitId) : m_UnitId(std::move(unitId)) {}

    // Implementations raise their events through these, from the main thread.
    void RaiseAdLoaded() { m_OnAdLoaded.Raise(*this, AdEventArgs{}); }
    void RaiseAdFailedToLoad(const AdError& error) { m_OnAdFailedToLoad.Raise(*this, error); }
    void RaiseAdClosed() { m_OnAdClosed.Raise(*this, AdEventArgs{}); }
    // Expires when the object goes; deliveries scheduled for it hold this.
    std::weak_ptr<void> LifetimeWatch() const { return m_Lifetime.Watch(); }

private:
    std::string m_UnitId;
    AdEvent<FullScreenAd, AdEventArgs> m_OnAdLoaded;
    AdEvent<FullScreenAd, AdError> m_OnAdFailedToLoad;
    AdEvent<FullScreenAd, AdEventArgs> m_OnAdClosed;
    LifetimeToken m_Lifetime;
};

} // namespace engine
