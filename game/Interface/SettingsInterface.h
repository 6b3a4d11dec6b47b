#pragma once

#include "game/Interface/InterfaceBase.h"

namespace Quillmere::Interface {

// The settings screen: language, sound and advertisements.
class SettingsInterface : public InterfaceBase
{
};

} // namespace Quillmere::Interface
