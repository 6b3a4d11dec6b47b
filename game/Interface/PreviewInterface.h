#pragma once

#include "game/Interface/InterfaceBase.h"

namespace Quillmere::Library {
class Library;
}

namespace Quillmere::Interface {

// The pack preview, where packs are unlocked and started.
class PreviewInterface : public InterfaceBase
{
public:
    using InterfaceBase::Show;
    void Show(Library::Library* library);
    // Unlocks the previewed pack after a watched advertisement and starts it; nothing without one.
    void UnlockAfterAds();

private:
    Library::Library* m_Library = nullptr;
};

} // namespace Quillmere::Interface
