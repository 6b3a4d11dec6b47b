/*
 * Turns the catalogue and its pack files from JSON into a Database, collecting problems as it goes
 * instead of stopping at the first. LoadCatalogue resolves each listed name against the
 * catalogue's folder and gives the file's text to ParsePack, which reads it through a PackReader
 * with the help of ReadRound and ReadAnswer. A bad value yields an empty optional or null and
 * reading goes on, while the reader counts the errors. A pack with an error is left out whole;
 * warnings let it through. All stages append to one problem list, which the result carries.
 */
#include "game/Library/ContentLoader.h"

#include "BuildSettings.h"
#include "engine/core/Resources.h"
#include "engine/json/Mapper.h"

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <set>

namespace Quillmere::Library {

namespace fs = std::filesystem;
using Json = engine::json::Json;
using Rounds::Round;
using Rounds::RoundAnswer;
using Rounds::RoundInformation;
using Rounds::RoundStatistics;
using Rounds::RoundType;

// Builds, for example, "a.json: rounds[2].id: error: missing". The middle part is left out when
// the problem concerns the file as a whole.
std::string ContentProblem::ToString() const
{
    std::string out = file;
    if (!where.empty())
        out += ": " + where;
    out += warning ? ": warning: " : ": error: ";
    out += message;
    return out;
}

// Warnings alone do not count. A result with errors can still carry a database with the packs that
// loaded.
bool ContentLoadResult::HasErrors() const
{
    for (const auto& p : problems)
        if (!p.warning)
            return true;
    return false;
}

std::string ContentLoader::DefaultCatalogue()
{
    // A variable that is set but empty counts as not set, and the folder from the build settings
    // is used.
    if (const char* env = std::getenv("DUALMIND_ASSETS"); env && *env)
        return std::string(env) + "/packs/catalogue.json";
    return std::string(BuildSettings::AssetsDir) + "/packs/catalogue.json";
}

namespace {

// "line L, column C" of a byte offset, for syntax errors.
std::string Position(const std::string& text, size_t byte)
{
    size_t line = 1, column = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte
            // Cyrillic letter moves the column by one, not two.
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Gives nothing on failure, after adding one problem to the list; no parser exception derived from
// std::exception leaves this function.
std::optional<Json> ParseText(const std::string& text, const std::string& file,
                              std::vector<ContentProblem>& problems)
{
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        // The library's message starts with its own prefix; keep the part after the last ": ".
        auto cut = what.find("syntax error");
        // The parser counts bytes from 1 and Position takes an offset from 0, hence the minus one;
        // the test keeps 0 from wrapping around. The message is kept from the words "syntax error"
        // on, or whole if they do not occur.
        problems.push_back({file, Position(text, e.byte > 0 ? e.byte - 1 : 0),
                            cut == std::string::npos ? what : what.substr(cut), false});
    } catch (const std::exception& e) {
        // Other exceptions carry no byte offset, so the place stays empty.
        problems.push_back({file, "", e.what(), false});
    }
    return std::nullopt;
}

// Collects the problems of one pack file and reads typed values out of its JSON.
class PackReader
{
public:
    PackReader(const std::string& file, std::vector<ContentProblem>& problems)
        : m_File(file), m_Problems(problems)
    {
    }

    // Goes by this reader's own count, since the shared list may already hold errors of packs read
    // earlier.
    bool Failed() const { return m_Errors > 0; }

    void Error(const std::string& where, const std::string& message)
    {
        ++m_Errors;
        m_Problems.push_back({m_File, where, message, false});
    }
    void Warning(const std::string& where, const std::string& message)
    {
        m_Problems.push_back({m_File, where, message, true});
    }

    // Reports keys outside the known list as warnings, so a misspelt optional key is noticed
    // without costing the pack. Each caller must list here every key it reads, or a valid one
    // would be reported.
    void UnknownKeys(const Json& object, const std::string& where, std::initializer_list<const char*> known)
    {
        if (!object.is_object())
            return;
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool found = false;
            for (const char* k : known)
                found = found || it.key() == k;
            if (!found)
                Warning(Join(where, it.key()), "unknown key, ignored");
        }
    }

