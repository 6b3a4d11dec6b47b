#pragma once

#include "game/Interface/InterfaceBase.h"

#include <vector>

namespace engine {
class SceneObject;
class ScrollBar;
} // namespace engine

namespace Quillmere::Library {
class Database;
class Library;
} // namespace Quillmere::Library

namespace Quillmere::Interface {

class CoinsInterface;
class SelectorItem;

// The pack list. It is built anew from copies of the row template every time the screen is
// shown: packs in progress or new first, then finished ones, then locked ones, each group in
// catalogue order.
class SelectorInterface : public InterfaceBase
{
public:
    static constexpr const char* RowPrefix = "Pack_";

    // Rebuilds the list, scrolls to the top, then fades in.
    void Show() override;
    // Builds the rows of a hidden list before it is prepared; Show builds them anew.
    void PrepareToShow() override;
    // Rebuilds the list and brings the coin counter up to date without animation.
    void Initialize();
    // Rebuilds the list alone.
    void BuildRows();
    // The packs of the rows that lie at least partly inside the list's window, top first, as
    // the last layout placed them.
    std::vector<Library::Library*> PacksInView() const;

    CoinsInterface* Coins() const { return m_Coins; }
    void SetCoins(CoinsInterface* coins) { m_Coins = coins; }
    Library::Database* GetDatabase() const { return m_Database; }
    void SetDatabase(Library::Database* database) { m_Database = database; }
    SelectorItem* ItemPrefab() const { return m_ItemPrefab; }
    void SetItemPrefab(SelectorItem* prefab) { m_ItemPrefab = prefab; }
    engine::SceneObject* Parent() const { return m_Parent; }
    void SetParent(engine::SceneObject* parent) { m_Parent = parent; }
    engine::ScrollBar* Scroll() const { return m_Scroll; }
    void SetScroll(engine::ScrollBar* scroll) { m_Scroll = scroll; }

protected:
    // Restores every pack from its saved record and starts the fetch of the world votes.
    void OnStarted() override;

private:
    void ClearSelector();

    CoinsInterface* m_Coins = nullptr;
    Library::Database* m_Database = nullptr;
    SelectorItem* m_ItemPrefab = nullptr;
    engine::SceneObject* m_Parent = nullptr;
    engine::ScrollBar* m_Scroll = nullptr;
};

} // namespace Quillmere::Interface
