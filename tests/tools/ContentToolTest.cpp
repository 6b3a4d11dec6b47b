// Runs dualmind-content in-process on fixtures and on the shipped content, and reads its report
// as a content writer would: every problem on its own line, naming the file, the place and the key.
#include "tools/content/ContentTool.h"
#include "BuildSettings.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using content::ContentTool;
using testing_support::TempFolder;

// Runs the content tool through its command-line entry point and keeps what it returned and
// printed, so the tests can assert on exit status and report lines. RunTool() fills a ToolRun from
// two string streams; Fixture() and ShippedTables() build the paths that go into the arguments and
// the expected lines. The broken-content tests look for the start of each expected line and then
// compare the number of problems, which catches missing and surplus reports alike. Across the
// tests, status 0 stands for a passing check or the help, 1 for content with errors and 2 for a
// bad command line.
struct ToolRun
{
    // Starts at a value none of the tests expect, so a run that was never made cannot pass for a
    // success.
    int status = -1;
    // Standard output only, split at line feeds; HasLineStartingWith() and Problems() see nothing
    // of the error stream.
    std::vector<std::string> lines;
    // Standard output followed by the error stream, so the order in which the two were written to
    // is lost.
    std::string output;

    // Matching only the start lets an expectation stop before the rest of a long message. The
    // path, place and severity at the front must still agree to the letter.
    bool HasLineStartingWith(const std::string& prefix) const
    {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.starts_with(prefix); });
    }
    // Counts lines, not markers, so a line holding both would count once. The colons around the
    // word keep the closing "0 errors, 0 warnings" out of the count.
    size_t Problems() const
    {
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find(": error: ") != std::string::npos || l.find(": warning: ") != std::string::npos;
        }));
    }
};

// Works in-process with fresh streams, so successive runs do not mix their output. An exit status
// is returned as a plain value and does not end the test program.
ToolRun RunTool(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    ToolRun run;
    run.status = ContentTool::Run(args, out, err);
    run.output = out.str() + err.str();
    std::istringstream lines(out.str());
    // getline() yields no extra empty line for a final line feed.
    for (std::string line; std::getline(lines, line);)
        run.lines.push_back(line);
    return run;
}

// Joins the text as it is, without normalizing it. Expected lines are built from the same string
// that is passed to the tool, so they match only while the tool prints such paths in the same
// form.
std::string Fixture(const std::string& name)
{
    return std::string(DUALMIND_TEST_DATA) + "/content/" + name;
}

fs::path ShippedTables()
{
    // The pointer is tested before it is read, and a variable set to an empty string counts as
    // unset.
    const char* env = std::getenv("DUALMIND_ASSETS");
    return fs::path(env && *env ? env : BuildSettings::AssetsDir) / "Resources" / "Localization";
}

} // namespace

