/*
 * Checks the key list and the message tables against each other and against the values the code
 * formats into the texts. Everything is matched by position: message i of a table belongs to key i
 * of the library. The key list is therefore read first and then handed to the check of each table;
 * when it cannot be used, the tables are still opened, but only their outer structure is checked.
 * Each text then goes through a placeholder scan, which depends on how many values the code
 * supplies for its key. Findings are appended to the caller's problem list and checking goes on
 * where it can.
 */
#include "tools/content/MessageTableCheck.h"

#include "engine/core/LanguageId.h"
#include "engine/core/Resources.h"
#include "engine/json/Mapper.h"
#include "game/Localization/CountText.h"
#include "game/Localization/MessageFormat.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

namespace content {

namespace fs = std::filesystem;
using Json = engine::json::Json;

const std::vector<std::string>& CodeKey::ValuesFor(const std::string& language) const
{
    // An empty Russian list means the same values as elsewhere, so Russian then falls through to
    // the common list too. The result refers into this key and is valid only as long as the key
    // is.
    if (!russianValues.empty() && language == engine::LanguageName(engine::LanguageId::Russian))
        return russianValues;
    return values;
}

// The place of a description in its list is the placeholder number: for Profile.Pack, {2} is the
// share in percent. An entry with two empty lists is a text the code looks up but formats nothing
// into, so its text may hold no braces. The order here must follow the order in which the code
// passes its values.
const std::vector<CodeKey>& MessageTableCheck::CodeKeys()
{
    // The screens pass their numbers in these orders; the two statistics keys take theirs in
    // opposite orders on purpose, so each side's text reads share-then-count in its own way.
    static const std::vector<CodeKey> keys = {
        {"Gameplay.Stats.Left",
         {"answer B's share in percent", "the votes for B", "the noun for that many votes: vote or votes"},
         {"answer B's share in percent", "the votes for B",
          "the noun for that many votes: голос, голоса or голосов"}},
        {"Gameplay.Stats.Right",
         {"the votes for A", "answer A's share in percent", "the noun for that many votes: vote or votes"},
         {"the votes for A", "answer A's share in percent",
          "the noun for that many votes: голос, голоса or голосов"}},
        {"Gameplay.Preview.Package", {}, {}},
        {"Gameplay.Preview.Complete", {}, {}},
        {"Gameplay.Results.Together",
         {"the rounds answered with the majority", "the rounds in the pack"},
         {}},
        {"Gameplay.Results.Against",
         {"the rounds answered against the majority", "the rounds in the pack"},
         {}},
        {"Selection.Description",
         {"the rounds in the pack", "the noun for that number: question or questions"},
         {"the rounds in the pack", "the noun form for that number: Вопрос, Вопроса or Вопросов"}},
        {"Preview.Ads.Cancelled", {}, {}},
        {"Preview.Buy.Dialogue", {"the pack's price in coins"}, {}},
        {"Preview.Details.New", {"the rounds in the pack", "the pack's reward in coins"}, {}},
        {"Preview.Details.Progress",
         {"the rounds answered", "the rounds in the pack", "the pack's reward in coins"},
         {}},
        {"Preview.Details.Complete", {"the rounds in the pack"}, {}},
        {"Gameplay.Results.CollectAmount", {"the pack's reward in coins"}, {}},
        {"Gameplay.Results.CollectAdsAmount", {"the pack's reward with an advertisement"}, {}},
        {"Settings.Percent", {"a comfort setting in percent"}, {}},
        {"Share.Split", {"the answer's share in percent", "the votes for it"}, {}},
        {"Share.Saved", {"the file the card was saved to"}, {}},
        {"Share.Failed", {"why the card could not be saved"}, {}},
        {"Party.PackLine", {"the pack's name", "the rounds in the pack"}, {}},
        {"Party.DefaultName", {"the player's number"}, {}},
        {"Party.PassTo", {"the next player's name"}, {}},
        {"Party.HandOverHint", {"the next player's name"}, {}},
        {"Party.Round", {"the round's number", "the rounds in the pack"}, {}},
        {"Party.Turn", {"the player's name"}, {}},
        {"Party.Share", {"the answer's share of the world in percent", "the answer's world votes"}, {}},
        {"Party.GroupSplit",
         {"the players who picked A", "the players who picked B", "A's share of the world in percent",
          "B's share of the world in percent"},
         {}},
        {"Party.Summary.Pair",
         {"the names of the closest pairs", "the rounds they agreed on", "the rounds played"},
         {}},
        {"Party.Summary.PairNames", {"one player's name", "the other's"}, {}},
        {"Party.Summary.Contrarian",
         {"the contrarians' names", "the rounds they sided with the world", "the rounds with world votes"},
         {}},
        {"Party.Summary.Group",
         {"the rounds most of the group sided with the world", "the rounds with world votes"},
         {}},
        {"Party.Summary.Player",
         {"the player's name", "the rounds the player sided with the world", "the rounds with world votes"},
         {}},
        {"Party.Summary.PairLine",
         {"one player's name", "the other's", "the rounds they agreed on", "the rounds played"},
         {}},
        {"Profile.Summary",
         {"the share of the answered rounds that sided with the majority, in percent",
          "the answered rounds that have world votes"},
         {}},
        {"Profile.Contrarian.Note",
         {"the share of the world that picked the same answer, in percent", "the pack's name"},
         {}},
        {"Profile.Pack",
         {"the pack's answered rounds that sided with the majority",
          "the pack's answered rounds that have world votes", "that share in percent"},
         {}},
    };
    // The table is built on the first call and then lives until the program ends, so pointers to
    // its entries may be kept.
    return keys;
}

// The names come from the engine, because they are compared with the file names of the tables
// letter for letter.
const std::vector<std::string>& MessageTableCheck::RequiredLanguages()
{
    static const std::vector<std::string> languages = {engine::LanguageName(engine::LanguageId::English),
                                                       engine::LanguageName(engine::LanguageId::Russian)};
    return languages;
}

namespace {

// The 1-based character (not byte) position of a byte offset, as an editor shows it.
size_t CharacterAt(const std::string& text, size_t byte)
{
    // A UTF-8 continuation byte has the form 10xxxxxx and belongs to the character before it, so
    // it is not counted. In "é{" the brace is at byte 2, but only the first of the two bytes of é
    // counts, which gives character 2.
    size_t count = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i)
        count += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

std::string Position(const std::string& text, size_t byte)
{
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < byte && i < text.size(); ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    std::string rest = text.substr(lineStart, byte - lineStart);
    return "line " + std::to_string(line) + ", column " + std::to_string(CharacterAt(rest, rest.size()));
}

// Returns the parsed object, or nothing after adding exactly one problem, so callers can simply
// return when they get nothing. `what` names the kind of file in the messages.
std::optional<Json> ReadJson(const std::string& file, const std::string& what,
                             std::vector<ContentProblem>& problems)
{
    auto text = engine::Resources::ReadFile(file);
    if (!text) {
        problems.push_back({file, "", "cannot read " + what, false});
        return std::nullopt;
    }
    // The syntax error type derives from the general JSON exception, so it has to be caught first;
    // otherwise its byte position would be lost.
    try {
        Json json = Json::parse(*text);
        if (!json.is_object()) {
            problems.push_back(
                {file, "", what + " holds one object, not " + std::string(json.type_name()), false});
            return std::nullopt;
        }
        return json;
    } catch (const Json::parse_error& e) {
        std::string message = e.what();
        // The library puts its own error number and position in front of the reason. Only the part
        // from "syntax error" on is kept, since the position is given separately; without that
        // phrase the whole message is used.
        auto cut = message.find("syntax error");
        // The reader counts bytes from 1 and gives 0 when it has no position. The test keeps the
        // unsigned subtraction from wrapping around to a huge offset.
        problems.push_back({file, Position(*text, e.byte > 0 ? e.byte - 1 : 0),
                            cut == std::string::npos ? message : message.substr(cut), false});
    } catch (const Json::exception& e) {
        // Valid syntax the reader still cannot hold, such as a number past any double (8E880).
        std::string message = e.what();
        // Drops the bracketed exception name that the library puts at the start of its messages.
        auto cut = message.find("] ");
        problems.push_back({file, "", cut == std::string::npos ? message : message.substr(cut + 2), false});
    }
    return std::nullopt;
}

void UnknownKeys(const Json& object, const std::string& file, std::initializer_list<const char*> known,
                 std::vector<ContentProblem>& problems)
{
    // The comparison is exact, so a known key written in another case is reported as unknown.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }))
            problems.push_back({file, it.key(), "unknown key, ignored", true});
}

// White space or a line break at either end, including the two characters backslash-n that
// key-bound labels turn into a line break.
bool Untrimmed(const std::string& text)
{
    // The edges are strings and not single characters because the no-break space takes two bytes
    // in UTF-8 (C2 A0) and the written-out line break is two characters. An empty text counts as
    // trimmed; callers report it separately.
    for (std::string_view edge : {" ", "\t", "\n", "\r", "\xC2\xA0", "\\n"})
        if (text.starts_with(edge) || text.ends_with(edge))
            return true;
    return false;
}

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// "{0} (the pack's price in coins) and {1} (...)", for messages about what the code supplies.
std::string DescribeValues(const std::vector<std::string>& values)
{
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        // The last value is joined with "and", the ones before it with commas: three values read
        // "{0} (x), {1} (y) and {2} (z)".
        if (i > 0)
            out += i + 1 == values.size() ? " and " : ", ";
        out += "{" + std::to_string(i) + "} (" + values[i] + ")";
    }
    return out;
}

// What one walk over a text found. While `problems` is empty, `used` holds the number of each
// placeholder in the text; once there is a problem, it may be incomplete.
struct PlaceholderScan
{
    // Ordered and without repeats, so a placeholder used twice counts once and the first element
    // is the lowest number.
    std::set<size_t> used;
    std::vector<std::string> problems;
    // Set by any brace, doubled ones included, because a text that is never formatted would show
    // those as well.
    bool braces = false;
};

// Reads one argument ID of a replacement field: the part between '{' and ':' or '}'.
void ReadArgId(const std::string& id, const std::string& field, size_t position, PlaceholderScan& scan)
{
    // `field` and `position` describe the outer placeholder even when the ID comes from a field
    // nested in its format spec, so the message points at something the translator can find.
    std::string at = Quoted(field) + " at character " + std::to_string(position);
    // This has to come before the digit test: that test is true for an empty string, and
    // converting an empty string to a number throws.
    if (id.empty()) {
        scan.problems.push_back(at + " has no number: write numbered placeholders such as {0}");
        return;
    }
    if (std::all_of(id.begin(), id.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        // Anything this long is out of range anyway; keep it from overflowing.
        scan.used.insert(id.size() > 6 ? 999999 : std::stoul(id));
        return;
    }
    scan.problems.push_back(
        at + " is not a numbered placeholder: the code supplies numbered values ({0}, {1}, ...)");
}

// Walks fmt's replacement fields. Literal braces are doubled; a field is '{' ID [':' SPEC] '}',
// and SPEC may hold fields of its own.
PlaceholderScan ScanPlaceholders(const std::string& text)
{
    // A traced example: in "{0:{1}}" the outer field ends at the last brace, its inside is
    // "0:{1}", the part before the colon gives ID 0, and the spec "{1}" gives ID 1, so both values
    // count as used.
    PlaceholderScan scan;
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c != '{' && c != '}') {
            ++i;
            continue;
        }
        scan.braces = true;
        // A doubled brace is a literal one, so both characters are skipped together. "{{0}}" thus
        // uses no value at all.
        if (i + 1 < text.size() && text[i + 1] == c) {
            i += 2;
            continue;
        }
        size_t position = CharacterAt(text, i);
        if (c == '}') {
            scan.problems.push_back("'}' at character " + std::to_string(position) +
                                    " closes no placeholder (write '}}' for a literal brace)");
            // A stray closing brace does not hide what follows, so the walk goes on and can report
            // further problems in the same text.
            ++i;
            continue;
        }
        size_t end = std::string::npos;
        size_t depth = 0;
        // Looks for the brace that closes this field, counting nested ones. The walk starts on an
        // opening brace and stops as soon as the depth returns to 0, so the depth cannot drop
        // below zero. In "{0}}}" the field ends at the first closing brace, and the other two are
        // then read as a literal brace.
        for (size_t j = i; j < text.size(); ++j) {
            if (text[j] == '{') {
                ++depth;
            } else if (text[j] == '}' && --depth == 0) {
                end = j;
                break;
            }
        }
        if (end == std::string::npos) {
            scan.problems.push_back(
                "'{' at character " + std::to_string(position) +
                " opens a placeholder that is never closed (write '{{' for a literal brace)");
            // With no closing brace there is no telling where the field was meant to end, so the
            // rest of the text is not scanned.
            break;
        }
        std::string field = text.substr(i, end - i + 1);
        std::string inner = field.substr(1, field.size() - 2);
        size_t colon = inner.find(':');
        // Without a colon the whole inside is the ID, since taking a substring up to "not found"
        // takes everything.
        ReadArgId(inner.substr(0, colon), field, position, scan);
        if (colon != std::string::npos) {
            // Fields nested in the format spec (a width taken from an argument) use IDs too.
            std::string spec = inner.substr(colon + 1);
            // The search goes on just behind each opening brace, so several fields in one spec are
            // all read. An ID ends at a colon or a closing brace, whichever comes first.
            for (size_t open = spec.find('{'); open != std::string::npos; open = spec.find('{', open + 1)) {
                size_t close = spec.find_first_of(":}", open);
                if (close != std::string::npos)
                    ReadArgId(spec.substr(open + 1, close - open - 1), field, position, scan);
            }
        }
        i = end + 1;
    }
    return scan;
}

