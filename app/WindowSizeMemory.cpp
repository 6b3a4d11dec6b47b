/*
 * Stores the size as a JSON object with two integers. Load checks in stages, from the file's
 * presence to the plausible range, and gives nothing at the first failure. Save applies the same
 * Plausible test, so it never writes a size that Load would refuse for its range.
 */
#include "app/WindowSizeMemory.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace app {

bool WindowSizeMemory::Plausible(Size size)
{
    return size.width >= 180 && size.height >= 320 && size.width <= 8192 && size.height <= 8192;
}

std::optional<WindowSizeMemory::Size> WindowSizeMemory::Load() const
{
    if (m_DataDir.empty())
        return std::nullopt;
    std::ifstream in(Path(), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // With exceptions switched off, text that does not parse, an empty file included, gives a
    // discarded value, which the object test below turns away.
    nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    auto width = json.find("width");
    auto height = json.find("height");
    if (width == json.end() || height == json.end() || !width->is_number_integer() ||
        !height->is_number_integer())
        return std::nullopt;
    const long long w = width->get<long long>(), h = height->get<long long>();
    // Checked while still 64 bits wide: narrowed first, 4294967776 would typically become a
    // believable 480.
    if (w < 0 || h < 0 || w > 100000 || h > 100000)
        return std::nullopt;
    Size size{static_cast<int>(w), static_cast<int>(h)};
    if (!Plausible(size))
        return std::nullopt;
    return size;
}

bool WindowSizeMemory::Save(Size size) const
{
    if (m_DataDir.empty() || !Plausible(size))
        return false;
    // Written beside and renamed over, so a crash never leaves half a file.
    const std::string temporary = Path() + ".tmp";
    {
        // The inner scope closes the stream before the file is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << nlohmann::json{{"width", size.width}, {"height", size.height}}.dump() << "\n";
        if (!out.flush())
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, Path(), ec);
    return !ec;
}

} // namespace app
