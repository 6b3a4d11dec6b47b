// Guards the shipped content files: the catalogue, every pack and its rounds, the icons they
// name and the economy the packs add up to. It reads the JSON directly, so a broken file is
// caught here even before the game's loader sees it.
#include "BuildSettings.h"
#include "game/Settings/SettingsValues.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The longest answer, in characters, that the answer areas take.
constexpr std::size_t AnswerLimit = 90;
// Ten packs, the fewest the catalogue test accepts, times 15 rounds gives exactly the 150 rounds
// the round test asks for in total, so the three limits must be changed together.
constexpr std::size_t MinRoundsPerPack = 15;
// Compared as a whole vector with the languages found in a pack, so the order counts too: a pack
// listing "ru" before "en" fails just as one that lacks a language does.
const std::vector<std::string> Languages = {"en", "ru"};

// The environment variable wins over the directory fixed at build time, so the same test binary
// can check another copy of the assets.
fs::path AssetsDir()
{
    // A variable that is set but empty counts as not set. The pointer is tested before it is
    // dereferenced because getenv returns null for an unknown name.
    if (const char* fromEnvironment = std::getenv("DUALMIND_ASSETS"); fromEnvironment && *fromEnvironment) {
        return fromEnvironment;
    }
    return BuildSettings::AssetsDir;
}

// A file that cannot be opened gives an empty string and no error here. For a pack or the
// catalogue that still shows up, because Json::parse throws on empty text and SetUpTestSuite
// records the message.
std::string ReadText(const fs::path& path)
{
    // Binary mode keeps the bytes as they are on disk, with no translation of line endings on
    // platforms that do it.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Characters, not bytes: a Russian letter is two bytes of UTF-8 but one character on screen.
std::size_t CharacterCount(const std::string& text)
{
    // UTF-8 continuation bytes have the form 10xxxxxx, and masking with 0xC0 leaves 0x80 for those
    // alone, so counting the other bytes counts characters. "Да" is D0 94 D0 B0: the two D0 bytes
    // count, 94 and B0 do not, and the result is 2.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// One Cyrillic letter is enough, so a Russian text may contain Latin words. Callers compare the
// result with the expected language in both directions: an English text with a single stray
// Cyrillic letter fails as well.
bool HasCyrillic(const std::string& text)
{
    // Cyrillic letters start with the UTF-8 lead bytes 0xD0 or 0xD1.
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, the byte 0xD0 reads as -48 and would never equal 0xD0, so it is
        // made unsigned before comparing.
        const auto byte = static_cast<unsigned char>(c);
        return byte == 0xD0 || byte == 0xD1;
    });
}

bool IsTrimmed(const std::string& text)
{
    // The empty check must come first, as front() and back() are undefined on an empty string. It
    // also makes an empty text count as not trimmed, so callers need no separate check for it.
    return !text.empty() && text.front() != ' ' && text.back() != ' ';
}

// Keys a JSON object may have; anything else is most likely a typo.
void ExpectOnlyKeys(const Json& object, const std::set<std::string>& allowed, const std::string& where)
{
    // Only surplus keys are reported here. A missing key passes, which is why callers check the
    // required ones themselves.
    for (const auto& [key, value] : object.items()) {
        EXPECT_TRUE(allowed.contains(key)) << where << ": unknown key \"" << key << "\"";
    }
}

// True for negative and unsigned whole numbers alike, but false for 25.0, which the parser stores
// as a floating-point value.
bool IsInt(const Json& value)
{
    return value.is_number_integer();
}

// Keeps the name as the catalogue spells it next to the parsed content, so that a failure can name
// its file. The JSON is known to parse but not yet to be an object.
struct PackFile
{
    std::string file;
    Json json;
};

