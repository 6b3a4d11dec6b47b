#pragma once

namespace engine {

// The payload of events that carry nothing but their sender (loaded, closed).
struct AdEventArgs
{
};

} // namespace engine