    // At the top level there is no path yet, so "id" stays "id"; under "rounds[2]" it becomes
    // "rounds[2].id".
    static std::string Join(const std::string& where, const std::string& key)
    {
        return where.empty() ? key : where + "." + key;
    }

    // Returns a pointer into the parsed document, valid only as long as that document lives. Null
    // means that the key is absent, which is an error only when it is required. Callers first make
    // sure that the value is an object.
    const Json* Member(const Json& object, const char* key, const std::string& where, bool required)
    {
        auto it = object.find(key);
        if (it == object.end()) {
            if (required)
                Error(Join(where, key), "missing");
            return nullptr;
        }
        return &*it;
    }

    // A present but wrong value is an error even for an optional key. A default that the caller
    // puts in with value_or therefore reaches a finished pack only when the key was absent. The
    // same holds for Bool and Int.
    std::optional<std::string> String(const Json& object, const char* key, const std::string& where,
                                      bool required, bool nonEmpty)
    {
        const Json* v = Member(object, key, where, required);
        if (!v)
            return std::nullopt;
        if (!v->is_string()) {
            Error(Join(where, key), std::string("must be a string, not ") + v->type_name());
            return std::nullopt;
        }
        std::string s = v->get<std::string>();
        if (nonEmpty && s.empty()) {
            Error(Join(where, key), "must not be empty");
            return std::nullopt;
        }
        return s;
    }

    std::optional<bool> Bool(const Json& object, const char* key, const std::string& where)
    {
        const Json* v = Member(object, key, where, false);
        if (!v)
            return std::nullopt;
        if (!v->is_boolean()) {
            Error(Join(where, key), std::string("must be true or false, not ") + v->type_name());
            return std::nullopt;
        }
        return v->get<bool>();
    }

    // A whole number in [low, high]; `unit` names what it counts, for the message.
    std::optional<int32_t> Int(const Json& object, const char* key, const std::string& where, int32_t low,
                               int32_t high, const char* unit)
    {
        const Json* v = Member(object, key, where, false);
        if (!v)
            return std::nullopt;
        int32_t out = 0;
        // Form and 32-bit range are settled first, so the bounds below compare a number that was
        // read in full.
        if (!engine::json::ReadInteger(*v, out)) {
            Error(Join(where, key), "must be a whole number in 32-bit range");
            return std::nullopt;
        }
        if (out < low) {
            Error(Join(where, key),
                  low == 0 ? "must not be negative" : "must be at least " + std::to_string(low));
            return std::nullopt;
        }
        if (out > high) {
            Error(Join(where, key), std::to_string(out) + " is more than the " + std::to_string(high) + " " +
                                        unit + " allowed");
            return std::nullopt;
        }
        return out;
    }

    std::optional<LanguageId> Language(const std::string& code, const std::string& where)
    {
        LanguageId id = engine::LanguageFromIsoCode(code);
        // The length test also turns away longer codes that the lookup might recognise, so that
        // packs spell a language in one way.
        if (id == LanguageId::Unknown || code.size() != 2) {
            Error(where, "unknown language code '" + code + "' (use a two-letter code such as en or ru)");
            return std::nullopt;
        }
        return id;
    }

private:
    // References, not copies: the file name and the list must outlive the reader.
    const std::string& m_File;
    std::vector<ContentProblem>& m_Problems;
    int m_Errors = 0;
};

// Reads an answer in either of two forms: a bare string, which sets only the text, or an object
// that may also name a type, an image and a sound. Gives nothing when there is no usable text.
std::optional<RoundAnswer> ReadAnswer(PackReader& r, const Json& value, const std::string& where)
{
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        if (text.empty()) {
            r.Error(where, "the answer is empty");
            return std::nullopt;
        }
        return RoundAnswer(text);
    }
    if (!value.is_object()) {
        r.Error(where, std::string("an answer is a string or an object, not ") + value.type_name());
        return std::nullopt;
    }
    r.UnknownKeys(value, where, {"text", "type", "image", "sound"});
    auto text = r.String(value, "text", where, true, true);
    // Without a text, reading goes on with an empty one, so that mistakes in the other keys are
    // reported in the same run. The answer is then discarded at the end.
    RoundAnswer answer(text.value_or(""));
    if (auto type = r.String(value, "type", where, false, true)) {
        if (*type == "text")
            answer.SetType(RoundType::Text);
        else if (*type == "image")
            answer.SetType(RoundType::Image);
        else if (*type == "sound")
            answer.SetType(RoundType::Sound);
        else
            r.Error(PackReader::Join(where, "type"), "must be text, image or sound, not '" + *type + "'");
    }
    // Image and sound are stored whatever the type says, and an empty string is accepted for them.
    if (auto image = r.String(value, "image", where, false, false))
        answer.SetImage(*image);
    if (auto sound = r.String(value, "sound", where, false, false))
        answer.SetSound(*sound);
    if (!text)
        return std::nullopt;
    return answer;
}

