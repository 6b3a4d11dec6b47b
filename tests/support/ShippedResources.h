#pragma once

#include "BuildSettings.h"
#include "engine/core/Resources.h"

#include <cstdlib>
#include <string>

namespace testing_support {

// Points the resources at the repository's assets (or $DUALMIND_ASSETS) for the fixture's
// lifetime, so tests read the shipped message tables and icons.
class ShippedResources
{
public:
    ShippedResources() : m_Previous(engine::Resources::Root())
    {
        const char* env = std::getenv("DUALMIND_ASSETS");
        engine::Resources::SetRoot(std::string(env && *env ? env : BuildSettings::AssetsDir) + "/Resources");
    }
    ~ShippedResources() { engine::Resources::SetRoot(m_Previous); }
    ShippedResources(const ShippedResources&) = delete;
    ShippedResources& operator=(const ShippedResources&) = delete;

private:
    std::string m_Previous;
};

} // namespace testing_support