// Looks for an exact match from the front. An index of 0 still counts as found when the result is
// tested, because the test asks whether there is a value and not what it is.
std::optional<size_t> Find(const std::vector<std::string>& list, const std::string& value)
{
    auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end())
        return std::nullopt;
    return static_cast<size_t>(it - list.begin());
}

// The key list, or none when the library cannot be used at all. Entries that are not strings
// stay in the list as empty keys, so that positions still line up with the messages.
std::optional<std::vector<std::string>> ReadKeys(const std::string& file,
                                                 std::vector<ContentProblem>& problems)
{
    auto json = ReadJson(file, "the language library", problems);
    if (!json)
        return std::nullopt;
    UnknownKeys(*json, file, {"Keys"}, problems);
    auto it = json->find("Keys");
    // The missing key has to be tested first, because the end iterator must not be dereferenced.
    // The message below makes the same distinction.
    if (it == json->end() || !it->is_array()) {
        problems.push_back(
            {file, "Keys", it == json->end() ? "missing" : "must be a list of key names", false});
        return std::nullopt;
    }
    std::vector<std::string> keys;
    // Maps each key to the position where it first appeared.
    std::map<std::string, size_t> first;
    for (size_t i = 0; i < it->size(); ++i) {
        const Json& entry = (*it)[i];
        std::string where = "Keys[" + std::to_string(i) + "]";
        if (!entry.is_string()) {
            problems.push_back(
                {file, where, std::string("must be a string, not ") + entry.type_name(), false});
            keys.emplace_back();
            continue;
        }
        std::string key = entry.get<std::string>();
        keys.push_back(key);
        // An empty key keeps its place in the list but is left out of the duplicate check, so
        // several blank entries do not also report each other.
        if (key.empty()) {
            problems.push_back({file, where, "the key is empty", false});
            continue;
        }
        if (Untrimmed(key))
            problems.push_back(
                {file, where, "the key " + Quoted(key) + " has white space at the start or end", false});
        // Inserting does not replace an existing entry, so later copies are all measured against
        // the first one: a key at positions 0, 3 and 5 is reported at 3 and at 5, both times
        // pointing to Keys[0].
        auto [earlier, fresh] = first.emplace(key, i);
        if (!fresh)
            problems.push_back({file, where,
                                "duplicate key " + Quoted(key) + ", already at Keys[" +
                                    std::to_string(earlier->second) + "] (the game keeps the first text)",
                                false});
    }
    // The check in the other direction: each key used by the code must be in the library. The
    // match is exact, so a key with a stray space is reported both for the space and as missing.
    for (const auto& code : MessageTableCheck::CodeKeys())
        if (!Find(keys, code.key))
            problems.push_back(
                {file, "Keys", "the key " + Quoted(code.key) + " is missing; the game looks it up", false});
    return keys;
}

