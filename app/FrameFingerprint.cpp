/*
 * Folds what a frame shows into one 64-bit number, field by field in a fixed order. Of starts with
 * the output size and the camera's background, then lays out and walks each canvas, and ends with
 * the advertisement overlay, while Digest cuts every field into 8-byte words.
 * GameSession::DrawIfChanged skips drawing on an equal number, so a new property that alters the
 * picture has to be added here or its change stays unseen.
 */
#include "app/FrameFingerprint.h"

#include "engine/ads/TestAdsNetwork.h"
#include "engine/core/Scene.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiTree.h"

#include <cstring>
#include <string_view>

namespace app {

namespace {

// The values in the order the frame is drawn, mixed in a word at a time (byte by byte it cost a
// tenth of the digest's walk): for a given state, distinct words give distinct states.
class Digest
{
public:
    // Multiplying by an odd constant modulo 2^64 and folding the high half into the low half can
    // both be undone, so neither step merges two states.
    void Word(uint64_t word)
    {
        m_Value = (m_Value ^ word) * 0xff51afd7ed558ccdull;
        m_Value ^= m_Value >> 32;
    }
    void Bytes(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            uint64_t word = 0;
            std::memcpy(&word, bytes + i, 8);
            Word(word);
        }
        // The last 1 to 7 bytes are padded with zeros: 12 bytes make one full word and one holding
        // 4 bytes and 4 zeros.
        if (i < size) {
            uint64_t word = 0;
            std::memcpy(&word, bytes + i, size - i);
            Word(word);
        }
    }
    // Hashes the raw bytes of the value. A std::string passed as it is would pick this template
    // and hash the string object instead of its text, hence the explicit string_view at the calls.
    template <class T> void Add(const T& value) { Bytes(&value, sizeof value); }
    void Add(std::string_view text)
    {
        // The length goes first because padding hides trailing zero bytes, and so that an empty
        // text still adds a word.
        Add(text.size());
        Bytes(text.data(), text.size());
    }
    void Add(const engine::Rect& r) { Add(r.x), Add(r.y), Add(r.width), Add(r.height); }
    void Add(const engine::Color& c) { Add(c.r), Add(c.g), Add(c.b), Add(c.a); }
    uint64_t Value() const { return m_Value; }

private:
    uint64_t m_Value = 14695981039346656037ull;
};

} // namespace

uint64_t FrameFingerprint::Of(engine::Scene& scene, const engine::TestAdsNetwork* ads, int width, int height)
{
    Digest digest;
    digest.Add(width), digest.Add(height);
    if (engine::Camera* camera = engine::Camera::Main(scene))
        digest.Add(camera->BackgroundColor());
    for (engine::Canvas* canvas : engine::UiTree::Canvases(scene)) {
        // Layout comes before the walk, which reads the placed rectangles; DrawIfChanged counts on
        // it when it draws without a new layout.
        engine::UiTree::Layout(*canvas);
        digest.Add(canvas->TextScale());
        engine::UiTree::Walk(*canvas, [&](const engine::UiTree::Node& node) {
            const engine::UiParts& parts = node.parts;
            // Nodes that are practically transparent or have neither image nor label are left out,
            // so their changes cause no redraw.
            if (node.alpha <= 0.001f || (!parts.image && !parts.label))
                return;
            digest.Add(node.object);
            digest.Add(node.canvasRect);
            digest.Add(node.alpha);
            digest.Add(node.clipped);
            if (node.clipped)
                digest.Add(node.clipRect);
            if (parts.image && parts.image->Enabled()) {
                digest.Add(std::string_view(parts.image->Picture()));
                digest.Add(parts.image->Tint());
            }
            if (parts.label && parts.label->Enabled()) {
                const engine::Label& label = *parts.label;
                digest.Add(std::string_view(label.Text()));
                digest.Add(label.TextColor());
                digest.Add(label.FontSize());
                digest.Add(std::string_view(label.FontName()));
                digest.Add(label.Alignment());
                digest.Add(label.Wrapping());
                digest.Add(label.ShrinkToFit());
            }
        });
    }
    if (ads) {
        engine::AdOverlay overlay = ads->Overlay();
        for (const auto& banner : overlay.Banners) {
            digest.Add(banner.Rect);
            digest.Add(std::string_view(banner.Label));
        }
        // The countdown text is part of the digest, so each change of it draws a new frame.
        if (overlay.FullScreen) {
            const auto& ad = *overlay.FullScreen;
            digest.Add(ad.Rect);
            digest.Add(std::string_view(ad.Title));
            digest.Add(std::string_view(ad.CountdownText));
            digest.Add(ad.CloseVisible);
            digest.Add(ad.CloseRect);
        }
    }
    return digest.Value();
}

} // namespace app
