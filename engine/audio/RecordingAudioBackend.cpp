/*
 * Stands in for a sound device by appending one record per accepted play and changing that record
 * as calls arrive for its id. No time passes here: a sound ends only through Stop or
 * FinishNonLooping, and its record stays in the list afterwards.
 */
#include "engine/audio/RecordingAudioBackend.h"

#include <algorithm>

namespace engine {

PlaybackId RecordingAudioBackend::Play(const PlaybackRequest& request)
{
    // A refused play leaves no record and uses up no id.
    if (request.clip.Empty() || m_Unplayable.count(request.clip.Path()))
        return 0;
    Record record;
    // Clear does not reset the counter, so an id from before it cannot match a later record.
    record.id = m_NextId++;
    record.clip = request.clip.Path();
    record.volume = request.volume;
    record.pitch = request.pitch;
    record.mute = request.mute;
    record.loop = request.loop;
    m_Plays.push_back(record);
    return record.id;
}

RecordingAudioBackend::Record* RecordingAudioBackend::FindMutable(PlaybackId id)
{
    auto it = std::find_if(m_Plays.begin(), m_Plays.end(), [&](const Record& r) { return r.id == id; });
    // The pointer leads into the vector, so a later Play that grows it leaves the pointer
    // dangling.
    return it == m_Plays.end() ? nullptr : &*it;
}

const RecordingAudioBackend::Record* RecordingAudioBackend::Find(PlaybackId id) const
{
    return const_cast<RecordingAudioBackend*>(this)->FindMutable(id);
}

void RecordingAudioBackend::Stop(PlaybackId id)
{
    if (Record* record = FindMutable(id))
        record->playing = false;
}

bool RecordingAudioBackend::IsPlaying(PlaybackId id) const
{
    const Record* record = Find(id);
    return record && record->playing;
}

void RecordingAudioBackend::SetVolume(PlaybackId id, float volume, bool mute)
{
    Record* record = FindMutable(id);
    // An ended sound keeps the volume and mute it had when it ended.
    if (!record || !record->playing)
        return;
    record->volume = volume;
    record->mute = mute;
}

std::vector<RecordingAudioBackend::Record> RecordingAudioBackend::Playing() const
{
    std::vector<Record> playing;
    std::copy_if(m_Plays.begin(), m_Plays.end(), std::back_inserter(playing),
                 [](const Record& r) { return r.playing; });
    return playing;
}

std::vector<std::string> RecordingAudioBackend::Clips() const
{
    std::vector<std::string> clips;
    for (const Record& r : m_Plays)
        clips.push_back(r.clip);
    return clips;
}

void RecordingAudioBackend::FinishNonLooping()
{
    for (Record& r : m_Plays)
        if (!r.loop)
            r.playing = false;
}

} // namespace engine
