#include "game/Interface/PreviewInterface.h"

#include "game/Interface/MenuInterface.h"
#include "game/Library/Library.h"

namespace Quillmere::Interface {

void PreviewInterface::Show(Library::Library* library)
{
    m_Library = library;
    InterfaceBase::Show();
}

void PreviewInterface::UnlockAfterAds()
{
    if (!m_Library)
        return;
    m_Library->Unlock();
    if (MenuInterface* menu = MenuInterface::Instance())
        menu->ShowGameplay(m_Library, false);
    Hide();
    m_Library = nullptr;
}

} // namespace Quillmere::Interface