// The files are loaded once for the whole suite into static members that the tests share. The
// tests only read them, so they can run in any order or alone.
class ContentFiles : public ::testing::Test
{
protected:
    // Problems are stored instead of asserted: loading goes on past a broken pack, the catalogue
    // test reports the stored messages, and the other tests work on the packs that did parse.
    static void SetUpTestSuite()
    {
        // The suite may be set up more than once in one process, as with --gtest_repeat. Without
        // this reset the packs would be appended again and reported as listed twice.
        s_Catalogue = Json();
        s_Packs.clear();
        s_Errors.clear();
        const fs::path catalogue = AssetsDir() / "packs" / "catalogue.json";
        try {
            s_Catalogue = Json::parse(ReadText(catalogue));
        } catch (const Json::exception& error) {
            s_Errors.push_back(catalogue.string() + ": " + error.what());
            return;
        }
        // contains() is false for anything but an object, so a catalogue that is an array or a
        // number ends here too. Checking first also matters because operator[] on a non-const
        // object would insert the missing key.
        if (!s_Catalogue.contains("packs") || !s_Catalogue["packs"].is_array()) {
            s_Errors.push_back("catalogue.json: \"packs\" must be an array of file names");
            return;
        }
        for (const Json& entry : s_Catalogue["packs"]) {
            if (!entry.is_string()) {
                s_Errors.push_back("catalogue.json: a pack entry is not a string");
                continue;
            }
            const std::string file = entry.get<std::string>();
            const fs::path path = AssetsDir() / "packs" / file;
            try {
                // The parse finishes before push_back runs, so a pack that throws leaves no
                // half-filled entry behind.
                s_Packs.push_back({file, Json::parse(ReadText(path))});
            } catch (const Json::exception& error) {
                s_Errors.push_back(file + ": " + error.what());
            }
        }
    }

    static inline Json s_Catalogue;
    static inline std::vector<PackFile> s_Packs;
    static inline std::vector<std::string> s_Errors;
};

TEST_F(ContentFiles, CatalogueListsEveryPackFileOnceAndEachParses)
{
    // ADD_FAILURE does not stop the test, so all load errors appear in one run.
    for (const std::string& error : s_Errors) {
        ADD_FAILURE() << error;
    }
    // The format test loops over s_Packs and would pass on an empty list. This lower bound makes a
    // failed load visible.
    ASSERT_GE(s_Packs.size(), 10u);

    std::set<std::string> listed;
    for (const PackFile& pack : s_Packs) {
        EXPECT_TRUE(listed.insert(pack.file).second) << pack.file << " is listed twice";
        const fs::path name(pack.file);
        EXPECT_FALSE(name.is_absolute()) << pack.file;
        // filename() drops any directory part, so "sub/animals.json" becomes "animals.json" and no
        // longer equals the listed name.
        EXPECT_EQ(name.filename(), name) << pack.file << " must sit beside the catalogue";
        EXPECT_EQ(name.extension(), ".json") << pack.file;
    }
    // A pack file the catalogue forgets would silently never ship.
    for (const auto& entry : fs::directory_iterator(AssetsDir() / "packs")) {
        const std::string file = entry.path().filename().string();
        // The catalogue itself and retired.json are the two JSON files allowed to stay unlisted.
        // Files with other extensions are ignored, and the iterator does not descend into
        // subfolders.
        if (file != "catalogue.json" && file != "retired.json" && entry.path().extension() == ".json") {
            EXPECT_TRUE(listed.contains(file)) << file << " is not listed in catalogue.json";
        }
    }
}

