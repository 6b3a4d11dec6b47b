#include "engine/render/sdl/FontLibrary.h"

#include "engine/core/Log.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <unordered_map>

namespace engine {

namespace {

struct NameTable
{
    std::mutex mutex;
    // The retro face of the content is GNU Unifont (Debian's fonts-unifont): its glyphs are drawn
    // on the 8×16 grid of a VGA text screen, it covers Cyrillic, and its outlines scale to any size.
    std::map<std::string, std::string, std::less<>> aliases{{"PerfectDOSVGA437", "Unifont"}};
    std::unordered_map<std::string, std::string> files;
};

NameTable& Names()
{
    static NameTable table;
    return table;
}

// The process's fontconfig configuration, loaded on first use and released at exit (the library's
// implicit default configuration would live on past the end of the program).
class FontConfig
{
public:
    static FcConfig* Get()
    {
        static FontConfig instance;
        return instance.m_Config;
    }

private:
    FontConfig() : m_Config(FcInitLoadConfigAndFonts()) {}
    ~FontConfig()
    {
        if (m_Config)
            FcConfigDestroy(m_Config);
    }
    FcConfig* m_Config;
};

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Asks fontconfig for the best face of a pattern. Fontconfig always answers with something; the
// answer only counts when it is of the family that was asked for, or else a misspelt name would
// silently draw in whatever face happens to rank first.
std::string MatchFile(const std::string& pattern)
{
    FcConfig* config = FontConfig::Get();
    if (!config)
        return {};
    FcPattern* request = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!request)
        return {};
    FcChar8* wanted = nullptr;
    std::string wantedFamily;
    if (FcPatternGetString(request, FC_FAMILY, 0, &wanted) == FcResultMatch)
        wantedFamily = Lower(reinterpret_cast<const char*>(wanted));
    FcConfigSubstitute(config, request, FcMatchPattern);
    FcDefaultSubstitute(request);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, request, &result);
    std::string file;
    if (match) {
        bool familyOk = wantedFamily.empty();
        FcChar8* family = nullptr;
        for (int i = 0; !familyOk && FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i)
            familyOk = Lower(reinterpret_cast<const char*>(family)) == wantedFamily;
        FcChar8* path = nullptr;
        if (familyOk && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(request);
    return file;
}

} // namespace

FontLibrary::FontLibrary()
{
    m_TtfReady = TTF_Init() == 0;
    if (!m_TtfReady)
        Log::Error(std::string("Text cannot be drawn: ") + TTF_GetError());
}

FontLibrary::~FontLibrary()
{
    m_Fonts.Clear();
    if (m_TtfReady)
        TTF_Quit();
}

void FontLibrary::SetAlias(std::string name, std::string pattern)
{
    NameTable& names = Names();
    std::lock_guard lock(names.mutex);
    names.aliases[std::move(name)] = std::move(pattern);
}

std::string FontLibrary::ResolveFile(std::string_view name)
{
    NameTable& names = Names();
    std::lock_guard lock(names.mutex);
    std::string key(name);
    if (auto it = names.files.find(key); it != names.files.end())
        return it->second;

    std::string pattern = key.empty() ? std::string(DefaultFamily) : key;
    if (auto alias = names.aliases.find(pattern); alias != names.aliases.end())
        pattern = alias->second;
    std::string file = MatchFile(pattern);
    if (file.empty() && pattern != DefaultFamily) {
        Log::Warning("Font not installed, using " + std::string(DefaultFamily) + ": " + key);
        file = MatchFile(DefaultFamily);
    }
    if (file.empty())
        Log::Error("No font of the family " + std::string(DefaultFamily) + " is installed");
    names.files.emplace(key, file);
    return file;
}

std::size_t FontLibrary::NamesResolved()
{
    NameTable& names = Names();
    std::lock_guard lock(names.mutex);
    return names.files.size();
}

std::shared_ptr<TTF_Font> FontLibrary::Font(const std::string& file, int pixelSize)
{
    if (!m_TtfReady || file.empty())
        return nullptr;
    pixelSize = std::clamp(pixelSize, 1, 2048);
    std::string key = file + '\x1f' + std::to_string(pixelSize);
    if (auto* found = m_Fonts.Find(key))
        return *found;
    std::shared_ptr<TTF_Font> font(TTF_OpenFont(file.c_str(), pixelSize), [](TTF_Font* f) {
        if (f)
            TTF_CloseFont(f);
    });
    if (!font)
        Log::Warning("Font cannot be opened: " + file + ": " + TTF_GetError());
    m_Fonts.Insert(key, font, 1);
    return font;
}

int FontLibrary::Measure(TTF_Font* font, std::string_view text)
{
    if (!font || text.empty())
        return 0;
    std::string copy(text);
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(font, copy.c_str(), &w, &h) != 0)
        return 0;
    return w;
}

} // namespace engine
