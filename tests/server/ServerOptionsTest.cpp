/*
 * Checks how the listen address is parsed and where the database goes by default. The address
 * cases are read and then formatted back to the same text. The database cases depend on HOME and
 * XDG_DATA_HOME, so a scoped helper sets these for the process and restores them.
 */
#include "server/ServerOptions.h"
#include "tests/server/support/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace stats {
namespace {

TEST(ServerOptions, ListenTakesAddressAndPortWithBracketsForIpv6)
{
    struct Case
    {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    // Port 0 and 65535 are the accepted ends of the range. An IPv6 address needs brackets, since
    // in "::1:9000" the port could not be told from the address.
    const Case cases[] = {
        {"127.0.0.1:8787", true, "127.0.0.1", 8787},
        {"0.0.0.0:0", true, "0.0.0.0", 0},
        {"localhost:65535", true, "localhost", 65535},
        {"[::1]:9000", true, "::1", 9000},
        {"::1:9000", false, "", 0},
        {"8787", false, "", 0},
        {":8787", false, "", 0},
        {"127.0.0.1:", false, "", 0},
        {"127.0.0.1:65536", false, "", 0},
        {"127.0.0.1:-1", false, "", 0},
        {"127.0.0.1:80x", false, "", 0},
        {"[]:80", false, "", 0},
    };
    for (const Case& c : cases) {
        // Both start with values that no row expects, so a success that fails to set one is
        // noticed, and a refusal must leave the host alone.
        std::string host = "unchanged";
        int port = -7;
        EXPECT_EQ(ServerOptions::ParseListen(c.text, host, port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
            EXPECT_EQ(ServerOptions::FormatAddress(host, port), c.text) << "written back as given";
        } else {
            EXPECT_EQ(host, "unchanged") << c.text;
        }
    }
}

// Sets an environment variable for the life of the object and puts the old value back.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : m_Name(name)
    {
        // The old text is copied, because a later setenv may change what getenv pointed to. An
        // unset variable leaves m_Old empty and is unset again at the end, unlike one set to "".
        if (const char* old = std::getenv(name))
            m_Old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_Old)
            ::setenv(m_Name, m_Old->c_str(), 1);
        else
            ::unsetenv(m_Name);
    }

private:
    // Just the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* m_Name;
    std::optional<std::string> m_Old;
};

TEST(ServerOptions, TheDefaultDatabaseLivesInTheDataFolderLikeTheGameSave)
{
    test::TempFolder folder;
    std::string home = folder.File("home");
    std::string xdg = folder.File("xdg");
    struct Case
    {
        const char* xdg;
        std::string expected;
    };
    // A relative XDG_DATA_HOME counts as not set, just like an empty one, and the path under HOME
    // is used.
    const Case cases[] = {
        {xdg.c_str(), xdg + "/dualmind/stats.db"},
        {"relative/data", home + "/.local/share/dualmind/stats.db"},
        {"", home + "/.local/share/dualmind/stats.db"},
        {nullptr, home + "/.local/share/dualmind/stats.db"},
    };
    ScopedEnv homeEnv("HOME", home.c_str());
    for (const Case& c : cases) {
        ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdg);
        std::string error;
        EXPECT_EQ(ServerOptions::DefaultDatabase(error), c.expected) << (c.xdg ? c.xdg : "(unset)") << error;
        EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(c.expected).parent_path()));
    }
    // This nests inside homeEnv. Destruction runs in reverse, so the temporary home comes back
    // first and then the value from before the test.
    ScopedEnv noHome("HOME", nullptr);
    ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
    std::string error;
    EXPECT_EQ(ServerOptions::DefaultDatabase(error), "");
    EXPECT_EQ(error, "neither XDG_DATA_HOME nor HOME is set; give the database with --db");
}

} // namespace
} // namespace stats