// Returns null for a key the code formats nothing into, and for the blank keys that stand in for
// unusable entries. The pointer refers into the static table.
const CodeKey* FindCodeKey(const std::string& key)
{
    for (const auto& code : MessageTableCheck::CodeKeys())
        if (code.key == key)
            return &code;
    return nullptr;
}

// The platform language with this exact name, and failing that one whose name differs only in
// case (for a hint).
std::pair<bool, std::string> PlatformLanguage(const std::string& name)
{
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    std::string similar;
    // Walks the language numbers 1 to 63 and skips those the engine answers with "Unknown". A
    // language numbered 64 or higher would not be found, so the bound has to grow with the
    // engine's list.
    for (int32_t id = 1; id < 64; ++id) {
        std::string candidate = engine::LanguageName(static_cast<engine::LanguageId>(id));
        if (candidate == "Unknown")
            continue;
        // An exact match ends the search at once. A name that differs only in case is merely
        // remembered, because a later number may still match exactly.
        if (candidate == name)
            return {true, candidate};
        if (lower(candidate) == lower(name))
            similar = candidate;
    }
    return {false, similar};
}

// Checks one table. `keys` may be null when the library was unusable, and `language` decides
// whether the Russian value descriptions apply.
void CheckTable(const std::string& file, const std::string& language, const std::vector<std::string>* keys,
                std::vector<ContentProblem>& problems)
{
    auto json = ReadJson(file, "a message table", problems);
    if (!json)
        return;
    UnknownKeys(*json, file, {"LanguageName", "Messages"}, problems);
    if (auto name = json->find("LanguageName"); name == json->end())
        problems.push_back({file, "LanguageName", "missing (it names the language for translators)", true});
    else if (!name->is_string())
        problems.push_back(
            {file, "LanguageName", std::string("must be a string, not ") + name->type_name(), false});

    auto list = json->find("Messages");
    // A wrong LanguageName lets the check go on, but without a list of messages there is nothing
    // left to compare.
    if (list == json->end() || !list->is_array()) {
        problems.push_back(
            {file, "Messages", list == json->end() ? "missing" : "must be a list of texts", false});
        return;
    }
    // A message has no name of its own, so without the key list nothing can be said about a single
    // text.
    if (!keys)
        return;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& entry = (*list)[i];
        std::string where = "Messages[" + std::to_string(i) + "]";
        // Each surplus message is reported by itself, with its text, so that the one that shifted
        // the rest can be spotted. With 5 keys and 7 messages these are Messages[5] and
        // Messages[6].
        if (i >= keys->size()) {
            problems.push_back(
                {file, where,
                 "extra message " + (entry.is_string() ? Quoted(entry.get<std::string>()) : "") +
                     " with no key (the library has " + std::to_string(keys->size()) + " keys)",
                 false});
            continue;
        }
        const std::string& key = (*keys)[i];
        if (!key.empty())
            where += " (" + key + ")";
        if (!entry.is_string()) {
            problems.push_back(
                {file, where, std::string("must be a string, not ") + entry.type_name(), false});
            continue;
        }
        std::string text = entry.get<std::string>();
        // An empty text stops here, since otherwise each value it fails to use would be reported
        // as well.
        if (text.empty()) {
            problems.push_back({file, where, "the message is empty", false});
            continue;
        }
        if (Untrimmed(text))
            problems.push_back(
                {file, where, "the message has white space or a line break at the start or end", false});
        // A key the code does not format gets an empty value list, which makes the placeholder
        // check demand a text without any braces.
        const CodeKey* code = FindCodeKey(key);
        std::vector<std::string> none;
        for (const auto& problem :
             MessageTableCheck::PlaceholderProblems(text, code ? code->ValuesFor(language) : none))
            problems.push_back({file, where, problem, false});
    }
    // Runs only when the table is shorter than the key list, and starts at the first key without a
    // message. With 7 keys and 5 messages it reports Keys[5] and Keys[6].
    for (size_t i = list->size(); i < keys->size(); ++i)
        problems.push_back({file, "Messages",
                            "no message for the key " + Quoted((*keys)[i]) + " (Keys[" + std::to_string(i) +
                                "]): the table has " + std::to_string(list->size()) + " messages for " +
                                std::to_string(keys->size()) + " keys",
                            false});
}

} // namespace

