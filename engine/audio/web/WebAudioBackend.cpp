/*
 * Forwards playback to the page's `Module.dmAudio` object through small EM_JS functions, keeping
 * no playback state here beyond the folder prefix. Play returns the id the page hands out, and the
 * other methods pass it back. An id of 0 stands for no playback and never reaches the page.
 */
#include "engine/audio/web/WebAudioBackend.h"

#include <emscripten/emscripten.h>

#include <algorithm>

namespace engine {

namespace {

// clang-format off
EM_JS(double, dm_audio_play, (const char* url, float volume, float pitch, int loop, int mute), {
    return Module.dmAudio.play(UTF8ToString(url), volume, pitch, loop !== 0, mute !== 0);
});
// Ids cross as double, the type of a JavaScript number, which holds whole numbers exactly up to
// 2^53.
EM_JS(void, dm_audio_stop, (double id), { Module.dmAudio.stop(id); });
EM_JS(int, dm_audio_playing, (double id), { return Module.dmAudio.playing(id) ? 1 : 0; });
EM_JS(void, dm_audio_volume, (double id, float volume, int mute), { Module.dmAudio.volume(id, volume, mute !== 0); });
// clang-format on

} // namespace

WebAudioBackend::WebAudioBackend(std::string folder) : m_Folder(std::move(folder)) {}

PlaybackId WebAudioBackend::Play(const PlaybackRequest& request)
{
    if (request.clip.Empty())
        return 0;
    std::string url = m_Folder + request.clip.Name() + ".wav";
    // A volume of 1.5 goes out as 1, and a pitch of 0 as 0.01.
    double id = dm_audio_play(url.c_str(), std::clamp(request.volume, 0.0f, 1.0f),
                              std::max(0.01f, request.pitch), request.loop ? 1 : 0, request.mute ? 1 : 0);
    // NaN fails this comparison too, so it becomes 0 instead of being cast.
    return id > 0 ? static_cast<PlaybackId>(id) : 0;
}

void WebAudioBackend::Stop(PlaybackId id)
{
    if (id != 0)
        dm_audio_stop(static_cast<double>(id));
}

bool WebAudioBackend::IsPlaying(PlaybackId id) const
{
    return id != 0 && dm_audio_playing(static_cast<double>(id)) != 0;
}

void WebAudioBackend::SetVolume(PlaybackId id, float volume, bool mute)
{
    if (id != 0)
        dm_audio_volume(static_cast<double>(id), std::clamp(volume, 0.0f, 1.0f), mute ? 1 : 0);
}

} // namespace engine
