/*
 * Follows packs from their JSON content through ContentLoader into a Database, and their progress
 * through the save store and back. The storage tests load a catalogue, let Database::Load merge
 * the saved "Library_<pack ID>" records into the packs, and then look at the rounds or at the
 * stored record. A saved record must be in the store before Load runs, and content must be on disk
 * before LoadCatalogue. The loader tests check which packs are accepted and that each rejected one
 * is reported with its file and field. Most tests work in their own temporary folders, so they
 * share no saved state.
 */
#include "engine/save/SaveStore.h"
#include "game/Library/ContentLoader.h"
#include "game/Library/Database.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <fstream>

using engine::LanguageId;
using engine::LogLevel;
using Quillmere::Library::ContentLoader;
using Quillmere::Library::Database;
using Quillmere::Library::Library;
using testing_support::HeadlessRun;
using testing_support::TempFolder;

namespace {

const std::string kFixture = std::string(DUALMIND_TEST_DATA) + "/content/good/catalogue.json";

// The database is moved out of the result, so the caller becomes its owner. The check is an EXPECT
// because gtest's ASSERT macros return without a value and can't be used in a function that
// returns one.
std::unique_ptr<Database> LoadFixture()
{
    auto result = ContentLoader::LoadCatalogue(kFixture);
    EXPECT_FALSE(result.HasErrors());
    return std::move(result.database);
}

// The reference points into the database and is valid only as long as db keeps the pack. An
// unknown ID throws, which ends the test with a message instead of giving the caller a null to
// dereference.
Library& Pack(Database& db, const std::string& id)
{
    for (const auto& p : db.Libraries())
        if (p->ID() == id)
            return *p;
    throw std::runtime_error("no pack " + id);
}

// Writes one pack file with the given round IDs and default lock state into a folder catalogue.
std::string WritePack(const TempFolder& dir, const std::vector<std::string>& roundIds, bool unlockedByDefault)
{
    std::string rounds;
    for (const auto& id : roundIds) {
        if (!rounds.empty())
            rounds += ",";
        // Every round starts with 1:1 votes. Tests that restore a record use other numbers, so a
        // count of 1 shows that the content's value was kept.
        rounds += R"({"id":")" + id + R"(","answers":{"en":["a","b"]},"votes":{"A":1,"B":1}})";
    }
    // The stream is a temporary that is closed at the end of the statement, so the file is
    // complete before anything reads it. Opening it also truncates, so a second call on the same
    // folder replaces the pack.
    std::ofstream(dir.File("p.json"))
        << R"({"id":"L-p","icon":"Icons/p","unlockedByDefault":)" << (unlockedByDefault ? "true" : "false")
        << R"(,"requirements":{},"reward":{},"aliases":[{"language":"en","name":"P"}],"rounds":[)" << rounds
        << "]}";
    std::ofstream(dir.File("catalogue.json")) << R"({"packs":["p.json"]})";
    return dir.File("catalogue.json");
}

} // namespace

TEST(PackStorage, FirstStartWritesARecordForEveryPackWithItsDefaultLockState)
{
    TempFolder data;
    HeadlessRun run(LanguageId::English, data.File("save.db"));
    auto db = LoadFixture();
    db->Load();
    for (const char* id : {"L-first", "L-second", "L-third"}) {
        Quillmere::Library::LibrarySavedInformation saved;
        // Load reports whether a record was found and readable. It is an ASSERT because the checks
        // below use what it filled in.
        ASSERT_TRUE(run.Store().Load(std::string("Library_") + id, saved)) << id;
        // Of the three fixture packs only L-first is unlocked by default, so the other two must be
        // stored as locked.
        EXPECT_EQ(saved.Unlocked, std::string(id) == "L-first") << id;
        ASSERT_TRUE(saved.RoundStatistics.has_value());
        EXPECT_EQ(saved.RoundStatistics->size(), Pack(*db, id).Rounds().size());
        for (const auto& r : *saved.RoundStatistics)
            EXPECT_FALSE(r->IsAnswered());
    }
    EXPECT_EQ(Pack(*db, "L-first").Rounds()[0]->Votes_A(), 10)
        << "the content's counts until the service answers";
}

