#include "game/Interface/GameplayInterface.h"

#include "game/Gameplay/Gameplay.h"

namespace Quillmere::Interface {

void GameplayInterface::Show(Library::Library* library, bool continuePackage)
{
    if (m_Gameplay)
        m_Gameplay->PreparePackage(library, continuePackage);
    InterfaceBase::Show();
}

void GameplayInterface::Hide()
{
    InterfaceBase::Hide();
}

void GameplayInterface::NullLibrary()
{
    if (m_Gameplay)
        m_Gameplay->NullLibrary();
}

// The round's animations, the reveal and the results banner are built on this screen's layout
// elements; until they are wired the screen only reports what it was asked to show.
void GameplayInterface::StartRound(Library::Rounds::Round*) {}
void GameplayInterface::StaticticsShow(Library::Rounds::Round*) {}
void GameplayInterface::StatisticsHide() {}
void GameplayInterface::ShowResults(Library::Library*) {}
void GameplayInterface::HideResults() {}

} // namespace Quillmere::Interface
