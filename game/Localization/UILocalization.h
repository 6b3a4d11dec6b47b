#pragma once

#include "engine/core/Component.h"
#include "engine/core/Connection.h"

#include <string>

namespace engine {
class Label;
}

// A fixed text of a screen bound to a message key: it shows the key's text in the current
// language and refreshes when the language changes.
class UILocalization : public engine::Component
{
public:
    UILocalization() = default;
    explicit UILocalization(std::string key) : _key(std::move(key)) {}

    const std::string& Key() const { return _key; }
    // Stores the key and refreshes the label at once.
    void SetKey(std::string key);
    void Localize();
    void SetTextValue(const std::string& text);
    // Backslash-n (two characters) becomes a line break.
    static std::string ParceText(const std::string& text);

    std::unique_ptr<engine::Component> Clone() const override;

protected:
    void OnStarted() override;
    void OnDestroyed() override;

private:
    engine::Label* UiText() const;

    std::string _key;
    engine::Connection m_Listener;
};
