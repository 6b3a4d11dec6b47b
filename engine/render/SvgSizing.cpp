/*
 * Reads the declared size out of an SVG document's text and rewrites it there, without a full XML
 * parser. FindRoot turns the root tag into a list of attributes plus the range of characters it
 * spans, and PixelLength and ViewBoxSize turn single attributes into numbers. NaturalSize combines
 * those numbers, while Resized uses the range to put a rebuilt tag between the unchanged text
 * before and after it. A root tag that cannot be read gives nullopt from both public functions.
 */
#include "engine/render/SvgSizing.h"

#include <cstdlib>
#include <vector>

namespace engine {

namespace {

// The value is kept as written, with entities not decoded. The quote is kept with it because a
// value such as 'a "b"' must go back between single quotes, or it would end early.
struct Attribute
{
    std::string name;
    std::string value;
    char quote = '"';
};

struct RootTag
{
    std::size_t begin = 0; // position of '<'
    std::size_t end = 0;   // position after '>'
    bool selfClosing = false;
    std::vector<Attribute> attributes;
};

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Finds the root <svg> element, stepping over the prolog, comments and doctype.
std::optional<RootTag> FindRoot(std::string_view svg)
{
    std::size_t pos = 0;
    while ((pos = svg.find('<', pos)) != std::string_view::npos) {
        if (svg.compare(pos, 4, "<!--") == 0) {
            std::size_t close = svg.find("-->", pos + 4);
            if (close == std::string_view::npos)
                return std::nullopt;
            pos = close + 3;
            continue;
        }
        if (svg.compare(pos, 2, "<?") == 0 || svg.compare(pos, 2, "<!") == 0) {
            std::size_t close = svg.find('>', pos);
            if (close == std::string_view::npos)
                return std::nullopt;
            pos = close + 1;
            continue;
        }
        // The character after the name must end it, so <svgfoo> is refused, as is a text that
        // stops right after <svg.
        if (svg.compare(pos, 4, "<svg") != 0 || pos + 4 >= svg.size() ||
            !(IsSpace(svg[pos + 4]) || svg[pos + 4] == '>' || svg[pos + 4] == '/'))
            return std::nullopt; // the first element is not an svg element
        RootTag tag;
        tag.begin = pos;
        std::size_t i = pos + 4;
        for (;;) {
            while (i < svg.size() && IsSpace(svg[i]))
                ++i;
            if (i >= svg.size())
                return std::nullopt;
            if (svg[i] == '>') {
                tag.end = i + 1;
                return tag;
            }
            if (svg[i] == '/' && i + 1 < svg.size() && svg[i + 1] == '>') {
                tag.selfClosing = true;
                tag.end = i + 2;
                return tag;
            }
            std::size_t nameStart = i;
            while (i < svg.size() && !IsSpace(svg[i]) && svg[i] != '=' && svg[i] != '>' && svg[i] != '/')
                ++i;
            Attribute attribute;
            attribute.name = std::string(svg.substr(nameStart, i - nameStart));
            while (i < svg.size() && IsSpace(svg[i]))
                ++i;
            if (i < svg.size() && svg[i] == '=') {
                ++i;
                while (i < svg.size() && IsSpace(svg[i]))
                    ++i;
                if (i >= svg.size() || (svg[i] != '"' && svg[i] != '\''))
                    return std::nullopt;
                attribute.quote = svg[i];
                std::size_t close = svg.find(attribute.quote, i + 1);
                if (close == std::string_view::npos)
                    return std::nullopt;
                attribute.value = std::string(svg.substr(i + 1, close - i - 1));
                i = close + 1;
            }
            // A lone '/' or an '=' without a name ends here. Without this return a lone '/' would
            // loop for ever, since nothing above moves past it.
            if (attribute.name.empty())
                return std::nullopt;
            tag.attributes.push_back(std::move(attribute));
        }
    }
    return std::nullopt;
}

const Attribute* FindAttribute(const RootTag& tag, std::string_view name)
{
    for (const auto& a : tag.attributes)
        if (a.name == name)
            return &a;
    return nullptr;
}

// A length in px or without unit; other units (%, em, mm) are not sizes in pixels.
std::optional<float> PixelLength(const Attribute* attribute)
{
    if (!attribute)
        return std::nullopt;
    std::string text = attribute->value;
    while (!text.empty() && IsSpace(text.back()))
        text.pop_back();
    if (text.size() > 2 && text.compare(text.size() - 2, 2, "px") == 0)
        text.resize(text.size() - 2);
    const char* begin = text.c_str();
    while (IsSpace(*begin))
        ++begin;
    char* end = nullptr;
    float value = std::strtof(begin, &end);
    // The number must use up the whole text, so "50%" stops at '%' and is refused. Writing the
    // test as !(value > 0) refuses NaN along with zero and negatives.
    if (end == begin || *end != '\0' || !(value > 0.0f))
        return std::nullopt;
    return value;
}

std::optional<SvgSizing::Size> ViewBoxSize(const Attribute* attribute)
{
    if (!attribute)
        return std::nullopt;
    std::string text = attribute->value;
    // strtof skips leading white space but not commas. After this "0,0,24,12" reads as four
    // numbers and gives 24 by 12; the first two must be present but are not returned.
    for (char& c : text)
        if (c == ',')
            c = ' ';
    float values[4] = {};
    const char* p = text.c_str();
    for (float& v : values) {
        char* end = nullptr;
        v = std::strtof(p, &end);
        if (end == p)
            return std::nullopt;
        p = end;
    }
    if (!(values[2] > 0.0f) || !(values[3] > 0.0f))
        return std::nullopt;
    return SvgSizing::Size{values[2], values[3]};
}

} // namespace

std::optional<SvgSizing::Size> SvgSizing::NaturalSize(std::string_view svg)
{
    auto root = FindRoot(svg);
    if (!root)
        return std::nullopt;
    auto viewBox = ViewBoxSize(FindAttribute(*root, "viewBox"));
    auto width = PixelLength(FindAttribute(*root, "width"));
    auto height = PixelLength(FindAttribute(*root, "height"));
    if (width && height)
        return Size{*width, *height};
    // With a view box of 24 by 12, a width of 48 gives a height of 48 * 12 / 24 = 24. ViewBoxSize
    // has already refused sides that are not positive, so neither division meets a zero.
    if (viewBox) {
        // One declared side with a view box: the other follows the view box's proportions.
        if (width)
            return Size{*width, *width * viewBox->height / viewBox->width};
        if (height)
            return Size{*height * viewBox->width / viewBox->height, *height};
        return viewBox;
    }
    return std::nullopt;
}

std::optional<std::string> SvgSizing::Resized(std::string_view svg, int width, int height)
{
    auto root = FindRoot(svg);
    if (!root || width <= 0 || height <= 0)
        return std::nullopt;
    std::string tag = "<svg";
    bool hasViewBox = ViewBoxSize(FindAttribute(*root, "viewBox")).has_value();
    // Attributes keep their order, except those written anew below: leaving the old ones in would
    // declare them twice, which XML forbids. A view box without usable numbers is dropped for the
    // same reason.
    for (const auto& a : root->attributes) {
        if (a.name == "width" || a.name == "height" || a.name == "preserveAspectRatio")
            continue;
        if (a.name == "viewBox" && !hasViewBox)
            continue;
        tag += ' ' + a.name + '=' + a.quote + a.value + a.quote;
    }
    // NaturalSize can only answer here from both sides: 48 by 24 gives a view box of "0 0
    // 48.000000 24.000000", while a single side adds none.
    if (!hasViewBox) {
        auto natural = NaturalSize(svg);
        if (natural)
            tag += " viewBox=\"0 0 " + std::to_string(natural->width) + ' ' +
                   std::to_string(natural->height) + '"';
    }
    tag += " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" preserveAspectRatio=\"none\"";
    // A self-closing root has no end tag further on, so it must be closed here again.
    tag += root->selfClosing ? "/>" : ">";
    std::string out;
    out.reserve(svg.size() + 64);
    out.append(svg.substr(0, root->begin));
    out += tag;
    out.append(svg.substr(root->end));
    return out;
}

} // namespace engine
