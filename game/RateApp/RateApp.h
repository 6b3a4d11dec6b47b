#pragma once

#include "BuildSettings.h"
#include "game/Common/Singleton.h"

#include <cstdint>
#include <string>

namespace Quillmere::Interface {
class InterfaceBase;
}

namespace Quillmere::RateApp {

// Counts the rounds put on screen across runs and, once enough have been, asks for a rating each
// time the pack list is shown, until the player rates.
class RateApp : public Singleton<RateApp>
{
public:
    static constexpr const char* CountKey = "RateApp.Count";
    static constexpr const char* DoneKey = "RateApp.Done";

    static void Increment();
    static void TryToRate();
    // Opens the store page, hides the prompt and ends the prompting for good.
    void Rate();

    int32_t CountCurrent() const { return m_CountCurrent; }
    bool RateDone() const { return m_RateDone; }
    int32_t CountMax() const { return m_CountMax; }
    void SetCountMax(int32_t count) { m_CountMax = count; }
    Interface::InterfaceBase* GetInterface() const { return m_Interface; }
    void SetInterface(Interface::InterfaceBase* screen) { m_Interface = screen; }
    const std::string& StorePageLink() const { return m_StorePageLink; }
    void SetStorePageLink(std::string link) { m_StorePageLink = std::move(link); }

protected:
    void Initialize() override;

private:
    Interface::InterfaceBase* m_Interface = nullptr;
    int32_t m_CountMax = 17;
    bool m_RateDone = false;
    int32_t m_CountCurrent = 0;
    std::string m_StorePageLink = BuildSettings::StoreUrl;
};

} // namespace Quillmere::RateApp