TEST_F(ContentFiles, PacksFollowTheDocumentedFormat)
{
    // regex_match needs the whole ID to fit: "L-animals-2" passes, while "L-2animals" and
    // "L-Animals" fail.
    const std::regex packId("L-[a-z][a-z0-9-]*");
    std::set<std::string> packIds;
    for (const PackFile& pack : s_Packs) {
        SCOPED_TRACE(pack.file);
        const Json& p = pack.json;
        // The ASSERT checks guard the indexing after them, since operator[] on a const object must
        // not be given a missing key. A failed one ends the whole test, so packs later in the list
        // go unchecked until it is mended.
        ASSERT_TRUE(p.is_object());
        ExpectOnlyKeys(p, {"id", "icon", "unlockedByDefault", "requirements", "reward", "aliases", "rounds"},
                       pack.file);

        ASSERT_TRUE(p.contains("id") && p["id"].is_string());
        const std::string id = p["id"].get<std::string>();
        EXPECT_TRUE(std::regex_match(id, packId)) << id;
        // The file is named after the pack, so finding a pack's file never needs a search.
        EXPECT_EQ(id, "L-" + fs::path(pack.file).stem().string());
        EXPECT_TRUE(packIds.insert(id).second) << "duplicate pack ID " << id;

        ASSERT_TRUE(p.contains("icon") && p["icon"].is_string());
        // Optional: the economy test reads a missing flag as false, which makes the pack a locked
        // one.
        if (p.contains("unlockedByDefault")) {
            EXPECT_TRUE(p["unlockedByDefault"].is_boolean());
        }

        ASSERT_TRUE(p.contains("requirements") && p["requirements"].is_object());
        const Json& requirements = p["requirements"];
        ExpectOnlyKeys(requirements, {"coins", "ads"}, pack.file + " requirements");
        EXPECT_TRUE(requirements.contains("coins") && IsInt(requirements["coins"]));
        EXPECT_TRUE(requirements.contains("ads") && requirements["ads"].is_boolean());

        ASSERT_TRUE(p.contains("reward") && p["reward"].is_object());
        const Json& reward = p["reward"];
        ExpectOnlyKeys(reward, {"coins", "coinsAds"}, pack.file + " reward");
        EXPECT_TRUE(reward.contains("coins") && IsInt(reward["coins"]));
        EXPECT_TRUE(reward.contains("coinsAds") && IsInt(reward["coinsAds"]));

        ASSERT_TRUE(p.contains("aliases") && p["aliases"].is_array());
        // Filled in file order and compared with Languages after the loop, which catches a
        // missing, repeated, extra or misplaced language in one check.
        std::vector<std::string> aliasLanguages;
        for (const Json& alias : p["aliases"]) {
            ASSERT_TRUE(alias.is_object());
            ExpectOnlyKeys(alias, {"language", "name", "description"}, pack.file + " alias");
            for (const char* key : {"language", "name", "description"}) {
                ASSERT_TRUE(alias.contains(key) && alias[key].is_string()) << key;
                EXPECT_TRUE(IsTrimmed(alias[key].get<std::string>())) << key << " is empty or padded";
            }
            aliasLanguages.push_back(alias["language"].get<std::string>());
            const bool russian = aliasLanguages.back() == "ru";
            EXPECT_EQ(HasCyrillic(alias["name"].get<std::string>()), russian) << alias["name"];
            EXPECT_EQ(HasCyrillic(alias["description"].get<std::string>()), russian) << alias["description"];
        }
        // English first: it is the fallback for a language the pack does not offer.
        EXPECT_EQ(aliasLanguages, Languages);

        ASSERT_TRUE(p.contains("rounds") && p["rounds"].is_array());
        EXPECT_GE(p["rounds"].size(), MinRoundsPerPack);
    }
}

