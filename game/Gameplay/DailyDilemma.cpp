/*
 * Turns a day number into one round without storing anything: the pick follows from the day, the
 * fixed seed and the catalogue alone. RoundOfDay counts the rounds, RoundIndex shuffles that many
 * positions for the day's cycle, and the result is walked back to a pack and its round. Adding,
 * removing or reordering rounds therefore changes which round a day gets.
 */
#include "game/Gameplay/DailyDilemma.h"

#include "game/Library/Database.h"
#include "game/Library/Library.h"

#include <chrono>
#include <numeric>
#include <vector>

namespace Quillmere::Gameplay {

namespace {

// A small, fully specified generator: the order must be the same on every platform and standard
// library, which the distributions of <random> do not promise.
uint64_t SplitMix(uint64_t& state)
{
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

int64_t FloorDiv(int64_t a, int64_t b)
{
    // Division in C++ rounds toward zero, so a negative inexact quotient needs one less: -1 / 5
    // gives 0 here and -1 is returned.
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

} // namespace

int64_t DailyDilemma::DayNumber(int year, unsigned month, unsigned day)
{
    const std::chrono::sys_days date{std::chrono::year{year} / std::chrono::month{month} /
                                     std::chrono::day{day}};
    return date.time_since_epoch().count();
}

int64_t DailyDilemma::Today()
{
    const auto now = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    return now.time_since_epoch().count();
}

size_t DailyDilemma::RoundIndex(int64_t day, size_t count)
{
    if (count == 0)
        return 0;
    const auto n = static_cast<int64_t>(count);
    const int64_t cycle = FloorDiv(day, n);
    // Always in 0 to n - 1: with 5 rounds, day 12 is position 2 of cycle 2, and day -1 is position
    // 4 of cycle -1.
    const auto position = static_cast<size_t>(day - cycle * n);

    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t{0});
    // All days of a cycle start from the same state and so rebuild the same order, each reading
    // its own position. The product is unsigned, so it wraps harmlessly, for negative cycles too.
    uint64_t state = Seed ^ (static_cast<uint64_t>(cycle) * 0xd1342543de82ef95ull);
    for (size_t i = count - 1; i > 0; --i) {
        // The modulo bias over 64 bits is far below anything a catalogue could show.
        const auto j = static_cast<size_t>(SplitMix(state) % (i + 1));
        std::swap(order[i], order[j]);
    }
    return order[position];
}

DailyDilemma::Pick DailyDilemma::RoundOfDay(const Library::Database& database, int64_t day)
{
    size_t count = 0;
    for (const auto& pack : database.Libraries())
        count += pack->Rounds().size();
    if (count == 0)
        return {};
    size_t index = RoundIndex(day, count);
    for (const auto& pack : database.Libraries()) {
        // With packs of 3 and 4 rounds, index 5 passes the first pack, becomes 2 and lands on the
        // third round of the second.
        if (index < pack->Rounds().size())
            return {pack.get(), pack->Rounds()[index].get()};
        index -= pack->Rounds().size();
    }
    return {};
}

} // namespace Quillmere::Gameplay
