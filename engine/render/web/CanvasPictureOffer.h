#pragma once

#include "engine/render/PictureOffer.h"

namespace engine {

// The page's way of offering a picture: painted by the canvas renderer on a canvas of its own,
// off the page, then handed to the browser's share sheet where it can share files, or else
// downloaded as a PNG file. The outcome is Offered once the browser has the picture; what the
// player then does with the share sheet is the browser's business.
class CanvasPictureOffer final : public PictureOffer
{
private:
    void DoOffer(int width, int height, const Painter& paint, const std::string& name,
                 const Done& done) override;
};

} // namespace engine
