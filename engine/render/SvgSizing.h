#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The SVG rasteriser of the image library draws a document at the size its root element declares.
// To draw an icon sharp at whatever size it is shown, the renderer rewrites that declared size
// before handing the document over; these are the text operations for it.
class SvgSizing
{
public:
    struct Size
    {
        float width = 0.0f;
        float height = 0.0f;
    };

    // The size the document declares: its width and height (in px or without unit), else the
    // extent of its view box; nullopt when it has no root element or declares neither.
    static std::optional<Size> NaturalSize(std::string_view svg);
    // The document with its root element declaring `width` × `height` pixels and stretching its
    // view box over them. A document with a size but no view box gets one from that size, so that
    // its drawing scales instead of being cut off. Nullopt when there is no root element.
    static std::optional<std::string> Resized(std::string_view svg, int width, int height);
};

} // namespace engine
