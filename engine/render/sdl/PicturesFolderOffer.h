#pragma once

#include "engine/render/PictureOffer.h"
#include "engine/save/PicturesFolder.h"

#include <string>

namespace engine {

// The desktop's (and headless runs') way of offering a picture: painted offscreen by the SDL
// renderer and saved as a PNG in the first of the pictures folders that takes it (the user
// directory, ~/Pictures, the data folder), under a name no file there has yet.
class PicturesFolderOffer final : public PictureOffer
{
public:
    PicturesFolderOffer(PicturesFolder::Environment environment, std::string dataDir)
        : m_Environment(std::move(environment)), m_DataDir(std::move(dataDir))
    {
    }

private:
    void DoOffer(int width, int height, const Painter& paint, const std::string& name,
                 const Done& done) override;

    PicturesFolder::Environment m_Environment;
    std::string m_DataDir;
};

} // namespace engine