TEST_F(ContentFiles, RoundsHaveUniqueIdsAndShortAnswersInBothLanguages)
{
    std::set<std::string> roundIds;
    std::size_t total = 0;
    for (const PackFile& pack : s_Packs) {
        SCOPED_TRACE(pack.file);
        const std::string name = fs::path(pack.file).stem().string();
        // The number has exactly three digits: in animals.json "R-animals-007" fits and
        // "R-animals-7" does not.
        const std::regex roundId("R-" + name + "-[0-9]{3}");
        if (!pack.json.contains("rounds") || !pack.json["rounds"].is_array()) {
            continue; // reported by the format test
        }
        for (const Json& round : pack.json["rounds"]) {
            ++total;
            ASSERT_TRUE(round.is_object());
            ExpectOnlyKeys(round, {"id", "answers", "votes"}, pack.file + " round");
            ASSERT_TRUE(round.contains("id") && round["id"].is_string());
            const std::string id = round["id"].get<std::string>();
            SCOPED_TRACE(id);
            EXPECT_TRUE(std::regex_match(id, roundId));
            // Unique across the whole catalogue, which also covers unique within a pack.
            EXPECT_TRUE(roundIds.insert(id).second) << "duplicate round ID";

            ASSERT_TRUE(round.contains("answers") && round["answers"].is_object());
            std::vector<std::string> languages;
            // ordered_json yields the keys in file order. A sorting JSON type would hand out "en"
            // before "ru" whatever the file says, and the order check below would prove nothing.
            for (const auto& [language, answers] : round["answers"].items()) {
                languages.push_back(language);
                ASSERT_TRUE(answers.is_array() && answers.size() == 2) << language;
                ASSERT_TRUE(answers[0].is_string() && answers[1].is_string()) << language;
                const std::string a = answers[0].get<std::string>();
                const std::string b = answers[1].get<std::string>();
                EXPECT_NE(a, b) << language;
                for (const std::string& answer : {a, b}) {
                    EXPECT_TRUE(IsTrimmed(answer)) << language << ": \"" << answer << "\"";
                    EXPECT_LE(CharacterCount(answer), AnswerLimit) << language << ": " << answer;
                    EXPECT_EQ(HasCyrillic(answer), language == "ru") << language << ": " << answer;
                    EXPECT_NE(answer.back(), '.') << "answers are options, not sentences: " << answer;
                }
            }
            EXPECT_EQ(languages, Languages);

            ASSERT_TRUE(round.contains("votes") && round["votes"].is_object());
            const Json& votes = round["votes"];
            ExpectOnlyKeys(votes, {"A", "B"}, id + " votes");
            // Both types are settled before get<int>() below, which throws on a value that is not
            // a number.
            ASSERT_TRUE(votes.contains("A") && IsInt(votes["A"]) && votes.contains("B") && IsInt(votes["B"]));
            EXPECT_GE(votes["A"].get<int>(), 0);
            EXPECT_GE(votes["B"].get<int>(), 0);
            // A fresh game shows believable numbers rather than an empty 0 : 0.
            EXPECT_GT(votes["A"].get<int>() + votes["B"].get<int>(), 0);
        }
    }
    EXPECT_GE(total, 150u);
}

