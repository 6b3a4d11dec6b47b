#pragma once

// The pieces of the scene that the screen builders share. SceneBuilder creates the canvas and the
// managers, then calls every screen's Build (back to front, in the order listed below) and, once
// every screen exists, every screen's Link, so a screen can refer to one built after it.
//
// A screen builder lives in app/Screens/<Name>Screen.{h,cpp} and offers
//     void Build<Name>Screen(ScreenSet& set);   // creates the objects, fills its fields below
//     void Link<Name>Screen(ScreenSet& set);    // wires references to other screens (optional)
// Objects are named after the fields that refer to them, without `m_`, under an object named
// after the screen's class (GameplayInterface/TopButton), so the automation driver finds them.

#include <vector>

namespace engine {
class Scene;
class SceneObject;
class Canvas;
class Camera;
class LayoutRect;
} // namespace engine

namespace Quillmere::Library {
class Database;
}
namespace Quillmere::Gameplay {
class Gameplay;
}
namespace Quillmere::Ads {
class Ads;
class AdsBannerOffset;
} // namespace Quillmere::Ads
namespace Quillmere::RateApp {
class RateApp;
}
namespace Quillmere::Interface {
class MenuInterface;
class CameraInterface;
class WelcomeInterface;
class SelectorInterface;
class PreviewInterface;
class GameplayInterface;
class HeaderPreview;
class SettingsInterface;
class RateAppInterface;
class CoinsInterface;
class ProfileInterface;
class PartySetupInterface;
class PartyInterface;
} // namespace Quillmere::Interface
class SoundController;

namespace app {

class ShareAction;
class Toast;

struct ScreenSet
{
    // Made by SceneBuilder before any screen.
    engine::Scene* scene = nullptr;
    engine::Canvas* canvas = nullptr;          // the 1080 × 1920 portrait canvas
    engine::SceneObject* canvasRoot = nullptr; // parent of every screen object
    engine::Camera* camera = nullptr;
    Quillmere::Library::Database* database = nullptr;
    Quillmere::Interface::MenuInterface* menu = nullptr;
    Quillmere::Interface::CameraInterface* cameraInterface = nullptr;
    Quillmere::Gameplay::Gameplay* gameplayFlow = nullptr;
    Quillmere::Ads::Ads* ads = nullptr;
    Quillmere::RateApp::RateApp* rateApp = nullptr;
    SoundController* sound = nullptr;

    // Filled by the screen builders, in build order.
    Quillmere::Interface::WelcomeInterface* welcome = nullptr;       // WelcomeScreen
    Quillmere::Interface::SelectorInterface* selector = nullptr;     // SelectorScreen
    Quillmere::Interface::PreviewInterface* preview = nullptr;       // PreviewScreen
    Quillmere::Interface::GameplayInterface* gameplay = nullptr;     // GameplayScreen
    Quillmere::Interface::HeaderPreview* header = nullptr;           // GameplayScreen (results banner)
    Quillmere::Interface::SettingsInterface* settings = nullptr;     // SettingsScreen
    Quillmere::Interface::ProfileInterface* profile = nullptr;       // ProfileScreen
    Quillmere::Interface::PartySetupInterface* partySetup = nullptr; // PartySetupScreen
    Quillmere::Interface::PartyInterface* party = nullptr;           // PartyScreen
    Quillmere::Interface::CoinsInterface* coins = nullptr;           // CoinsScreen (over the menus)
    Quillmere::Interface::RateAppInterface* rate = nullptr;          // RateScreen (over everything)
    ShareAction* share = nullptr;                            // GameplayScreen (a revealed round's card)
    Toast* toast = nullptr;                                  // made by SceneBuilder before the links
    Quillmere::Ads::AdsBannerOffset* bannerOffset = nullptr; // made by SceneBuilder last
    // The elements that a banner advertisement along the window's foot must never cover; the
    // banner-safe layout raises their lower edges while a banner shows.
    std::vector<engine::LayoutRect*> bannerSafe;
};

} // namespace app
