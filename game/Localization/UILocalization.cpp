/*
 * Shows the text of a message key on the label of the same object. Starting, a new key and the
 * service's language signal all lead to Localize, which looks up the key and passes the text to
 * SetTextValue.
 */
#include "game/Localization/UILocalization.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Label.h"
#include "game/Localization/LocalizationService.h"

engine::Label* UILocalization::UiText() const
{
    return Object().GetComponent<engine::Label>();
}

void UILocalization::OnStarted()
{
    if (LocalizationService* service = LocalizationService::Instance()) {
        // The callback holds a reference instead of a bare this, and does nothing when the
        // reference yields null.
        auto ref = RefAs(this);
        m_Listener = service->OnChangeLocalization().Connect([ref] {
            if (UILocalization* self = ref.Get())
                self->Localize();
        });
    }
    // The signal reports only later changes, so the first text is fetched here.
    Localize();
}

void UILocalization::OnDestroyed()
{
    m_Listener.Disconnect();
}

void UILocalization::SetKey(std::string key)
{
    _key = std::move(key);
    Localize();
}

void UILocalization::Localize()
{
    LocalizationService* service = LocalizationService::Instance();
    if (!service) {
        engine::Log::Warning(
            "Tried to load localized message with new Key: " + _key +
            "\nBut LocalizationService is dead right now. \nNew Key has been saved and will load "
            "localized message once LocalizedService is up (e.g. Play mode)");
        return;
    }
    SetTextValue(service->GetTextByKey(_key));
}

std::string UILocalization::ParceText(const std::string& text)
{
    if (text.empty())
        return {};
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash before any other character, or at the very end, is kept.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

void UILocalization::SetTextValue(const std::string& text)
{
    std::string t = ParceText(text);
    engine::Label* label = UiText();
    if (!label)
        return;
    label->SetText(t);
    // These are the texts GetTextByKey returns for an empty or unknown key; red makes them stand
    // out on screen.
    if (t == "[EMPTY]" || t == "[ERROR KEY " + _key + "]") {
        float alpha = 1.0f;
        label->SetTextColor(engine::Color{1.0f, 0.0f, 0.0f, alpha});
    }
}

std::unique_ptr<engine::Component> UILocalization::Clone() const
{
    // Only the key is carried over. The copy connects its own listener when it starts.
    return std::make_unique<UILocalization>(_key);
}
