#pragma once

#include "engine/render/LruCache.h"

#include <SDL_ttf.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Finds fonts by name through fontconfig and keeps them open per pixel size.
//
// A font name is a fontconfig pattern ("DejaVu Sans", "DejaVu Sans:bold") or an alias of one; the
// empty name is the default UI family. The content names the retro face "PerfectDOSVGA437", which
// is an alias of the installed GNU Unifont. Names resolve to files once per process; a name with
// no installed face of its family falls back to the default family, with one warning.
class FontLibrary
{
public:
    static constexpr const char* DefaultFamily = "DejaVu Sans";

    FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;
    ~FontLibrary();

    // Makes `name` stand for a fontconfig pattern from now on (a name resolved before keeps its file).
    static void SetAlias(std::string name, std::string pattern);
    // The font file behind a name, or empty when not even the default family is installed.
    static std::string ResolveFile(std::string_view name);
    // How many different names have been resolved in this process so far.
    static std::size_t NamesResolved();

    // The open font of a file at a pixel size (an em of `pixelSize` pixels), or null when the file
    // cannot be opened. A font the cache evicts stays open while a caller still holds it.
    std::shared_ptr<TTF_Font> Font(const std::string& file, int pixelSize);

    // Width of a UTF-8 text in pixels, with kerning.
    static int Measure(TTF_Font* font, std::string_view text);

    std::size_t OpenFonts() const { return m_Fonts.Size(); }

private:
    bool m_TtfReady = false;
    // Failed opens are cached as null, so a missing file is not retried every frame.
    LruCache<std::shared_ptr<TTF_Font>> m_Fonts{48};
};

} // namespace engine
