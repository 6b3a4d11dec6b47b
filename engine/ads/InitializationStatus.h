#pragma once

#include <string>

namespace engine {

// What a network reports when its initialisation has finished.
struct InitializationStatus
{
    // True when the network can serve advertisements.
    bool Ready = false;
    std::string Description;
};

} // namespace engine
