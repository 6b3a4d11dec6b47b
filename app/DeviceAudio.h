#pragma once

#include <memory>

namespace engine {
class AudioBackend;
class Engine;
} // namespace engine

namespace app {

// The sound output of a played run: the desktop's sound device, or the browser's audio in the
// page. Each platform builds its own definition; the session only asks for one.
class DeviceAudio
{
public:
    // Never null: a backend that cannot play stays silent and says so once in the log.
    static std::shared_ptr<engine::AudioBackend> Open(engine::Engine& engine);
};

} // namespace app