TEST(PackStorage, ProgressSurvivesARestartAndNewContentRoundsKeepTheirRecords)
{
    TempFolder data, content;
    // The first version of the content has three rounds; the second, written further down, adds
    // R-4 to the same pack ID.
    std::string catalogue = WritePack(content, {"R-1", "R-2", "R-3"}, true);
    {
        // The inner scope ends the first run, with its database, before the second run opens the
        // same save.db. That is the restart this test is about.
        HeadlessRun run(LanguageId::English, data.File("save.db"));
        auto db = ContentLoader::LoadCatalogue(catalogue).database;
        db->Load();
        for (const auto& r : db->Libraries()[0]->Rounds()) {
            r->SetIsAnswered(true);
            r->SetWasAnsweredA(true);
            // 40 differs from the content's 1, so after the restart it can only have come from the
            // saved record.
            r->SetVotes_A(40);
        }
        db->Libraries()[0]->Save();
    }
    catalogue = WritePack(content, {"R-1", "R-2", "R-3", "R-4"}, true);
    HeadlessRun run(LanguageId::English, data.File("save.db"));
    auto db = ContentLoader::LoadCatalogue(catalogue).database;
    db->Load();
    Library& pack = *db->Libraries()[0];
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(pack.Rounds()[static_cast<size_t>(i)]->IsAnswered());
        EXPECT_EQ(pack.Rounds()[static_cast<size_t>(i)]->Votes_A(), 40);
    }
    EXPECT_FALSE(pack.Rounds()[3]->IsAnswered());
    EXPECT_EQ(pack.Rounds()[3]->Votes_A(), 1) << "the fourth keeps the content's record";
    // The save after the restore writes the rounds the pack has now, so the record grows from
    // three entries to four.
    pack.Save();
    Quillmere::Library::LibrarySavedInformation saved;
    ASSERT_TRUE(run.Store().Load("Library_L-p", saved));
    EXPECT_EQ(saved.RoundStatistics->size(), 4u);
}

TEST(PackStorage, RecordsOfVanishedRoundsAreIgnoredAndDroppedAtTheNextSave)
{
    TempFolder data, content;
    HeadlessRun run(LanguageId::English, data.File("save.db"));
    // The record of the vanished round comes first on purpose. Matching by position would give R-1
    // the 5:5 votes of R-gone; matching by ID gives it 2:8, which the check of Votes_B tells
    // apart.
    run.Store().SaveText("Library_L-p",
                         R"({"Unlocked":true,"RoundStatistics":[)"
                         R"({"ID":"R-gone","IsAnswered":true,"WasAnsweredA":true,"Votes_A":5,"Votes_B":5},)"
                         R"({"ID":"R-1","IsAnswered":true,"WasAnsweredA":false,"Votes_A":2,"Votes_B":8}]})");
    auto db = ContentLoader::LoadCatalogue(WritePack(content, {"R-1", "R-2"}, false)).database;
    db->Load();
    Library& pack = *db->Libraries()[0];
    EXPECT_TRUE(pack.Unlocked());
    EXPECT_TRUE(pack.Rounds()[0]->IsAnswered());
    EXPECT_EQ(pack.Rounds()[0]->Votes_B(), 8);
    EXPECT_FALSE(pack.Rounds()[1]->IsAnswered());
    // The stored text still names R-gone after Load, so restoring a readable record does not
    // rewrite it. Only the explicit Save below drops the entry.
    EXPECT_EQ(run.Store().LoadText("Library_L-p")->find("R-gone") != std::string::npos, true)
        << "a restore writes nothing";
    pack.Save();
    EXPECT_EQ(run.Store().LoadText("Library_L-p")->find("R-gone"), std::string::npos);
}