// The fixture mixes faults of the key list, the translations and the answer lengths. Messages
// belong to keys by index: with keys 0 to 10, a Russian message at index 11 is extra, and an
// English list that ends before index 10 lacks Welcome.Exit.
TEST(ContentTool, ReportsEveryBrokenTableEntryWithItsFileAndKey)
{
    std::string tables = Fixture("tables-broken/Resources/Localization");
    std::string library = tables + "/LanguageLibrary.json: ";
    std::string english = tables + "/Translations/English.json: ";
    std::string russian = tables + "/Translations/Russian.json: ";
    std::string pack = Fixture("tables-broken/packs") + "/long.json: ";
    // No entry is the beginning of another, so each needs a report line of its own. One message
    // can cause several: the English Messages[0] uses an unknown placeholder and leaves out two
    // supplied ones, which makes three lines. The last three entries show the length limits: 71
    // and 90 characters give a warning, 91 an error. The order of the entries does not matter to
    // the checks below.
    const std::vector<std::string> expected = {
        library + "Keys[9]: error: duplicate key 'Welcome.Play', already at Keys[8]",
        library + "Keys: error: the key 'Preview.Buy.Dialogue' is missing",
        library + "Keys: error: the key 'Preview.Details.New' is missing",
        library + "Keys: error: the key 'Preview.Details.Progress' is missing",
        library + "Keys: error: the key 'Preview.Details.Complete' is missing",
        library + "Keys: error: the key 'Gameplay.Results.CollectAmount' is missing",
        library + "Keys: error: the key 'Gameplay.Results.CollectAdsAmount' is missing",
        library + "Keys: error: the key 'Settings.Percent' is missing",
        library + "Keys: error: the key 'Share.Split' is missing",
        library + "Keys: error: the key 'Share.Saved' is missing",
        library + "Keys: error: the key 'Share.Failed' is missing",
        library + "Keys: error: the key 'Party.PackLine' is missing",
        library + "Keys: error: the key 'Party.DefaultName' is missing",
        library + "Keys: error: the key 'Party.PassTo' is missing",
        library + "Keys: error: the key 'Party.HandOverHint' is missing",
        library + "Keys: error: the key 'Party.Round' is missing",
        library + "Keys: error: the key 'Party.Turn' is missing",
        library + "Keys: error: the key 'Party.Share' is missing",
        library + "Keys: error: the key 'Party.GroupSplit' is missing",
        library + "Keys: error: the key 'Party.Summary.Pair' is missing",
        library + "Keys: error: the key 'Party.Summary.PairNames' is missing",
        library + "Keys: error: the key 'Party.Summary.Contrarian' is missing",
        library + "Keys: error: the key 'Party.Summary.Group' is missing",
        library + "Keys: error: the key 'Party.Summary.Player' is missing",
        library + "Keys: error: the key 'Party.Summary.PairLine' is missing",
        library + "Keys: error: the key 'Profile.Summary' is missing",
        library + "Keys: error: the key 'Profile.Contrarian.Note' is missing",
        library + "Keys: error: the key 'Profile.Pack' is missing",
        english + "Messages: error: no message for the key 'Welcome.Exit' (Keys[10])",
        russian + "Messages[11]: error: extra message 'Лишнее' with no key",
        english + "Messages[0] (Gameplay.Stats.Left): error: uses {3}, but the code supplies only {0}",
        english + "Messages[0] (Gameplay.Stats.Left): error: does not use {1} (the votes for B)",
        english + "Messages[0] (Gameplay.Stats.Left): error: does not use {2} (the noun for that many votes",
        english + "Messages[1] (Gameplay.Stats.Right): error: does not use {2}",
        english + "Messages[6] (Selection.Description): error: uses {2}, but the code supplies only {0}",
        english + "Messages[6] (Selection.Description): error: does not use {1} (the noun for that number",
        russian + "Messages[6] (Selection.Description): error: does not use {1}",
        russian + "Messages[0] (Gameplay.Stats.Left): error: does not use {2} (the noun for that many votes: "
                  "голос, голоса or голосов)",
        russian + "Messages[1] (Gameplay.Stats.Right): error: does not use {0}",
        russian + "Messages[1] (Gameplay.Stats.Right): error: does not use {2}",
        english +
            "Messages[5] (Gameplay.Results.Against): error: '{' at character 1 opens a placeholder that is "
            "never closed",
        russian + "Messages[7] (Preview.Ads.Cancelled): error: the text is shown as written",
        english + "Messages[7] (Preview.Ads.Cancelled): error: the message is empty",
        english + "Messages[3] (Gameplay.Preview.Complete): error: the message has white space",
        russian + "Messages[10] (Welcome.Exit): error: the message has white space or a line break",
        pack + "rounds[1].answers.en[0]: error: the answer is 91 characters long",
        pack + "rounds[1].answers.ru[1]: warning: the answer is 90 characters long",
        pack + "rounds[0].answers.ru[1]: warning: the answer is 71 characters long",
    };
    // The tables are found next to the packs folder.
    ToolRun run = RunTool({"check", Fixture("tables-broken/packs")});
    EXPECT_EQ(run.status, 1);
    for (const auto& line : expected)
        EXPECT_TRUE(run.HasLineStartingWith(line)) << "missing: " << line << "\nin:\n" << run.output;
    // As the entries match distinct lines, an equal count means there is exactly one line for each
    // and no other problem. A new rule that fires on this fixture therefore needs its line added
    // above.
    EXPECT_EQ(run.Problems(), expected.size()) << "only the broken entries are reported:\n" << run.output;
    EXPECT_FALSE(run.HasLineStartingWith(pack + "rounds[0].answers.en[1]")) << "70 characters are fine";
}