TEST_F(ContentFiles, IconsExistAndUseOnlyWhatTheSvgLoaderDraws)
{
    const fs::path resources = AssetsDir() / "Resources";
    // Gathers pack icons and interface icons, so the drawing rules below apply to both kinds.
    std::vector<fs::path> icons;
    for (const PackFile& pack : s_Packs) {
        if (pack.json.contains("icon") && pack.json["icon"].is_string()) {
            const fs::path icon = resources / (pack.json["icon"].get<std::string>() + ".svg");
            EXPECT_TRUE(fs::is_regular_file(icon)) << pack.file << ": no icon " << icon;
            icons.push_back(icon);
        }
    }
    for (const char* name :
         {"lock", "coin", "ad", "tick", "settings", "back", "skip", "sound-on", "sound-off", "star"}) {
        const fs::path icon = resources / "Icons" / "UI" / (std::string(name) + ".svg");
        EXPECT_TRUE(fs::is_regular_file(icon)) << "no interface icon " << icon;
        icons.push_back(icon);
    }
    // The loader draws plain shapes and paths; text, styles, filters and embedded pictures
    // would vanish or render wrongly.
    for (const fs::path& icon : icons) {
        // Already reported when the icon was collected; reading it would only add misleading
        // failures about its content.
        if (!fs::is_regular_file(icon)) {
            continue;
        }
        const std::string svg = ReadText(icon);
        SCOPED_TRACE(icon.string());
        EXPECT_NE(svg.find("viewBox=\"0 0 256 256\""), std::string::npos);
        // A pack's tile is one of the bright palette colours: the list rows and cards are Dusk
        // and a darker tile would vanish on them.
        if (icon.parent_path().filename() == "Packs") {
            // The raw string needs the "re" delimiter because the pattern contains )" after the
            // colour group, which would end a plain raw string. Attributes must appear in exactly
            // this order and spacing, with the colour in upper-case hex.
            const std::regex tile(
                R"re(<rect x="8" y="8" width="240" height="240" rx="56" fill="(#[0-9A-F]{6})"/>)re");
            std::smatch match;
            ASSERT_TRUE(std::regex_search(svg, match, tile)) << "no 240 x 240 tile";
            const std::set<std::string> bright = {"#FF6B5E", "#2EC4B6", "#FFC53D", "#9D8CF2"};
            EXPECT_TRUE(bright.contains(match[1].str())) << "tile colour " << match[1].str();
        }
        // Plain substring searches, so a banned word inside an SVG comment counts as well.
        for (const char* banned :
             {"<text", "<style", "style=", "<filter", "filter=", "<image", "<use", "class="}) {
            EXPECT_EQ(svg.find(banned), std::string::npos) << "uses " << banned;
        }
    }
}

TEST_F(ContentFiles, EconomyLetsANewPlayerReachAFirstPurchase)
{
    struct Pack
    {
        std::string id;
        bool free = false;
        int coins = 0;
        bool ads = false;
        int reward = 0;
        int rewardAds = 0;
        std::size_t rounds = 0;
    };
    std::vector<Pack> packs;
    for (const PackFile& file : s_Packs) {
        const Json& p = file.json;
        if (!p.contains("requirements") || !p.contains("reward")) {
            continue; // reported by the format test
        }
        // The braces fill Pack by position, so the order of its fields matters: swapping reward
        // and rewardAds would still compile. A missing key takes the default given here, for
        // example a price of 50 coins.
        packs.push_back({p.value("id", std::string()), p.value("unlockedByDefault", false),
                         p["requirements"].value("coins", 50), p["requirements"].value("ads", true),
                         p["reward"].value("coins", 25), p["reward"].value("coinsAds", 50),
                         p.contains("rounds") ? p["rounds"].size() : 0});
    }

    int freePacks = 0;
    int adsOnly = 0;
    int coinsAndAds = 0;
    int freeRewards = 0;
    int cheapest = 0;
    for (const Pack& pack : packs) {
        SCOPED_TRACE(pack.id);
        EXPECT_GE(pack.reward, 25);
        EXPECT_GT(pack.rewardAds, pack.reward) << "watching an advertisement must pay more";
        // Leaving the loop body early keeps the zero price of a free pack out of the search for
        // the cheapest one.
        if (pack.free) {
            ++freePacks;
            freeRewards += pack.reward;
            // An unlocked pack offers nothing to buy.
            EXPECT_EQ(pack.coins, 0);
            EXPECT_FALSE(pack.ads);
            continue;
        }
        if (pack.coins <= 0) {
            // A player who never watches an advertisement could never open it.
            ADD_FAILURE() << "a locked pack needs a coin price";
            ++adsOnly;
            continue;
        }
        EXPECT_GE(pack.coins, 30);
        EXPECT_LE(pack.coins, 200);
        coinsAndAds += pack.ads ? 1 : 0;
        // Zero stands for "no price seen yet". Prices 120, 60, 80 make it 120, then 60, and it
        // stays 60.
        cheapest = cheapest == 0 ? pack.coins : std::min(cheapest, pack.coins);
    }
    // A longer pack never pays less than a shorter one.
    for (const Pack& longer : packs) {
        for (const Pack& shorter : packs) {
            // The strict comparison skips a pack paired with itself, and packs of equal length may
            // pay differently.
            if (longer.rounds > shorter.rounds) {
                EXPECT_GE(longer.reward, shorter.reward) << longer.id << " against " << shorter.id;
                EXPECT_GE(longer.rewardAds, shorter.rewardAds) << longer.id << " against " << shorter.id;
            }
        }
    }
    EXPECT_EQ(freePacks, 2);
    EXPECT_EQ(adsOnly, 0);
    EXPECT_GE(coinsAndAds, 1);
    // With no locked pack the price would still be 0 and the check below would hold for any
    // balance.
    ASSERT_GT(cheapest, 0);

    // The start balance plus the plain rewards of the free packs buys the cheapest pack.
    const int startBalance = Quillmere::Settings::SettingsValues().Coins();
    // If the free packs paid 25 each and the cheapest cost 60, the start balance would have to be
    // at least 10.
    EXPECT_GE(startBalance + freeRewards, cheapest)
        << "start " << startBalance << " + free rewards " << freeRewards << " < cheapest price " << cheapest;
}

} // namespace