TEST(PackStorage, TheSavedLockStateWinsOverAChangedDefault)
{
    struct Case
    {
        bool saved;
        bool defaultNow;
    };
    // In both cases the saved state and the content's default are opposites, so the result shows
    // which of them was used.
    for (auto c : {Case{true, false}, Case{false, true}}) {
        TempFolder data, content;
        HeadlessRun run(LanguageId::English, data.File("save.db"));
        // An empty RoundStatistics array is still a valid record. The key has to be present,
        // because a record without it is reset to the defaults.
        run.Store().SaveText("Library_L-p", std::string(R"({"Unlocked":)") + (c.saved ? "true" : "false") +
                                                R"(,"RoundStatistics":[]})");
        auto db = ContentLoader::LoadCatalogue(WritePack(content, {"R-1"}, c.defaultNow)).database;
        db->Load();
        EXPECT_EQ(db->Libraries()[0]->Unlocked(), c.saved);
    }
}

TEST(PackStorage, OfTwoSavedRecordsWithOneIdTheLaterWins)
{
    TempFolder data, content;
    HeadlessRun run(LanguageId::English, data.File("save.db"));
    run.Store().SaveText("Library_L-p",
                         R"({"Unlocked":true,"RoundStatistics":[)"
                         R"({"ID":"R-1","IsAnswered":true,"WasAnsweredA":true,"Votes_A":1,"Votes_B":1},)"
                         R"({"ID":"R-1","IsAnswered":true,"WasAnsweredA":false,"Votes_A":9,"Votes_B":9}]})");
    auto db = ContentLoader::LoadCatalogue(WritePack(content, {"R-1"}, false)).database;
    db->Load();
    // The two entries differ in both side and votes: keeping the first would give A with 1 vote,
    // keeping the later gives B with 9.
    EXPECT_FALSE(db->Libraries()[0]->Rounds()[0]->WasAnsweredA());
    EXPECT_EQ(db->Libraries()[0]->Rounds()[0]->Votes_A(), 9);
}

TEST(PackStorage, BadSavedRecordsNeverCrashAndNeverLoseTheRestOfTheRecord)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool expectReset;
        bool expectAnswered;
    };
    // The first three records can't be used as a whole, so the pack goes back to its defaults. In
    // the last two only single entries or fields are bad: the unusable entries are passed over and
    // R-1 is still restored, and an "IsAnswered" of "yes" leaves the round unanswered while the
    // pack's unlocked state survives.
    const Case cases[] = {
        {"not JSON", "{{{", true, false},
        {"no array", R"({"Unlocked":true})", true, false},
        {"array of the wrong type", R"({"Unlocked":true,"RoundStatistics":{"ID":"R-1"}})", true, false},
        {"entries of the wrong shape",
         R"({"Unlocked":true,"RoundStatistics":[7,"x",null,[],{"ID":"R-1","IsAnswered":true,"WasAnsweredA":true}]})",
         false, true},
        {"an entry with a field of the wrong type",
         R"({"Unlocked":true,"RoundStatistics":[{"ID":"R-1","IsAnswered":"yes","Votes_A":3}]})", false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder data, content;
        HeadlessRun run(LanguageId::English, data.File("save.db"));
        run.Store().SaveText("Library_L-p", c.text);
        auto db = ContentLoader::LoadCatalogue(WritePack(content, {"R-1"}, false)).database;
        // Loading the catalogue may log too. Clearing here leaves only the messages of Load to be
        // counted.
        run.Log().Clear();
        db->Load();
        Library& pack = *db->Libraries()[0];
        // The content's default is locked and the readable records all say unlocked, so the lock
        // state alone tells a reset from a restore.
        EXPECT_EQ(pack.Unlocked(), !c.expectReset);
        EXPECT_EQ(pack.Rounds()[0]->IsAnswered(), c.expectAnswered);
        // One damaged record gives at most one warning, however many of its entries are bad; the
        // fourth case has four of them.
        EXPECT_LE(run.Log().Count(LogLevel::Warning), 1);
        if (c.expectReset) {
            // Reset and saved: the record is now a good one with the default state.
            Quillmere::Library::LibrarySavedInformation saved;
            ASSERT_TRUE(run.Store().Load("Library_L-p", saved));
            EXPECT_FALSE(saved.Unlocked);
            EXPECT_EQ(saved.RoundStatistics->size(), 1u);
        }
    }
}

