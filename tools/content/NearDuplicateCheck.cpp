/*
 * Finds rounds that ask nearly the same thing as an earlier round, by comparing the content words
 * of their answers. Each answer is split into folded words, stripped of stop words and cut to
 * short stems; the stems become numbers in a sorted set, and two sets are alike when their overlap
 * is large compared with their union. The numbering is shared by all packs of one call, which is
 * what makes sets from different packs comparable. All rounds are collected first and then
 * compared pair by pair within one language, and each match is reported at the later round.
 */
#include "tools/content/NearDuplicateCheck.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>

namespace content {

using Json = engine::json::Json;

namespace {

// Letters kept in a stem: enough to tell words apart, few enough to see through endings.
constexpr size_t StemLength = 5;

// Words that carry no idea of their own: two rounds sharing them share only their grammar.
const std::set<std::string, std::less<>>& StopWords()
{
    // Words are looked up here whole, before they are cut to a stem, so each form needs its own
    // entry: "day" does not cover "days". Words under three letters are dropped by length anyway
    // and need no entry.
    static const std::set<std::string, std::less<>> words = {
        // English
        "the",
        "and",
        "for",
        "with",
        "from",
        "into",
        "onto",
        "over",
        "under",
        "about",
        "are",
        "been",
        "being",
        "was",
        "were",
        "its",
        "your",
        "you",
        "yours",
        "their",
        "they",
        "them",
        "our",
        "ours",
        "mine",
        "his",
        "her",
        "hers",
        "this",
        "that",
        "these",
        "those",
        "than",
        "then",
        "too",
        "very",
        "just",
        "only",
        "also",
        "ever",
        "never",
        "always",
        "again",
        "every",
        "each",
        "any",
        "some",
        "not",
        "all",
        "more",
        "most",
        "less",
        "one",
        "ones",
        "own",
        "get",
        "got",
        "have",
        "has",
        "had",
        "can",
        "could",
        "would",
        "will",
        "should",
        "does",
        "did",
        "make",
        "made",
        "day",
        "days",
        "time",
        "times",
        "while",
        "when",
        "where",
        "what",
        "which",
        "who",
        "whom",
        "how",
        "there",
        "here",
        "out",
        "off",
        "back",
        "well",
        "still",
        "yet",
        "both",
        "either",
        "same",
        "other",
        "another",
        "without",
        "within",
        "much",
        "many",
        "like",
        "thing",
        "things",
        "way",
        "instead",
        "anything",
        "everything",
        "something",
        "nothing",
        "anyone",
        "everyone",
        "someone",
        "whole",
        "rest",
        "life",
        "year",
        "years",
        "week",
        "weeks",
        "first",
        "last",
        "once",
        "twice",
        "next",
        "really",
        "even",
        "able",
        "through",
        "after",
        "before",
        "around",
        "whenever",
        // Russian
        "или",
        "для",
        "без",
        "при",
        "про",
        "через",
        "под",
        "над",
        "что",
        "чтобы",
        "как",
        "это",
        "этот",
        "эта",
        "эти",
        "всё",
        "все",
        "всех",
        "всем",
        "всегда",
        "никогда",
        "больше",
        "меньше",
        "каждый",
        "каждую",
        "каждое",
        "каждой",
        "каждого",
        "каждом",
        "каждые",
        "свой",
        "своё",
        "свою",
        "свои",
        "своих",
        "своим",
        "своей",
        "своего",
        "своём",
        "себе",
        "себя",
        "собой",
        "тебе",
        "тебя",
        "твой",
        "твоя",
        "твоё",
        "твои",
        "они",
        "его",
        "её",
        "их",
        "мне",
        "меня",
        "раз",
        "день",
        "дня",
        "дней",
        "год",
        "года",
        "лет",
        "жизнь",
        "жизни",
        "всю",
        "весь",
        "вся",
        "любой",
        "любую",
        "любое",
        "любые",
        "любого",
        "любом",
        "один",
        "одна",
        "одно",
        "одну",
        "одного",
        "можно",
        "нельзя",
        "только",
        "ещё",
        "уже",
        "даже",
        "так",
        "там",
        "тут",
        "где",
        "когда",
        "кто",
        "чем",
        "если",
        "будет",
        "быть",
        "есть",
        "очень",
        "снова",
        "опять",
        "навсегда",
        "сразу",
        "вместо",
        "вместе",
        "тоже",
        "также",
        "самый",
        "самое",
        "самая",
        "самую",
        "такой",
        "такое",
        "какой",
        "какое",
        "неделю",
        "недели",
        "после",
        "перед",
        "вокруг",
        "потом",
        "сначала",
        "никому",
        "никого",
        "ничего",
        "нибудь",
        "хоть",
    };
    return words;
}

// Decodes UTF-8 and lower-cases Latin and Cyrillic letters (ё counts as е); anything else that
// is not a letter or digit splits words.
std::vector<std::u32string> Words(std::string_view text)
{
    std::vector<std::u32string> words;
    std::u32string word;
    // Ends the current word, if there is one. A string that was moved from has unspecified
    // contents, so it is cleared before the next word starts.
    auto flush = [&] {
        if (!word.empty())
            words.push_back(std::move(word));
        word.clear();
    };
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes the character has, and the masks keep its payload
        // bits. For я (D1 8F) the length is 2, the lead gives 0x11, and the second byte makes it
        // 0x44F. The bound in the loop below keeps a character cut off at the end of the text from
        // reading past it.
        size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        // Capitals lie 0x20 below their small letters in both alphabets. Ё and ё lie outside the
        // main Cyrillic range and are mapped to е by hand, so the two common spellings of a word
        // compare equal.
        if (cp >= U'A' && cp <= U'Z')
            cp += 0x20;
        else if (cp >= 0x0410 && cp <= 0x042F)
            cp += 0x20;
        else if (cp == 0x0401 || cp == 0x0451)
            cp = 0x0435;
        // Accented Latin letters are not in these ranges and split words like punctuation does:
        // "café" gives "caf".
        bool letter =
            (cp >= U'a' && cp <= U'z') || (cp >= U'0' && cp <= U'9') || (cp >= 0x0430 && cp <= 0x044F);
        if (letter)
            word += cp;
        else
            flush();
    }
    // A text that ends in a letter has no separator to finish its last word.
    flush();
    return words;
}

// Writes one or two bytes per character, which is enough up to U+07FF. The words built above hold
// only ASCII and Cyrillic up to U+044F; if they ever kept letters beyond that limit, longer
// sequences would be needed here.
std::string Utf8(const std::u32string& text)
{
    std::string out;
    for (char32_t cp : text) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// A set of content words, each word given as its number in the check's own word list, sorted:
// every round is compared with every other, and numbers compare faster than the words.
using WordSet = std::vector<uint32_t>;

// The original text is kept for the messages, while only the word set is compared.
struct Answer
{
    std::string text;
    WordSet words;
};

// One round in one language, so a round with two translations gives two entries.
struct RoundEntry
{
    // Points at the name inside the caller's pack list, so entries must not outlive that list.
    // Rounds of the same pack share the address, which is how they are recognized later.
    const std::string* file;
    size_t index;
    std::string id;
    std::string language;
    Answer a, b;
    // The words of both answers together, for matches that show only across the whole round.
    WordSet all;
};

// Both sets are sorted, so one walk through the two counts what they have in common.
size_t Shared(const WordSet& x, const WordSet& y)
{
    // Needs sets that are sorted and free of repeats. For {1, 4, 7} and {4, 7, 9} the walk passes
    // over 1, counts 4 and 7, and ends with 2 when the first set runs out.
    size_t n = 0;
    for (auto i = x.begin(), j = y.begin(); i != x.end() && j != y.end();) {
        if (*i < *j) {
            ++i;
        } else if (*j < *i) {
            ++j;
        } else {
            ++n, ++i, ++j;
        }
    }
    return n;
}

// "Most" of the words of two texts: at least two in common, and the common ones at least 60 %
// of all the distinct words the two hold between them.
bool MostShared(const WordSet& x, const WordSet& y, size_t atLeast)
{
    // Every round is held against every other, so the pairs whose sizes alone rule it out are
    // left before counting: at most the smaller set is shared, and then the union is the larger.
    const size_t smaller = std::min(x.size(), y.size()), larger = std::max(x.size(), y.size());
    // 60 % is written as 3/5 and multiplied out, so no division or rounding is involved. Sizes 2
    // and 4 are rejected (10 < 12), while 3 and 5 still have to be counted (15 is not less than
    // 15).
    if (smaller < atLeast || smaller * 5 < larger * 3)
        return false;
    size_t shared = Shared(x, y);
    // Shared words are in both sizes, so they are subtracted once to get the union. Sets of 3 and
    // 4 words sharing 3 have a union of 4 and pass (15 >= 12); two sets of 3 sharing 2 also have a
    // union of 4 but fail (10 < 12).
    size_t together = x.size() + y.size() - shared;
    return shared >= atLeast && shared * 5 >= together * 3;
}

std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}

} // namespace

