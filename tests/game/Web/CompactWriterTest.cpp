/*
 * Holds the compact JSON writer to the output of the JSON library, byte for byte. Each record is
 * written twice, once directly by CompactWriter and once by mapping it to a document and dumping
 * that, and the two texts must be equal. Hand-made records cover the field kinds and awkward
 * strings, and the pack record covers a type the game saves.
 */
#include "engine/json/CompactWriter.h"
#include "engine/json/Mapper.h"
#include "game/Library/LibrarySavedInformation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using engine::json::CompactWriter;
using Quillmere::Library::LibrarySavedInformation;
using Quillmere::Library::Rounds::RoundStatistics;

namespace {

enum class Shade : int16_t
{
    Dark = -3,
    Light = 7
};

// Every kind of field the record mapper writes.
struct Everything
{
    std::string text;
    bool flag = false;
    int64_t wide = 0;
    uint64_t unsignedWide = 0;
    int8_t narrow = 0;
    double real = 0;
    float single = 0;
    Shade shade = Shade::Dark;
    std::vector<std::string> list;
    std::optional<int32_t> maybe;
    std::shared_ptr<RoundStatistics> shared;
    // Nesting puts three cases in one field: a missing inner list, an empty one and a filled one.
    std::vector<std::optional<std::vector<int>>> nested;
    engine::json::Json raw;

    // Both ways of writing go through this one function, so a field added to the struct is
    // compared only once it is listed here too.
    template <class V> void MapFields(V& v)
    {
        v.Field("text", text);
        v.Field("flag", flag);
        v.Field("wide", wide);
        v.Field("unsignedWide", unsignedWide);
        v.Field("narrow", narrow);
        v.Field("real", real);
        v.Field("single", single);
        v.Field("shade", shade);
        v.Field("list", list);
        v.Field("maybe", maybe);
        v.Field("shared", shared);
        v.Field("nested", nested);
        v.Field("raw", raw);
    }
};

// The zero byte is appended as its own string because a plain literal would end at it. The invalid
// entry holds two bytes that never occur in UTF-8 and, at its end, a lead byte with nothing after
// it.
const std::vector<std::string> kStrings = {
    "",
    "R-001",
    "quote \" backslash \\ slash /",
    "tab\tnew line\ncarriage\rbell\x07 nul" + std::string(1, '\0') + "end",
    "\x1f\x7f del",
    "Еда и «напитки» 🎲",
    "invalid \xff\xfe UTF-8 \xc3",
    "<html>&amp;</html>",
};

// The record as the JSON library itself writes it, from the mapper's document of the record.
template <class T> std::string LibraryText(const T& record)
{
    // An indent of -1 gives the compact form, and false leaves non-ASCII characters unescaped. The
    // replace handler substitutes invalid UTF-8, where the default one would throw.
    return engine::json::ToJsonValue(record).dump(-1, ' ', false,
                                                  engine::json::Json::error_handler_t::replace);
}

} // namespace

TEST(CompactWriter, WritesExactlyWhatTheRecordMapperWrites)
{
    for (const auto& s : kStrings) {
        Everything e;
        e.text = s;
        e.flag = s.size() % 2 == 0;
        e.wide = std::numeric_limits<int64_t>::min();
        e.unsignedWide = std::numeric_limits<uint64_t>::max();
        e.narrow = -128;
        e.real = s.empty() ? 0.1 : 1e300;
        e.single = -2.5f;
        e.shade = Shade::Light;
        e.list = {s, "", s};
        // The empty string leaves this optional without a value, so both states are compared.
        if (!s.empty())
            e.maybe = -7;
        // The empty string and "R-001", five bytes long, leave the pointer null; the longer
        // strings fill it.
        if (s.size() > 5) {
            e.shared = std::make_shared<RoundStatistics>(s);
            e.shared->SetVotes_A(std::numeric_limits<int32_t>::min());
            e.shared->SetVotes_B(std::numeric_limits<int32_t>::max());
            e.shared->SetWasAnsweredA(true);
        }
        e.nested = {std::nullopt, std::vector<int>{}, std::vector<int>{1, -2, 3}};
        e.raw = engine::json::Json::parse(R"({"b":[1,2.5,"x"],"a":null})");
        EXPECT_EQ(CompactWriter::Write(e), LibraryText(e)) << s;
        EXPECT_EQ(engine::json::ToJson(e), CompactWriter::Write(e))
            << "the mapper's compact form is this writer";
    }
    EXPECT_EQ(CompactWriter::Write(Everything{}), LibraryText(Everything{}));
}

TEST(CompactWriter, WritesAPackRecordExactlyAsItsSaveWould)
{
    std::vector<std::shared_ptr<RoundStatistics>> rounds;
    for (size_t i = 0; i < kStrings.size(); ++i) {
        auto r = std::make_shared<RoundStatistics>(kStrings[i]);
        r->SetIsAnswered(i % 2 == 0);
        r->SetVotes_A(static_cast<int32_t>(i * 1000));
        // The cast comes before the minus, since negating the unsigned index itself would wrap
        // round.
        r->SetVotes_B(-static_cast<int32_t>(i));
        rounds.push_back(r);
    }
    // A null entry in the list must also come out the same both ways.
    rounds.push_back(nullptr);
    LibrarySavedInformation record(true, rounds);
    EXPECT_EQ(CompactWriter::Write(record), LibraryText(record));
    EXPECT_EQ(CompactWriter::Write(LibrarySavedInformation{}), LibraryText(LibrarySavedInformation{}));
    EXPECT_EQ(CompactWriter::Write(LibrarySavedInformation(false, {})),
              LibraryText(LibrarySavedInformation(false, {})));
}
