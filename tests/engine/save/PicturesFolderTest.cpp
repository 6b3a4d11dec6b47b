/*
 * Checks where pictures are saved and under what name, from the text of a user-dirs file to the
 * bytes on disk. The first tests feed in text and environment values and compare the resulting
 * folders, in the order they would be tried. The later ones clean file names, then write into
 * temporary folders to show that an existing file is kept and that a failure comes back as an
 * empty path with an error text.
 */
#include "engine/save/PicturesFolder.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

using engine::PicturesFolder;
using testing_support::TempFolder;

namespace {

// Makes the missing parent folders first, because an ofstream creates only the file. The stream is
// a temporary, so it is closed and the text is in the file by the time this returns.
void Write(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Binary mode gives the bytes back unchanged, and a file that cannot be opened reads as an empty
// string.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(PicturesFolder, TheUserDirsFileIsReadTheWayItsFormatDefines)
{
    struct Case
    {
        const char* text;
        std::optional<std::string> expected;
    };
    // An accepted value is quoted and begins with $HOME or a slash. With /home/ann as home,
    // "$HOME/Bilder" becomes /home/ann/Bilder. Leading blanks and a trailing slash are dropped, a
    // backslash escapes a quote, and the last of two assignments wins.
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/ann/Pictures"},
        {"# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "/home/ann/Bilder"},
        {"XDG_PICTURES_DIR=\"/srv/photos/\"", "/srv/photos"},
        {"  XDG_PICTURES_DIR=\"$HOME/My \\\"Shots\\\"\"\n", "/home/ann/My \"Shots\""},
        {"XDG_PICTURES_DIR=\"$HOME/Old\"\nXDG_PICTURES_DIR=\"$HOME/New\"\n", "/home/ann/New"},
        // The home folder itself means the player has no pictures folder.
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", std::nullopt},
        // Forms the format does not allow, and lines that only look alike.
        {"XDG_PICTURES_DIR=\"Pictures\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=$HOME/Pictures\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\n", std::nullopt},
        {"#XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", std::nullopt},
        {"XDG_PICTURES_DIRS=\"$HOME/Pictures\"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PicturesFolder::FromUserDirs(c.text, "/home/ann"), c.expected) << c.text;
}

TEST(PicturesFolder, TheFoldersAreTriedUserDirectoryThenPicturesThenTheDataFolder)
{
    TempFolder temp;
    const std::string home = temp.File("home");
    const std::string config = temp.File("config");
    std::filesystem::create_directories(home);
    struct Case
    {
        const char* what;
        std::optional<std::string> configFile; // written to the config home named below
        bool ownConfigHome;                    // XDG_CONFIG_HOME set, else ~/.config
        std::optional<std::string> variable;   // $XDG_PICTURES_DIR
        std::vector<std::string> expected;
    };
    // The data folder closes each list. ~/Pictures comes before it and is listed once even when
    // the user directory names the same place, so no folder is tried twice.
    const Case cases[] = {
        {"no user directories", std::nullopt, false, std::nullopt, {home + "/Pictures", "/data"}},
        {"in ~/.config",
         "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n",
         false,
         std::nullopt,
         {home + "/Fotos", home + "/Pictures", "/data"}},
        {"in $XDG_CONFIG_HOME",
         "XDG_PICTURES_DIR=\"/srv/shots\"\n",
         true,
         std::nullopt,
         {"/srv/shots", home + "/Pictures", "/data"}},
        {"the file wins over the variable",
         "XDG_PICTURES_DIR=\"/srv/shots\"\n",
         true,
         "/elsewhere",
         {"/srv/shots", home + "/Pictures", "/data"}},
        {"the variable where the file says nothing",
         "XDG_MUSIC_DIR=\"$HOME/Music\"\n",
         true,
         "/elsewhere",
         {"/elsewhere", home + "/Pictures", "/data"}},
        {"a relative variable is ignored", std::nullopt, false, "shots", {home + "/Pictures", "/data"}},
        {"the user directory is ~/Pictures itself",
         "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n",
         false,
         std::nullopt,
         {home + "/Pictures", "/data"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both config places are emptied for each case. Otherwise the ~/.config file of the second
        // case would still be there for the relative variable's case, and /Fotos would turn up in
        // its list.
        std::filesystem::remove_all(config);
        std::filesystem::remove_all(home + "/.config");
        const std::string folder = c.ownConfigHome ? config : home + "/.config";
        if (c.configFile)
            Write(folder + "/user-dirs.dirs", *c.configFile);
        // The environment is handed over as a value, so these cases need not change the process's
        // own variables and have nothing to restore.
        PicturesFolder::Environment env;
        env.home = home;
        if (c.ownConfigHome)
            env.configHome = config;
        env.picturesDir = c.variable;
        EXPECT_EQ(PicturesFolder::Candidates(env, "/data"), c.expected);
    }
    // Without a home there is no ~/Pictures to offer, and an empty data folder is left out too, so
    // callers can be given an empty list.
    PicturesFolder::Environment homeless;
    EXPECT_EQ(PicturesFolder::Candidates(homeless, "/data"), std::vector<std::string>{"/data"});
    EXPECT_TRUE(PicturesFolder::Candidates(homeless, "").empty());
}

TEST(PicturesFolder, NamesKeepOnlyWhatAFileNameMayHold)
{
    // Characters that are not kept become dashes between kept ones and vanish at the start, so
    // "../../etc/passwd" gives "etc-passwd" and cannot climb out of its folder. A name with
    // nothing left becomes "picture".
    const std::pair<const char*, const char*> cases[] = {
        {"dualmind-R-everyday-001", "dualmind-R-everyday-001"},
        {"../../etc/passwd", "etc-passwd"},
        {"a/b\\c d", "a-b-c-d"},
        {".hidden", "hidden"},
        {"", "picture"},
        {"///", "picture"},
        {"день-1", "1"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(PicturesFolder::SafeName(name), expected) << name;
}

TEST(PicturesFolder, APictureNeverReplacesAFileThatIsThere)
{
    TempFolder temp;
    const std::string folder = temp.File("Pictures/new");
    // This also creates the folder. The first write then finds card.png free, the second finds
    // both card.png and card-2.png taken and moves on to card-3.png, and the third gets
    // card-4.png.
    Write(folder + "/card-2.png", "someone else's");
    auto first = PicturesFolder::WriteNew(folder, "card", "one");
    auto second = PicturesFolder::WriteNew(folder, "card", "two");
    auto third = PicturesFolder::WriteNew(folder, "card", "three");
    EXPECT_EQ(first.path, folder + "/card.png") << first.error;
    EXPECT_EQ(second.path, folder + "/card-3.png") << "card-2.png was taken";
    EXPECT_EQ(third.path, folder + "/card-4.png");
    EXPECT_EQ(Read(folder + "/card.png"), "one");
    EXPECT_EQ(Read(folder + "/card-2.png"), "someone else's");
    EXPECT_EQ(Read(folder + "/card-3.png"), "two");
}

TEST(PicturesFolder, AFolderThatCannotBeMadeOrWrittenSaysWhy)
{
    TempFolder temp;
    // A regular file in the place of a parent folder makes creation fail for root as well, so this
    // half runs for each user.
    Write(temp.File("file"), "x");
    auto underAFile = PicturesFolder::WriteNew(temp.File("file/Pictures"), "card", "png");
    EXPECT_TRUE(underAFile.path.empty());
    EXPECT_NE(underAFile.error.find(temp.File("file/Pictures")), std::string::npos) << underAFile.error;

    // The skip leaves the test at once, which is why the part that depends on permissions comes
    // last.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only folders";
    const std::string locked = temp.File("locked");
    std::filesystem::create_directories(locked);
    std::filesystem::permissions(locked,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    auto denied = PicturesFolder::WriteNew(locked, "card", "png");
    EXPECT_TRUE(denied.path.empty());
    // Here the folder exists and only the file cannot be made, so the error has to name the file,
    // not just the folder.
    EXPECT_NE(denied.error.find("card.png"), std::string::npos) << denied.error;
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}