TEST(ContentTool, TheShippedPacksAndTablesPassWithoutAWarning)
{
    // With no folder given, the tool has to find the shipped content by itself.
    ToolRun run = RunTool({"check"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Problems(), 0u) << run.output;
    // The tool prints a normalized folder, so the expected one has its "." and ".." parts folded
    // too. lexically_normal() works on the text alone and does not look at the disk.
    EXPECT_TRUE(run.HasLineStartingWith(ShippedTables().lexically_normal().string() + ": ")) << run.output;
    EXPECT_NE(run.output.find("2 tables (English, Russian)"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("0 errors, 0 warnings"), std::string::npos);
}

TEST(ContentTool, TablesAreOptionalBesideAPacksFolderButNotWhenNamed)
{
    // This folder has no tables near it; the run must succeed but say that they were not checked.
    ToolRun beside = RunTool({"check", Fixture("good")});
    EXPECT_EQ(beside.status, 0) << beside.output;
    EXPECT_NE(beside.output.find("no message tables here; not checked"), std::string::npos) << beside.output;

    TempFolder empty;
    // The same packs now fail, because --tables names a folder that has neither the key library
    // nor the translations. Both gaps are reported in one run.
    ToolRun named = RunTool({"check", "--tables", empty.Path(), Fixture("good")});
    EXPECT_EQ(named.status, 1) << named.output;
    EXPECT_TRUE(named.HasLineStartingWith(empty.Path() + "/LanguageLibrary.json: error: cannot read"));
    EXPECT_TRUE(named.HasLineStartingWith(empty.Path() + "/Translations: error: missing"));
}

TEST(ContentTool, ATableNamedInAnotherCaseIsNeverSelectedAndSoReported)
{
    // The service matches table names exactly, so "russian.json" leaves the game without Russian.
    TempFolder dir;
    // Works on a copy, so the rename below leaves the shipped tables alone. The target folder
    // already exists, so the contents of the source land directly in it.
    fs::copy(ShippedTables(), dir.Path(), fs::copy_options::recursive);
    fs::rename(dir.File("Translations/Russian.json"), dir.File("Translations/russian.json"));
    // Uses the "--tables=" spelling in one argument; the test above passes the folder as a
    // separate one.
    ToolRun run = RunTool({"check", "--tables=" + dir.Path(), Fixture("good")});
    EXPECT_EQ(run.status, 1) << run.output;
    // One wrong name gives two reports: a warning on the file that is there, and below an error on
    // the exact name that is not.
    EXPECT_TRUE(
        run.HasLineStartingWith(dir.File("Translations/russian.json") +
                                ": warning: no language is named 'russian', so the game never selects "
                                "this table (names match exactly: Russian)"))
        << run.output;
    EXPECT_TRUE(run.HasLineStartingWith(dir.File("Translations/Russian.json") +
                                        ": error: missing: the game offers Russian"))
        << run.output;
}

TEST(ContentTool, ABadCommandLineShowsTheUsage)
{
    // In turn: no command, an unknown command, two folders, an option without its value and an
    // unknown option.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"verify"}, {"check", "a", "b"}, {"check", "--tables"}, {"check", "--bogus"}}) {
        ToolRun run = RunTool(args);
        EXPECT_EQ(run.status, 2);
        // Searches the joined output, so it does not matter which stream the usage goes to.
        EXPECT_NE(run.output.find("usage: dualmind-content check"), std::string::npos);
    }
    // Asking for help is no mistake, hence 0 and not 2.
    EXPECT_EQ(RunTool({"--help"}).status, 0);
}

TEST(ContentTool, ReportsPathsDuplicateKeysControlCharactersSeedsRetiredIdsAndRepeats)
{
    const std::string packs = Fixture("flawed/packs");
    const std::string paths = packs + "/paths.json: ";
    const std::string rounds = packs + "/rounds.json: ";
    // The paths fail for different reasons: '../../secret' and 'Pictures/../../../outside' climb
    // out, while 'Sounds/NoSuchBell' is well formed but names no sound. The 80 : 20 seed gives 80
    // / (80 + 20) = 80%, above the 70% limit. The two lighthouse answers share "live",
    // "lighthouse" and "sea", so the added "old" does not make them different enough.
    const std::vector<std::string> expected = {
        paths + "icon: error: the icon path '../../secret' leaves the resource folder",
        paths + "rounds[0].answers.en[1].image: error: the picture path '/etc/passwd' is absolute",
        paths + "rounds[1].answers.en[0].sound: error: no sound 'Sounds/NoSuchBell' under " +
            fs::path(Fixture("flawed/Resources")).lexically_normal().string(),
        paths +
            "rounds[1].answers.en[1].image: error: the picture path 'Pictures/../../../outside' leaves the "
            "resource folder",
        rounds + "reward.coins (line 6, column 44): error: the key 'coins' is given twice in this object",
        rounds +
            "aliases[0].description (line 7, column 68): error: the text holds the control character U+0007",
        rounds + "rounds[2].answers.en[1] (line 11, column 63): error: the text holds the control character "
                 "U+202E",
        rounds + "rounds[0].votes: warning: the seeded split 80 : 20 gives one answer 80%; keep seeds within "
                 "70/30",
        rounds + "rounds[2].id: error: 'R-rounds-003' is retired (" + packs + "/retired.json: rounds[1])",
        rounds +
            "rounds[1].answers.en: warning: the answer 'Live in an old lighthouse by the sea' shares most of "
            "its content words with 'Live in a lighthouse by the sea' (R-rounds-001, rounds[0])",
    };
    ToolRun run = RunTool({"check", packs});
    EXPECT_EQ(run.status, 1);
    for (const auto& line : expected)
        EXPECT_TRUE(run.HasLineStartingWith(line)) << "missing: " << line << "\nin:\n" << run.output;
    // Seeds and repeats are only warnings, but they count here just like the errors.
    EXPECT_EQ(run.Problems(), expected.size()) << "only the flaws are reported:\n" << run.output;
    // The picture that exists is found without its extension, a split of exactly 70/30 is fine,
    // and two rounds that only share their grammar are no repeat.
    EXPECT_FALSE(run.HasLineStartingWith(paths + "rounds[0].answers.en[0]")) << run.output;
    EXPECT_FALSE(run.HasLineStartingWith(rounds + "rounds[1].votes")) << run.output;
    EXPECT_FALSE(run.HasLineStartingWith(rounds + "rounds[4]")) << run.output;
}

TEST(ContentTool, AnAssetsFolderIsCheckedLikeItsPacksFolder)
{
    ToolRun packs = RunTool({"check", Fixture("flawed/packs")});
    ToolRun assets = RunTool({"check", Fixture("flawed")});
    EXPECT_EQ(assets.status, packs.status);
    // Compares the whole text, so the paths in the report must also come out as if the packs
    // folder itself had been named.
    EXPECT_EQ(assets.output, packs.output);

    // Going up twice from Resources/Localization gives the assets folder.
    ToolRun shipped = RunTool({"check", ShippedTables().parent_path().parent_path().string()});
    EXPECT_EQ(shipped.status, 0) << shipped.output;
    EXPECT_EQ(shipped.Problems(), 0u) << shipped.output;
    EXPECT_NE(shipped.output.find("2 tables (English, Russian)"), std::string::npos) << shipped.output;
}
