#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Where the player's pictures go, the way the desktop's user directories define it: the
// XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (else ~/.config/user-dirs.dirs), else the
// variable of that name in the environment; then ~/Pictures; then the game's data folder. And
// how a picture is written there without ever replacing a file that is already there.
class PicturesFolder
{
public:
    struct Environment
    {
        std::optional<std::string> home;        // $HOME
        std::optional<std::string> configHome;  // $XDG_CONFIG_HOME
        std::optional<std::string> picturesDir; // $XDG_PICTURES_DIR
    };
    static Environment FromProcess();

    // XDG_PICTURES_DIR as a user-dirs.dirs text sets it: "$HOME/..." (with $HOME expanded) or an
    // absolute path, in double quotes, the last setting winning. Nullopt when the text sets none,
    // or sets it to the home folder itself (which the format uses to mean "no such folder").
    static std::optional<std::string> FromUserDirs(std::string_view text, const std::string& home);

    // The folders to try, best first, each once: the user directory (reading the user-dirs file),
    // ~/Pictures, `dataDir`. A folder without an absolute path is left out.
    static std::vector<std::string> Candidates(const Environment& env, const std::string& dataDir);

    // `name` made fit for a file name: letters, digits, '-', '_' and '.' stay, runs of anything
    // else become one '-'; no leading dot or dash; never empty ("picture").
    static std::string SafeName(std::string_view name);

    struct Written
    {
        std::string path;  // the file written, empty on failure
        std::string error; // why not
    };
    // Writes `bytes` to `folder`/`name`.png, or `name`-2.png, -3, ... whichever does not exist yet,
    // creating the folder when missing. The name is claimed by creating the file exclusively, so
    // no file is ever overwritten, even by a writer racing this one. A failed write removes the
    // file it claimed.
    static Written WriteNew(const std::string& folder, const std::string& name, const std::string& bytes);
};

} // namespace engine