// An empty result means the text fits its values. The steps go from the scan to the numbers used
// and last to the formatter, and the formatter is asked only when the earlier steps found nothing.
std::vector<std::string> MessageTableCheck::PlaceholderProblems(const std::string& text,
                                                                const std::vector<std::string>& values)
{
    PlaceholderScan scan = ScanPlaceholders(text);
    if (values.empty()) {
        if (!scan.braces)
            return {};
        // Names the lowest placeholder if there is one: "Costs {0}" under a key without values is
        // reported as showing {0} on screen. A text with only doubled or broken braces gets the
        // general wording.
        std::string shown = scan.used.empty() ? "a brace" : "{" + std::to_string(*scan.used.begin()) + "}";
        return {"the text is shown as written (the code formats no values into it), so " + shown +
                " would appear on screen"};
    }
    // A copy, because the loop over unused values below still has to know whether the scan itself
    // found anything.
    std::vector<std::string> problems = scan.problems;
    for (size_t index : scan.used)
        if (index >= values.size())
            problems.push_back("uses {" + std::to_string(index) + "}, but the code supplies only " +
                               DescribeValues(values));
    // A text that does not parse says nothing reliable about which values it uses.
    for (size_t index = 0; index < values.size() && scan.problems.empty(); ++index)
        if (!scan.used.count(index))
            problems.push_back("does not use {" + std::to_string(index) + "} (" + values[index] + ")");
    // A text already known to be wrong is not given to the formatter, which keeps one mistake from
    // being reported twice.
    if (!problems.empty())
        return problems;
    // The scan accepts any format spec; the game's formatter takes plain placeholders only, once
    // the plural fields have chosen their forms, and shows any other text as written.
    MessageFormat::Result formatted = MessageFormat::Apply(
        CountText::ChoosePluralForms(text, std::vector<std::string>(values.size(), "12")),
        std::vector<std::string>(values.size(), "12"));
    // Each value was replaced by the text "12" in both calls, so the number of values is right and
    // a failure comes from how the text is written.
    if (!formatted.ok)
        problems.push_back("cannot be formatted: " + formatted.error);
    return problems;
}