// Returns null only when the value is no object or has no usable id. Other errors are just counted
// by the reader, and the partly read round is returned so that ParsePack can still compare its id
// with the others. `languagesOut` receives the languages that the round names.
std::unique_ptr<Round> ReadRound(PackReader& r, const Json& value, const std::string& where,
                                 std::vector<LanguageId>& languagesOut)
{
    if (!value.is_object()) {
        r.Error(where, std::string("a round is an object, not ") + value.type_name());
        return nullptr;
    }
    r.UnknownKeys(value, where, {"id", "answers", "votes"});
    auto id = r.String(value, "id", where, true, true);
    std::vector<RoundInformation> information;
    if (const Json* answers = r.Member(value, "answers", where, true)) {
        std::string at = PackReader::Join(where, "answers");
        if (!answers->is_object() || answers->empty()) {
            r.Error(at, "must be an object with at least one language");
        } else {
            for (auto it = answers->begin(); it != answers->end(); ++it) {
                std::string langAt = PackReader::Join(at, it.key());
                auto language = r.Language(it.key(), langAt);
                const Json& pair = it.value();
                // Noted before the pair is checked, so that a language with faulty answers is not
                // reported a second time as missing when ParsePack compares the rounds.
                if (language)
                    languagesOut.push_back(*language);
                if (!pair.is_array() || pair.size() != 2) {
                    r.Error(langAt, "must be a list of two answers, A and B");
                    continue;
                }
                // Both answers are read before either is tested, so mistakes in A do not hide
                // those in B.
                auto a = ReadAnswer(r, pair[0], langAt + "[0]");
                auto b = ReadAnswer(r, pair[1], langAt + "[1]");
                if (!language || !a || !b)
                    continue;
                RoundInformation info(*language);
                info.SetAnswer_A(*a);
                info.SetAnswer_B(*b);
                information.push_back(std::move(info));
            }
        }
    }
    // Without an id a filler is used here, so the votes can still be checked; the round itself is
    // given up below.
    auto stats = std::make_shared<RoundStatistics>(id.value_or("R-"));
    if (const Json* votes = r.Member(value, "votes", where, false)) {
        std::string at = PackReader::Join(where, "votes");
        if (!votes->is_object()) {
            r.Error(at, "must be an object with the counts A and B");
        } else {
            r.UnknownKeys(*votes, at, {"A", "B"});
            constexpr int32_t most = std::numeric_limits<int32_t>::max();
            stats->SetVotes_A(r.Int(*votes, "A", at, 0, most, "votes").value_or(0));
            stats->SetVotes_B(r.Int(*votes, "B", at, 0, most, "votes").value_or(0));
            // Each count may fit while the sum does not: 2,000,000,000 for A and as many for B
            // both pass Int, but together they exceed the limit of 2,147,483,647.
            if (!RoundStatistics::CountsInRange(stats->Votes_A(), stats->Votes_B())) {
                r.Error(at, "A and B add up to more than the " + std::to_string(most) +
                                " votes a round can hold");
                // Cleared, so that the statistics do not keep a pair of counts whose sum is out of
                // range.
                stats->SetVotes_A(0);
                stats->SetVotes_B(0);
            }
        }
    }
    // The missing or bad id was already reported when it was read.
    if (!id)
        return nullptr;
    auto round = std::make_unique<Round>(*id, std::move(information));
    round->SetStatistics(stats);
    return round;
}

} // namespace