// Returns the stems in text order, repeats included. "The biggest pizzas" gives "bigge" and
// "pizza", so a singular "pizza" elsewhere matches it.
std::vector<std::string> NearDuplicateCheck::ContentWords(std::string_view text)
{
    // The stop words in the spelling the words are compared in (lower case, ё as е).
    static const std::set<std::u32string> stop = [] {
        // The list goes through the same splitting and folding as the texts. Without that, an
        // entry written with ё could not match, because the texts no longer contain that letter.
        std::set<std::u32string> out;
        for (const auto& word : StopWords())
            for (auto& folded : Words(word))
                out.insert(std::move(folded));
        return out;
    }();
    std::vector<std::string> out;
    // The length is counted in characters and not in bytes, so the limits of three and five mean
    // the same for Russian and English.
    for (const auto& word : Words(text))
        if (word.size() >= 3 && !stop.contains(word))
            out.push_back(Utf8(word.substr(0, StemLength)));
    return out;
}

void NearDuplicateCheck::Check(const std::vector<PackFile>& packs, std::vector<ContentProblem>& problems)
{
    std::vector<RoundEntry> entries;
    // Gives each distinct stem a number, for all packs and languages of this call.
    std::map<std::string, uint32_t> numbers;
    auto wordSet = [&numbers](const std::string& text) {
        WordSet out;
        // The size is taken before the insertion, so new stems are numbered 0, 1, 2 and so on. A
        // stem already known keeps its number, and the new one is discarded.
        for (const auto& word : ContentWords(text))
            out.push_back(numbers.emplace(word, static_cast<uint32_t>(numbers.size())).first->second);
        // Numbers follow first appearance and not the order in this text, so the set has to be
        // sorted before repeats can be removed; the counting and the union both rely on this.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    };
    for (const auto& pack : packs) {
        // Packs, rounds and answers of an unexpected shape are passed over here without a problem
        // being added.
        auto rounds = pack.json.find("rounds");
        if (rounds == pack.json.end() || !rounds->is_array())
            continue;
        for (size_t i = 0; i < rounds->size(); ++i) {
            const Json& round = (*rounds)[i];
            if (!round.is_object())
                continue;
            auto answers = round.find("answers");
            if (answers == round.end() || !answers->is_object())
                continue;
            // The key is tested before it is read, because indexing a constant JSON object with a
            // missing key is undefined. A round without a usable id is later named by its position
            // alone.
            std::string id =
                round.contains("id") && round["id"].is_string() ? round["id"].get<std::string>() : "";
            for (auto language = answers->begin(); language != answers->end(); ++language) {
                // The comparison works on exactly two answers, so any other number is left out.
                if (!language->is_array() || language->size() != 2)
                    continue;
                // An answer is either a plain string or an object with a "text" string. Anything
                // else gives an empty text, whose empty word set is too small to match.
                auto text = [](const Json& answer) -> std::string {
                    if (answer.is_string())
                        return answer.get<std::string>();
                    if (answer.is_object() && answer.contains("text") && answer["text"].is_string())
                        return answer["text"].get<std::string>();
                    return {};
                };
                RoundEntry entry{&pack.file, i, id, language.key(), {}, {}, {}};
                entry.a.text = text((*language)[0]);
                entry.b.text = text((*language)[1]);
                entry.a.words = wordSet(entry.a.text);
                entry.b.words = wordSet(entry.b.text);
                // Both inputs are sorted, as the union requires, and a word found in both answers
                // is written once.
                std::set_union(entry.a.words.begin(), entry.a.words.end(), entry.b.words.begin(),
                               entry.b.words.end(), std::back_inserter(entry.all));
                entries.push_back(std::move(entry));
            }
        }
    }
    // Each pair is visited once, with the later round as the one to report. The work grows with
    // the square of the number of entries, which is why the comparison itself is kept cheap.
    for (size_t j = 0; j < entries.size(); ++j) {
        const RoundEntry& later = entries[j];
        for (size_t i = 0; i < j; ++i) {
            const RoundEntry& earlier = entries[i];
            // This also keeps the translations of one round from being compared with each other.
            if (earlier.language != later.language)
                continue;
            std::string what;
            // Tries all four pairings, so a repeated answer is found even when it moved to the
            // other side. Only the first match is kept, which leaves at most one problem per pair
            // of rounds.
            for (const Answer* x : {&later.a, &later.b})
                for (const Answer* y : {&earlier.a, &earlier.b})
                    if (what.empty() && MostShared(x->words, y->words, 2))
                        what = "the answer " + Quote(x->text) + " shares most of its content words with " +
                               Quote(y->text);
            // Catches rounds whose words are divided differently between the answers. With {1, 2}
            // and {3} against {1} and {2, 3}, no two answers share two words, but the rounds as a
            // whole share all three.
            if (what.empty() && MostShared(later.all, earlier.all, 3))
                what = "its answers share most of their content words with " + Quote(earlier.a.text) + " / " +
                       Quote(earlier.b.text);
            if (what.empty())
                continue;
            // Builds the pointer to the earlier round, such as "r7, rounds[3]", and puts the file
            // name in only when the two rounds are in different packs.
            std::string other = earlier.id.empty() ? "" : earlier.id + ", ";
            other += (earlier.file == later.file ? "" : *earlier.file + ": ") + "rounds[" +
                     std::to_string(earlier.index) + "]";
            problems.push_back({*later.file,
                                "rounds[" + std::to_string(later.index) + "].answers." + later.language,
                                what + " (" + other + "); two rounds should not ask the same thing", true});
        }
    }
}

} // namespace content