// Counts that no service sends come from a damaged or forged record: the round keeps its answer
// and starts its counts from zero, so that no later sum or share works on them.
TEST(PackStorage, SavedVoteCountsOutOfRangeStartOverAndTheAnswerStays)
{
    // The saved values are 64-bit and the expected ones 32-bit, the width in which a round holds
    // its counts.
    struct Case
    {
        int64_t a, b;
        int32_t expectA, expectB;
        int warnings;
    };
    // A negative count on either side resets both. INT32_MAX with 1 is reset as well: each fits
    // alone, but their sum does not. The last two cases add up to exactly INT32_MAX (1073741824 +
    // 1073741823 = 2147483647), which is still allowed and gives no warning.
    const Case cases[] = {
        {INT32_MIN, 3, 0, 0, 1},
        {5, -1, 0, 0, 1},
        {INT32_MAX, 1, 0, 0, 1},
        {INT32_MAX, 0, INT32_MAX, 0, 0},
        {1073741824, 1073741823, 1073741824, 1073741823, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " / " + std::to_string(c.b));
        TempFolder data, content;
        HeadlessRun run(LanguageId::English, data.File("save.db"));
        run.Store().SaveText("Library_L-p",
                             R"({"Unlocked":true,"RoundStatistics":[{"ID":"R-1","IsAnswered":true,)"
                             R"("WasAnsweredA":true,"Votes_A":)" +
                                 std::to_string(c.a) + R"(,"Votes_B":)" + std::to_string(c.b) + "}]}");
        auto db = ContentLoader::LoadCatalogue(WritePack(content, {"R-1"}, false)).database;
        run.Log().Clear();
        db->Load();
        const auto& round = *db->Libraries()[0]->Rounds()[0];
        EXPECT_TRUE(round.IsAnswered());
        EXPECT_TRUE(round.WasAnsweredA());
        EXPECT_EQ(round.Votes_A(), c.expectA);
        EXPECT_EQ(round.Votes_B(), c.expectB);
        EXPECT_EQ(run.Log().Count(LogLevel::Warning), c.warnings);
        // The count is per pack, with the number of rounds inside the message, and the total above
        // shows that no other warning comes with it.
        EXPECT_EQ(run.Log().CountContaining("Library_L-p: vote counts out of range in 1 round"), c.warnings);
    }
}

