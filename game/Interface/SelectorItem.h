#pragma once

#include "engine/core/Component.h"
#include "engine/core/Connection.h"

#include <string>

namespace engine {
class Label;
class Image;
class Button;
class SceneObject;
} // namespace engine

namespace Quillmere::Library {
class Library;
}

namespace Quillmere::Interface {

// One row of the pack list, copied from the row template: the pack's name, icon, number of
// questions and its lock, coin, advertisement and completion marks. A tap opens the preview.
class SelectorItem : public engine::Component
{
public:
    static constexpr const char* DescriptionKey = "Selection.Description";

    // Fills the row for the pack.
    void Initialize(Library::Library* library);
    // The row's tap handler: opens the preview of the pack and plays a button sound.
    void OnClick();

    Library::Library* GetLibrary() const { return m_Library; }
    engine::Label* TextTitle() const { return m_TextTitle; }
    void SetTextTitle(engine::Label* label) { m_TextTitle = label; }
    engine::Label* TextDescription() const { return m_TextDescription; }
    void SetTextDescription(engine::Label* label) { m_TextDescription = label; }
    engine::Image* IconPackage() const { return m_IconPackage; }
    void SetIconPackage(engine::Image* image) { m_IconPackage = image; }
    engine::SceneObject* GroupLocked() const { return m_GroupLocked; }
    void SetGroupLocked(engine::SceneObject* object) { m_GroupLocked = object; }
    engine::SceneObject* IconCoin() const { return m_IconCoin; }
    void SetIconCoin(engine::SceneObject* object) { m_IconCoin = object; }
    engine::SceneObject* IconAds() const { return m_IconAds; }
    void SetIconAds(engine::SceneObject* object) { m_IconAds = object; }
    engine::SceneObject* IconTick() const { return m_IconTick; }
    void SetIconTick(engine::SceneObject* object) { m_IconTick = object; }
    // The price beside the coin mark of a locked pack; optional.
    engine::Label* TextPrice() const { return m_TextPrice; }
    void SetTextPrice(engine::Label* label) { m_TextPrice = label; }

    std::unique_ptr<engine::Component> Clone() const override;
    void AfterClone(const engine::SceneObject& originalRoot, engine::SceneObject& copyRoot) override;

private:
    // Connects the button of the row's object to OnClick, once.
    void WireButton();

    Library::Library* m_Library = nullptr;
    engine::Label* m_TextTitle = nullptr;
    engine::Label* m_TextDescription = nullptr;
    engine::Image* m_IconPackage = nullptr;
    engine::SceneObject* m_GroupLocked = nullptr;
    engine::SceneObject* m_IconCoin = nullptr;
    engine::SceneObject* m_IconAds = nullptr;
    engine::SceneObject* m_IconTick = nullptr;
    engine::Label* m_TextPrice = nullptr;
    engine::Button* m_WiredButton = nullptr;
    engine::Connection m_Click;
};

} // namespace Quillmere::Interface
