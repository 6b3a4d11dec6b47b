/*
 * Derives a clip's log name: "Sounds/Click1" gives "Click1", "Click1" stays whole.
 */
#include "engine/audio/AudioClip.h"

namespace engine {

std::string AudioClip::Name() const
{
    std::size_t slash = m_Path.find_last_of('/');
    return slash == std::string::npos ? m_Path : m_Path.substr(slash + 1);
}

} // namespace engine
