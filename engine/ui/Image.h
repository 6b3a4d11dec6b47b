#pragma once

#include "engine/ui/Color.h"
#include "engine/ui/UiComponent.h"

#include <memory>
#include <string>

namespace engine {

// Shows one picture, by resource path (relative to the resources folder, without extension, as
// every resource path), tinted by its colour; with no picture it fills its rectangle with the
// colour. It catches taps over its rectangle unless it is told not to.
class Image : public UiComponent
{
public:
    Kind UiKind() const override { return Kind::Image; }

    const std::string& Picture() const { return m_Picture; }
    void SetPicture(std::string path) { m_Picture = std::move(path); }
    Color Tint() const { return m_Color; }
    void SetTint(Color color) { m_Color = color; }
    float Alpha() const { return m_Color.a; }
    void SetAlpha(float alpha) { m_Color.a = alpha; }
    // Fit the picture inside the rectangle keeping its proportions, instead of stretching it.
    bool PreserveAspect() const { return m_PreserveAspect; }
    void SetPreserveAspect(bool preserve) { m_PreserveAspect = preserve; }
    bool CatchesTaps() const { return m_CatchesTaps; }
    void SetCatchesTaps(bool catches) { m_CatchesTaps = catches; }

    std::unique_ptr<Component> Clone() const override;

private:
    std::string m_Picture;
    Color m_Color = Color::White();
    bool m_PreserveAspect = false;
    bool m_CatchesTaps = true;
};

} // namespace engine
