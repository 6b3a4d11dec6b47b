#include "game/RateApp/RateApp.h"

#include "engine/core/Application.h"
#include "engine/save/SaveData.h"
#include "game/Interface/InterfaceBase.h"

#include <limits>

namespace Quillmere::RateApp {

void RateApp::Initialize()
{
    m_CountCurrent = engine::SaveData::HasKey(CountKey) ? engine::SaveData::LoadInt(CountKey, 0) : 0;
    m_RateDone = engine::SaveData::HasKey(DoneKey) ? engine::SaveData::LoadBool(DoneKey, false) : false;
    Singleton<RateApp>::Initialize();
}

void RateApp::Increment()
{
    RateApp* self = Instance();
    if (!self || self->m_RateDone)
        return;
    // The counter comes from the save, which may hold any number: it stops at the top of its range.
    if (self->m_CountCurrent < std::numeric_limits<int32_t>::max())
        self->m_CountCurrent += 1;
    engine::SaveData::SaveInt(CountKey, self->m_CountCurrent);
    // Due at the next pack list: got ready while the rounds are played.
    if (self->m_CountCurrent >= self->m_CountMax && self->m_Interface)
        self->m_Interface->PrepareToShow();
}

void RateApp::TryToRate()
{
    RateApp* self = Instance();
    if (!self || self->m_RateDone)
        return;
    if (self->m_CountCurrent >= self->m_CountMax && self->m_Interface)
        self->m_Interface->Show();
}

void RateApp::Rate()
{
    engine::Application::OpenUrl(m_StorePageLink);
    if (m_Interface)
        m_Interface->Hide();
    m_RateDone = true;
    engine::SaveData::SaveBool(DoneKey, true);
}

} // namespace Quillmere::RateApp
