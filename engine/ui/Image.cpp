/*
 * Clones an image with its picture path, tint, aspect setting and tap setting.
 */
#include "engine/ui/Image.h"

namespace engine {

std::unique_ptr<Component> Image::Clone() const
{
    auto copy = std::make_unique<Image>();
    copy->m_Picture = m_Picture;
    copy->m_Color = m_Color;
    copy->m_PreserveAspect = m_PreserveAspect;
    copy->m_CatchesTaps = m_CatchesTaps;
    return copy;
}

} // namespace engine