// Prices, rewards and vote counts of the content are checked where they are read: a pack that
// names one out of range is reported with its field and left out.
TEST(ContentLoader, PricesRewardsAndCountsOutOfRangeAreErrorsOfTheirField)
{
    struct Case
    {
        const char* requirements;
        const char* reward;
        const char* votes;
        const char* error; // empty: the pack loads
    };
    // The first two cases are the limits themselves, 1000000 coins and 0, and must load. The
    // others step just outside or far beyond one limit at a time, so one field is to blame. The
    // last case has two valid counts whose sum is one too many, so its error names votes and not A
    // or B.
    const Case cases[] = {
        {R"({"coins":1000000})", R"({"coins":1000000,"coinsAds":1000000})", R"({"A":2147483647,"B":0})", ""},
        {R"({"coins":0})", R"({"coins":0,"coinsAds":0})", R"({"A":0,"B":0})", ""},
        {R"({"coins":-1})", R"({"coins":25,"coinsAds":50})", R"({"A":1,"B":1})",
         "requirements.coins: error: must not be negative"},
        {R"({"coins":1000001})", R"({"coins":25,"coinsAds":50})", R"({"A":1,"B":1})",
         "requirements.coins: error: 1000001 is more than the 1000000 coins allowed"},
        {R"({"coins":50})", R"({"coins":2147483647,"coinsAds":50})", R"({"A":1,"B":1})",
         "reward.coins: error: 2147483647 is more than the 1000000 coins allowed"},
        {R"({"coins":50})", R"({"coins":25,"coinsAds":-2147483648})", R"({"A":1,"B":1})",
         "reward.coinsAds: error: must not be negative"},
        {R"({"coins":50})", R"({"coins":25,"coinsAds":50})", R"({"A":-1,"B":1})",
         "rounds[0].votes.A: error: must not be negative"},
        {R"({"coins":50})", R"({"coins":25,"coinsAds":50})", R"({"A":2147483647,"B":1})",
         "rounds[0].votes: error: A and B add up to more than the 2147483647 votes a round can hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        std::string text = std::string(R"({"id":"L-p","icon":"Icons/p","requirements":)") + c.requirements +
                           R"(,"reward":)" + c.reward + R"(,"aliases":[{"language":"en","name":"P"}],)" +
                           R"("rounds":[{"id":"R-1","answers":{"en":["a","b"]},"votes":)" + c.votes + "}]}";
        std::vector<Quillmere::Library::ContentProblem> problems;
        // The pack is parsed from memory. No p.json is written; the name only serves as the prefix
        // of the reported problems.
        auto pack = ContentLoader::ParsePack(text, "p.json", problems);
        std::string all;
        for (const auto& p : problems)
            all += p.ToString() + "\n";
        // An accepted pack must come without any problem, warnings included. A rejected one is
        // returned as null, and its error is searched for in the joined text, so further problems
        // beside it would not fail the case.
        if (*c.error == '\0') {
            EXPECT_NE(pack, nullptr) << all;
            EXPECT_TRUE(problems.empty()) << all;
        } else {
            EXPECT_EQ(pack, nullptr);
            EXPECT_NE(all.find(std::string("p.json: ") + c.error), std::string::npos) << all;
        }
    }
}

TEST(ContentLoader, TheFixtureCatalogueLoadsInOrderWithEveryField)
{
    // The language has to be Russian here, because Alias and the answer texts below are read in
    // the current language.
    HeadlessRun run(LanguageId::Russian);
    auto db = LoadFixture();
    ASSERT_EQ(db->Libraries().size(), 3u);
    const Library& first = *db->Libraries()[0];
    EXPECT_EQ(first.ID(), "L-first");
    EXPECT_EQ(first.Alias(), "Первый");
    EXPECT_EQ(first.Icon(), "Icons/Packs/first");
    EXPECT_TRUE(first.UnlockedByDefault());
    EXPECT_EQ(first.Requirements().Coins(), 0);
    EXPECT_FALSE(first.Requirements().Ads());
    EXPECT_EQ(first.Reward().CoinsAds(), 50);
    ASSERT_EQ(first.Rounds().size(), 3u);
    EXPECT_EQ(first.Rounds()[0]->Answer_B()->Text(), "Кофе");
    ASSERT_NE(first.Rounds()[0]->Statistics(), nullptr);
    // The loader attaches statistics to each round under the round's own ID, which is the key by
    // which saved records find it later.
    EXPECT_EQ(first.Rounds()[0]->Statistics()->ID(), "R-first-001");
    EXPECT_EQ(first.Rounds()[0]->Votes_B(), 20);
    EXPECT_EQ(db->Libraries()[1]->Reward().Coins(), 30);
    EXPECT_EQ(db->Libraries()[2]->Alias(), "Third") << "English-only pack falls back";
}

TEST(ContentLoader, ABrokenPackIsLeftOutAndReportedWithItsFileAndField)
{
    auto result =
        ContentLoader::LoadCatalogue(std::string(DUALMIND_TEST_DATA) + "/content/broken/catalogue.json");
    // One bad pack does not stop the catalogue: the packs around it load and keep their order.
    // This is an ASSERT because the lines below index into the list.
    ASSERT_EQ(result.database->Libraries().size(), 2u);
    EXPECT_EQ(result.database->Libraries()[0]->ID(), "L-first");
    EXPECT_EQ(result.database->Libraries()[1]->ID(), "L-third");
    std::vector<std::string> lines;
    for (const auto& p : result.problems)
        lines.push_back(p.ToString());
    // Looks for a part of a line, so neither the order of the problems nor the rest of their
    // wording matters.
    auto has = [&](const std::string& needle) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(needle) != std::string::npos; });
    };
    // All of these come from one load: the parser goes on after the first error and reports every
    // faulty field of broken.json together.
    EXPECT_TRUE(has("broken.json: reward: error: missing"));
    EXPECT_TRUE(has("broken.json: aliases: error"));
    EXPECT_TRUE(has("broken.json: rounds[1].id: error: the round ID 'R-broken-001' is used twice"));
    EXPECT_TRUE(has("broken.json: rounds[1].answers: error: has no answers in Russian"));
    EXPECT_FALSE(has("rounds[0].answers: error")) << "round 0 offers both languages, one answer is empty";
    // The index counts from 0, so this is the fourth entry of the catalogue. The file it names is
    // refused for its path, since pack paths may not climb out of the catalogue's folder.
    EXPECT_TRUE(has("catalogue.json: packs[3]: error: '../good/second.json' leaves the catalogue's folder"));
}

