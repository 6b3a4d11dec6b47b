#pragma once

#include "engine/core/Component.h"

namespace Quillmere::Library {

// A component without behaviour, so that unlocking terms can name one.
class Achievement : public engine::Component
{
protected:
    void OnStarted() override {}
    void OnUpdate(double) override {}
};

} // namespace Quillmere::Library
