/*
 * Builds the scene drawer's style from the game's palette, copying each colour channel by channel,
 * alpha included, into the drawer's own type; a style field not set here keeps its default.
 */
#include "app/DrawStyle.h"

#include "app/Palette.h"

namespace app {

namespace {

engine::Rgba ToRgba(engine::Color c)
{
    return {c.r, c.g, c.b, c.a};
}

} // namespace

engine::SceneDrawer::Style DrawStyle()
{
    engine::SceneDrawer::Style style;
    style.background = ToRgba(Palette::Night);
    engine::AdOverlayDrawer::Style& ads = style.ads;
    ads.banner = ToRgba(Palette::Gold);
    ads.ink = ToRgba(Palette::Night);
    ads.veil = ToRgba(Palette::Hex(0x111019));
    ads.card = ToRgba(Palette::Lavender);
    ads.closeButton = ToRgba(Palette::Cream);
    ads.font = Palette::BoldFont;
    ads.captionSize = Palette::SmallSize;
    ads.titleSize = Palette::HeadingSize;
    ads.countdownSize = Palette::BodySize;
    return style;
}

} // namespace app