TEST(ContentLoader, SyntaxErrorsGiveLineAndColumnAndDuplicatePacksAreLeftOut)
{
    TempFolder dir;
    // The bad word stands on the third line after two spaces, the six characters of "icon" with
    // its quotes, a colon and a space, so it begins in column 11. Both numbers count from 1.
    std::ofstream(dir.File("a.json")) << "{\n  \"id\": \"L-a\",\n  \"icon\": oops\n}";
    std::ofstream(dir.File("b.json"))
        << R"({"id":"L-b","icon":"i","requirements":{},"reward":{},"aliases":[{"language":"en","name":"B"}],"rounds":[],"colour":1})";
    std::ofstream(dir.File("c.json"))
        << R"({"id":"L-b","icon":"i","requirements":{},"reward":{},"aliases":[{"language":"en","name":"C"}],"rounds":[]})";
    // The order matters: b.json and c.json use the same ID, and the one listed first is kept.
    std::ofstream(dir.File("catalogue.json")) << R"({"packs":["a.json","b.json","c.json","missing.json"]})";
    auto result = ContentLoader::LoadCatalogue(dir.File("catalogue.json"));
    ASSERT_EQ(result.database->Libraries().size(), 1u);
    // The alias shows which of the two L-b packs survived. It also shows that the unknown key
    // "colour" is only a warning and does not cost b.json its place.
    EXPECT_EQ(result.database->Libraries()[0]->Alias(), "B");
    std::string all;
    for (const auto& p : result.problems)
        all += p.ToString() + "\n";
    EXPECT_NE(all.find("a.json: line 3, column 11: error: syntax error"), std::string::npos) << all;
    EXPECT_NE(all.find("b.json: colour: warning: unknown key"), std::string::npos) << all;
    EXPECT_NE(all.find("c.json: id: error: the pack ID 'L-b' is already used"), std::string::npos) << all;
    EXPECT_NE(all.find("missing.json: error: cannot read"), std::string::npos) << all;
}

TEST(ContentLoader, AMissingCatalogueGivesAnEmptyDatabase)
{
    auto result = ContentLoader::LoadCatalogue("/nonexistent/catalogue.json");
    // A failed load still returns a database, just an empty one, so callers can use it without a
    // null check and learn of the failure from HasErrors.
    ASSERT_NE(result.database, nullptr);
    EXPECT_TRUE(result.database->Libraries().empty());
    EXPECT_TRUE(result.HasErrors());
}