// Runs the whole check on one localization folder. The summary is returned in every case and holds
// whatever could be gathered, so success has to be judged by the problems and not by the summary.
MessageTableSummary MessageTableCheck::Check(const std::string& folder, std::vector<ContentProblem>& problems)
{
    MessageTableSummary summary;
    fs::path dir(folder);
    auto keys = ReadKeys((dir / "LanguageLibrary.json").string(), problems);
    // The count includes blank and duplicate entries, since each of them takes up a position.
    if (keys)
        summary.keys = keys->size();

    fs::path translations = dir / "Translations";
    // The calls given this error code report failures through it and do not throw.
    std::error_code ec;
    // Returning here leaves one problem for the missing folder, without a further one for each
    // required language.
    if (!fs::is_directory(translations, ec)) {
        problems.push_back({translations.string(), "", "missing: the folder of the message tables", false});
        return summary;
    }
    std::vector<fs::path> files;
    // Looks at the folder itself and not at its subfolders. An error ends the loop, and the files
    // collected so far are still checked.
    for (fs::directory_iterator it(translations, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            files.push_back(it->path());
    // The order in which a folder lists its files is unspecified; sorting gives the same report on
    // each run.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        // The extension is compared exactly, so "Russian.JSON" is passed over and Russian is then
        // also reported as missing.
        if (path.extension() != ".json") {
            problems.push_back(
                {path.string(), "", "not a message table (tables are .json files); not checked", true});
            continue;
        }
        std::string language = path.stem().string();
        auto [known, similar] = PlatformLanguage(language);
        // A table under an unknown name is still checked below, so its texts are already in order
        // once it is renamed.
        if (!known)
            problems.push_back({path.string(), "",
                                "no language is named " + Quoted(language) +
                                    ", so the game never selects this table" +
                                    (similar.empty() ? "" : " (names match exactly: " + similar + ")"),
                                true});
        // Added before the table is read, so a required table that exists but cannot be parsed is
        // reported for that and not also as missing.
        summary.languages.push_back(language);
        CheckTable(path.string(), language, keys ? &*keys : nullptr, problems);
    }
    // Runs after all files were seen, because only then is it certain that a language has no
    // table.
    for (const auto& language : RequiredLanguages())
        if (!Find(summary.languages, language))
            problems.push_back({(translations / (language + ".json")).string(), "",
                                "missing: the game offers " + language + ", so it needs this table", false});
    return summary;
}

} // namespace content