// Reads the parts of a pack one after another and decides only at the end whether it is usable.
// Returns null if the text cannot be parsed or if there was an error; the reasons are then in
// `problems`. That list is added to, not cleared.
std::unique_ptr<Library> ContentLoader::ParsePack(const std::string& text, const std::string& file,
                                                  std::vector<ContentProblem>& problems)
{
    auto parsed = ParseText(text, file, problems);
    if (!parsed)
        return nullptr;
    const Json& root = *parsed;
    PackReader r(file, problems);
    if (!root.is_object()) {
        r.Error("", std::string("a pack file holds one object, not ") + root.type_name());
        return nullptr;
    }
    r.UnknownKeys(root, "",
                  {"id", "icon", "unlockedByDefault", "requirements", "reward", "aliases", "rounds"});
    auto pack = std::make_unique<Library>();
    if (auto id = r.String(root, "id", "", true, true))
        pack->SetID(*id);
    if (auto icon = r.String(root, "icon", "", true, true))
        pack->SetIcon(*icon);
    // An absent key leaves the pack locked by default.
    pack->SetUnlockedByDefault(r.Bool(root, "unlockedByDefault", "").value_or(false));

    // The object itself is required but its members are not: an empty one means 50 coins and
    // advertisements allowed.
    if (const Json* req = r.Member(root, "requirements", "", true)) {
        if (!req->is_object()) {
            r.Error("requirements", "must be an object");
        } else {
            r.UnknownKeys(*req, "requirements", {"coins", "ads"});
            Requirements requirements;
            requirements.SetCoins(
                r.Int(*req, "coins", "requirements", 0, ContentLoader::MaxCoins, "coins").value_or(50));
            requirements.SetAds(r.Bool(*req, "ads", "requirements").value_or(true));
            pack->SetRequirements(requirements);
        }
    }
    if (const Json* rew = r.Member(root, "reward", "", true)) {
        if (!rew->is_object()) {
            r.Error("reward", "must be an object");
        } else {
            r.UnknownKeys(*rew, "reward", {"coins", "coinsAds"});
            // An empty reward object gives 25 and 50 coins. C++ does not fix which of the two
            // arguments is read first, so two errors here may be reported in either order.
            pack->SetReward(
                Reward(r.Int(*rew, "coins", "reward", 0, ContentLoader::MaxCoins, "coins").value_or(25),
                       r.Int(*rew, "coinsAds", "reward", 0, ContentLoader::MaxCoins, "coins").value_or(50)));
        }
    }

    std::vector<LibraryAlias> aliases;
    if (const Json* list = r.Member(root, "aliases", "", true)) {
        if (!list->is_array() || list->empty()) {
            r.Error("aliases", "must be a list with at least one entry");
        } else {
            std::set<LanguageId> seen;
            for (size_t i = 0; i < list->size(); ++i) {
                std::string at = "aliases[" + std::to_string(i) + "]";
                const Json& entry = (*list)[i];
                if (!entry.is_object()) {
                    r.Error(at, "must be an object");
                    continue;
                }
                r.UnknownKeys(entry, at, {"language", "name", "description"});
                auto code = r.String(entry, "language", at, true, true);
                auto name = r.String(entry, "name", at, true, true);
                auto description = r.String(entry, "description", at, false, false);
                std::optional<LanguageId> language =
                    code ? r.Language(*code, at + ".language") : std::nullopt;
                // This is only a warning, and the entry is still added below, after the first one
                // for that language. The order of the list therefore matters to whoever looks up a
                // name.
                if (language && !seen.insert(*language).second)
                    r.Warning(at, "a second entry for the same language is never used");
                if (language && name)
                    aliases.emplace_back(*language, *name, description.value_or(""));
            }
        }
    }
    pack->SetAliases(std::move(aliases));

    std::vector<std::unique_ptr<Round>> rounds;
    if (const Json* list = r.Member(root, "rounds", "", true)) {
        // Unlike the aliases, an empty list of rounds is accepted.
        if (!list->is_array()) {
            r.Error("rounds", "must be a list");
        } else {
            std::set<std::string> ids;
            // The languages found in at least one round. Every round is later held against this
            // set.
            std::set<LanguageId> offered;
            std::vector<std::vector<LanguageId>> perRound;
            for (size_t i = 0; i < list->size(); ++i) {
                std::string at = "rounds[" + std::to_string(i) + "]";
                std::vector<LanguageId> languages;
                auto round = ReadRound(r, (*list)[i], at, languages);
                offered.insert(languages.begin(), languages.end());
                // Added before the null check, even for a round that could not be read, so that
                // index i here stays the index in the file and the messages below name the right
                // round.
                perRound.push_back(languages);
                if (!round)
                    continue;
                // The repeated round is still kept, which has no effect, since the error rejects
                // the pack.
                if (!ids.insert(round->ID()).second)
                    r.Error(at + ".id", "the round ID '" + round->ID() + "' is used twice in this pack");
                rounds.push_back(std::move(round));
            }
            // This needs a second pass because a language may first appear in the last round. If
            // rounds[0] has en and ru and rounds[1] only en, rounds[1] is reported for lacking ru.
            for (size_t i = 0; i < perRound.size(); ++i)
                for (LanguageId language : offered)
                    if (std::find(perRound[i].begin(), perRound[i].end(), language) == perRound[i].end())
                        r.Error("rounds[" + std::to_string(i) + "].answers",
                                "has no answers in " + engine::LanguageName(language) +
                                    ", which other rounds of the pack offer");
        }
    }
    pack->SetRounds(std::move(rounds));
    // Tested only now, so that one run reports the problems of all parts of the pack.
    if (r.Failed())
        return nullptr;
    return pack;
}

