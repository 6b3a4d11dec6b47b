#pragma once

#include <functional>
#include <string>

namespace engine {

class Renderer;

// Hands a picture the game draws to the player: the desktop saves it in the player's pictures
// folder, a browser offers it to its share sheet or downloads it. The picture is painted through
// the platform's own renderer, so it looks exactly like the game.
class PictureOffer
{
public:
    struct Outcome
    {
        enum class Kind
        {
            Saved,   // written to a file; `where` is its path
            Offered, // handed to the platform (a share sheet, a download)
            Failed,  // nothing was kept; `error` says why
        };
        Kind kind = Kind::Failed;
        std::string where;
        std::string error;
    };
    // Draws one frame of the picture on a renderer of the picture's size (BeginFrame to EndFrame).
    using Painter = std::function<void(Renderer&)>;
    using Done = std::function<void(const Outcome&)>;

    PictureOffer() = default;
    PictureOffer(const PictureOffer&) = delete;
    PictureOffer& operator=(const PictureOffer&) = delete;
    virtual ~PictureOffer() = default;

    // Paints a `width` × `height` picture and offers it under a file name made from `name` (which
    // is cleaned of anything a file name should not hold). `done` runs once, on the main thread,
    // before Offer returns or later.
    void Offer(int width, int height, const Painter& paint, const std::string& name, const Done& done)
    {
        DoOffer(width, height, paint, name, done);
    }

private:
    virtual void DoOffer(int width, int height, const Painter& paint, const std::string& name,
                         const Done& done) = 0;
};

} // namespace engine
