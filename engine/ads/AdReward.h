#pragma once

#include <string>

namespace engine {

// What a rewarded advertisement grants once it has been watched, as the network reports it.
struct AdReward
{
    std::string Type;
    double Amount = 0.0;
};

} // namespace engine
