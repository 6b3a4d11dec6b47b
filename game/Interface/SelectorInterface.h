#pragma once

#include "game/Interface/InterfaceBase.h"

namespace Quillmere::Interface {

// The pack list.
class SelectorInterface : public InterfaceBase
{
};

} // namespace Quillmere::Interface