// Loads the packs the catalogue lists, in its order. A bad entry or pack costs only itself; a
// catalogue that cannot be used gives an empty database.
ContentLoadResult ContentLoader::LoadCatalogue(const std::string& catalogueFile)
{
    ContentLoadResult result;
    // Made first, so that the early returns below hand back an empty database and not null.
    result.database = std::make_unique<Database>();
    auto text = engine::Resources::ReadFile(catalogueFile);
    if (!text) {
        result.problems.push_back({catalogueFile, "", "cannot read the catalogue file", false});
        return result;
    }
    auto parsed = ParseText(*text, catalogueFile, result.problems);
    if (!parsed)
        return result;
    PackReader r(catalogueFile, result.problems);
    // Member is asked only if the root is an object, so any other root gets the one error below
    // and not a "missing" as well.
    const Json* packs = parsed->is_object() ? r.Member(*parsed, "packs", "", true) : nullptr;
    if (!parsed->is_object())
        r.Error("", "the catalogue holds one object with the list \"packs\"");
    if (!packs)
        return result;
    if (!packs->is_array()) {
        r.Error("packs", "must be a list of pack file names");
        return result;
    }
    r.UnknownKeys(*parsed, "", {"packs"});

    fs::path folder = fs::path(catalogueFile).parent_path();
    std::set<std::string> packIds;
    std::vector<std::unique_ptr<Library>> libraries;
    for (size_t i = 0; i < packs->size(); ++i) {
        std::string at = "packs[" + std::to_string(i) + "]";
        const Json& entry = (*packs)[i];
        if (!entry.is_string() || entry.get<std::string>().empty()) {
            r.Error(at, "must be a pack file name");
            continue;
        }
        fs::path name(entry.get<std::string>());
        // Names are taken relative to the catalogue's folder. "easy/a.json" is accepted, while
        // "../a.json" and "x/../a.json" are refused. Whole path parts are compared, so "a..b.json"
        // is accepted too.
        bool escapes = name.is_absolute();
        for (const auto& part : name)
            escapes = escapes || part == "..";
        if (escapes) {
            r.Error(at, "'" + name.string() + "' leaves the catalogue's folder");
            continue;
        }
        std::string file = (folder / name).string();
        auto packText = engine::Resources::ReadFile(file);
        if (!packText) {
            // Added directly and not through the reader, which would name the catalogue as the
            // file instead of the pack.
            result.problems.push_back({file, "", "cannot read the pack file (listed at " + at + ")", false});
            continue;
        }
        auto pack = ParsePack(*packText, file, result.problems);
        if (!pack)
            continue;
        // The first pack with an ID keeps it. A pack that failed to parse never gets this far, so
        // its ID stays free for a later one.
        if (!packIds.insert(pack->ID()).second) {
            result.problems.push_back(
                {file, "id", "the pack ID '" + pack->ID() + "' is already used by an earlier pack; left out",
                 false});
            continue;
        }
        libraries.push_back(std::move(pack));
    }
    result.database->SetLibraries(std::move(libraries));
    return result;
}

} // namespace Quillmere::Library
