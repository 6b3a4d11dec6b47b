/*
 * One test walks the order in which the data folder is chosen: the override, then an absolute
 * XDG_DATA_HOME, then .local/share under HOME.
 */
#include "engine/save/DataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

TEST(DataFolder, OverrideThenXdgThenHome)
{
    // The variables belong to the whole process, so their values are copied before setenv can
    // invalidate getenv's pointers; an empty optional means unset again at the end.
    std::optional<std::string> xdg, home;
    if (const char* v = std::getenv("XDG_DATA_HOME"))
        xdg = v;
    if (const char* v = std::getenv("HOME"))
        home = v;
    ::setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    ::setenv("HOME", "/home/player", 1);
    EXPECT_EQ(engine::DataFolder::Resolve(std::string("/srv/dm")), "/srv/dm");
    EXPECT_EQ(engine::DataFolder::Resolve(std::nullopt), "/tmp/xdg-test/dualmind");
    ::setenv("XDG_DATA_HOME", "relative/not/allowed", 1);
    EXPECT_EQ(engine::DataFolder::Resolve(std::nullopt), "/home/player/.local/share/dualmind");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(engine::DataFolder::Resolve(std::nullopt), "/home/player/.local/share/dualmind");
    xdg ? (void)::setenv("XDG_DATA_HOME", xdg->c_str(), 1) : (void)::unsetenv("XDG_DATA_HOME");
    home ? (void)::setenv("HOME", home->c_str(), 1) : (void)::unsetenv("HOME");
}
