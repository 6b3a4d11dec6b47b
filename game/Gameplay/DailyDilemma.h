#pragma once

#include <cstddef>
#include <cstdint>

namespace Quillmere::Library {
class Database;
class Library;
namespace Rounds {
class Round;
}
} // namespace Quillmere::Library

namespace Quillmere::Gameplay {

// The round of the day: the same for every player on a given UTC date, taken from the whole
// catalogue so that no round comes back before every other one has had its day. Days are counted
// from 1970-01-01; each run of as many days as there are rounds is one cycle, and each cycle visits
// the rounds in its own order, shuffled from a fixed seed so that every copy of the game agrees.
class DailyDilemma
{
public:
    struct Pick
    {
        Library::Library* library = nullptr;
        Library::Rounds::Round* round = nullptr;
    };

    static constexpr uint64_t Seed = 0x6a09e667f3bcc908ull;

    // The day number of a date of the proleptic Gregorian calendar; 1970-01-01 is day 0.
    static int64_t DayNumber(int year, unsigned month, unsigned day);
    // Today's day number by the system clock, in UTC.
    static int64_t Today();
    // The position, among `count` rounds, of the round of `day`; 0 when there are none.
    static size_t RoundIndex(int64_t day, size_t count);
    // The round of `day` among the catalogue's rounds, packs in catalogue order and rounds in pack
    // order; none for an empty catalogue.
    static Pick RoundOfDay(const Library::Database& database, int64_t day);
};

} // namespace Quillmere::Gameplay
