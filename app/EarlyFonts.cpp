#include "app/EarlyFonts.h"

#include "app/Palette.h"
#include "engine/render/sdl/FontLibrary.h"

namespace app {

void EarlyFonts::Resolve()
{
    // The default family, the bold one of the buttons and headings, and the retro face of the pack
    // previews and results.
    for (const char* name : {"", Palette::BoldFont, "PerfectDOSVGA437"})
        engine::FontLibrary::ResolveFile(name);
}

} // namespace app
