#pragma once

#include <string>

namespace engine {

// A sound asset, named by its resource path ("Sounds/Click1"). The clip is only the name: the
// audio backend loads the samples the first time the clip plays and keeps them.
class AudioClip
{
public:
    AudioClip() = default;
    explicit AudioClip(std::string path) : m_Path(std::move(path)) {}

    const std::string& Path() const { return m_Path; }
    // The last element of the path, for logs.
    std::string Name() const;
    // A clip with no path plays nothing.
    bool Empty() const { return m_Path.empty(); }

    friend bool operator==(const AudioClip&, const AudioClip&) = default;

private:
    std::string m_Path;
};

} // namespace engine
