/*
 * Hands out its own playback ids from the start and maps them to the device's ids once a worker
 * thread has opened it. Poll, which Play also calls, joins the worker and starts the waiting
 * loops; from then on calls are forwarded.
 */
#include "engine/audio/DeferredAudioBackend.h"

namespace engine {

DeferredAudioBackend::DeferredAudioBackend(Opener open, Start start) : m_Open(std::move(open))
{
    if (start == Start::Now)
        Begin();
}

void DeferredAudioBackend::Begin()
{
    if (m_Worker.joinable() || m_Done.load(std::memory_order_acquire))
        return;
    m_Worker = std::thread([this, open = std::move(m_Open)] {
        m_Opened = open ? open() : nullptr;
        // The release store pairs with the acquire load in Poll: whoever sees true also sees
        // m_Opened.
        m_Done.store(true, std::memory_order_release);
    });
}

DeferredAudioBackend::~DeferredAudioBackend()
{
    // The worker writes to this object's members, so it must finish before they are destroyed.
    if (m_Worker.joinable())
        m_Worker.join();
    m_Ids.clear();
    m_Opened.reset();
}

bool DeferredAudioBackend::Poll()
{
    if (m_HandedOver)
        return true;
    if (!m_Done.load(std::memory_order_acquire))
        return false;
    m_Worker.join();
    m_HandedOver = true;
    m_Device = m_Opened.get();
    auto waiting = std::move(m_Waiting);
    m_Waiting.clear();
    // Without a device the waiting loops are dropped, and IsPlaying turns false for them.
    if (m_Device)
        for (auto& [id, entry] : waiting)
            m_Ids[id] = m_Device->Play(entry.request);
    return true;
}

PlaybackId DeferredAudioBackend::Play(const PlaybackRequest& request)
{
    Poll();
    PlaybackId id = m_NextId++;
    if (m_HandedOver) {
        if (m_Device)
            m_Ids[id] = m_Device->Play(request);
        return id;
    }
    // A dropped one-shot still gets an id, which IsPlaying reports as not playing.
    if (request.loop)
        m_Waiting[id] = Waiting{request};
    return id;
}

void DeferredAudioBackend::Stop(PlaybackId id)
{
    m_Waiting.erase(id);
    auto it = m_Ids.find(id);
    if (it == m_Ids.end())
        return;
    if (m_Device)
        m_Device->Stop(it->second);
    m_Ids.erase(it);
}

bool DeferredAudioBackend::IsPlaying(PlaybackId id) const
{
    if (m_Waiting.count(id))
        return true;
    auto it = m_Ids.find(id);
    return it != m_Ids.end() && m_Device && m_Device->IsPlaying(it->second);
}

void DeferredAudioBackend::SetVolume(PlaybackId id, float volume, bool mute)
{
    // A waiting loop has no device sound yet, so the change is kept in the request it will start
    // with.
    if (auto w = m_Waiting.find(id); w != m_Waiting.end()) {
        w->second.request.volume = volume;
        w->second.request.mute = mute;
        return;
    }
    auto it = m_Ids.find(id);
    if (it != m_Ids.end() && m_Device)
        m_Device->SetVolume(it->second, volume, mute);
}

} // namespace engine
