/*
 * Paints a picture offscreen, encodes it once as a PNG and tries the candidate folders in order
 * until one takes it. A single Outcome is filled on the way, and each exit goes through `finish`,
 * which logs the result and hands it to the callback if there is one.
 */
#include "engine/render/sdl/PicturesFolderOffer.h"

#include "engine/core/Log.h"
#include "engine/render/sdl/SdlRenderer.h"

namespace engine {

void PicturesFolderOffer::DoOffer(int width, int height, const Painter& paint, const std::string& name,
                                  const Done& done)
{
    Outcome outcome;
    auto finish = [&] {
        if (outcome.kind == Outcome::Kind::Failed)
            Log::Warning("Picture not saved: " + outcome.error);
        else
            Log::Info("Picture saved: " + outcome.where);
        if (done)
            done(outcome);
    };
    std::unique_ptr<SdlRenderer> renderer = SdlRenderer::CreateOffscreen(width, height);
    if (!renderer) {
        outcome.error = "the picture cannot be drawn";
        finish();
        return;
    }
    renderer->SetReferenceSize(static_cast<float>(width), static_cast<float>(height));
    if (paint)
        paint(*renderer);
    std::string png;
    if (!renderer->EncodeFrame(png)) {
        outcome.error = "the picture cannot be encoded";
        finish();
        return;
    }
    const std::vector<std::string> folders = PicturesFolder::Candidates(m_Environment, m_DataDir);
    // With no candidates the loop below does not run, so this text is what gets reported.
    if (folders.empty())
        outcome.error = "no folder to save pictures in";
    // The first folder that takes the file; the reason the last one gave when none does.
    for (const std::string& folder : folders) {
        PicturesFolder::Written written = PicturesFolder::WriteNew(folder, name, png);
        if (!written.path.empty()) {
            outcome.kind = Outcome::Kind::Saved;
            outcome.where = written.path;
            // An earlier folder may have left its reason here, and a saved picture should not
            // carry it.
            outcome.error.clear();
            break;
        }
        outcome.error = written.error;
    }
    finish();
}

} // namespace engine
