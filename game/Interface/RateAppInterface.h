#pragma once

#include "game/Interface/InterfaceBase.h"

namespace Quillmere::Interface {

// The rate prompt's screen; its rate control calls RateApp::Rate, its other control only hides it.
class RateAppInterface : public InterfaceBase
{
public:
    RateAppInterface()
    {
        m_Duration = 0.5f;
        m_Ease = engine::Ease::InOutSine;
    }
};

} // namespace Quillmere::Interface
