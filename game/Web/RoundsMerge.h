#pragma once

#include "game/Library/Database.h"
#include "game/Web/WebStatObj.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Quillmere::Web {

// Merges world votes into the catalogue. For each record, in order: the first pack with the
// record's L_ID, its first round with R_ID, counts replaced (B = total - A), and one Save() of the
// pack per matching record. First occurrences are indexed and the records applied pack by pack (in
// response order within each pack, which is all that one pack's state depends on). A pack saved
// many times over ends with the text of its final state, so each pack touched is serialised once,
// after its last record, and all of them are written in one transaction of the store: what lands
// on disk is exactly what record-by-record saving would leave.
//
// A large merge is done a slice at a time (Step), one slice a frame, so that no frame waits for
// all of it; the store's transaction stays open from the first pack written to the commit, and
// the game's own saves meanwhile join it. A pack is serialised and written in the same slice,
// so a save of the game between slices is never overwritten by an older text. Runs on the main
// thread but for the commit, which the store runs on a job thread while the frames go on (the
// game's saves meanwhile wait in the store and are written after it), and the freeing of its
// large buffers, also on a job thread; the parse that makes its records runs as a job.
class RoundsMerge
{
public:
    struct Outcome
    {
        int matched = 0;
        int skipped = 0;
    };

    // How much one Step may do: at most `units` units of work (a record looked up or applied, a
    // round written) and, once that much wall-clock time has passed, nothing more. Every Step does
    // at least one unit, or one pack's writing, whatever the budget.
    struct Budget
    {
        size_t units = std::numeric_limits<size_t>::max();
        double milliseconds = std::numeric_limits<double>::infinity();
    };

    RoundsMerge(Library::Database& database, std::vector<WebStatObj> records);
    RoundsMerge(const RoundsMerge&) = delete;
    RoundsMerge& operator=(const RoundsMerge&) = delete;
    // A merge left unfinished takes back what it wrote to the store (the counts already applied
    // in memory stay).
    ~RoundsMerge();

    // Does the next slice; true once the merge is finished and committed. With a budget of time the
    // commit is looked at once a step until it has ended; with a budget of work alone the step that
    // finds it running waits for it.
    bool Step(const Budget& budget);
    bool Done() const { return m_Phase == Phase::Done; }
    // Counted so far; final once Done().
    const Outcome& Result() const { return m_Outcome; }

    // The whole merge at once.
    static Outcome Apply(Library::Database& database, const std::vector<WebStatObj>& records);
    // The same rules walked literally: linear scans and a committed save per matching record.
    // Kept as the reference the indexed merge is measured and tested against.
    static Outcome ApplyLiterally(Library::Database& database, const std::vector<WebStatObj>& records);

    // votes_total - votes_A with the wrap of 32-bit arithmetic, never undefined.
    static int32_t VotesB(const WebStatObj& record);

private:
    enum class Phase
    {
        Count,      // which pack each record names, and how many each pack gets
        Group,      // the records placed by pack, response order kept within a pack
        Apply,      // counts set, pack by pack
        Write,      // packs serialised and written to the open batch
        Commit,     // the commit started, in a step of its own when the budget is one of time
        Committing, // the commit running on another thread, looked at once a step
        Done
    };

    // Each returns the units it used, at most `units` (at least 1).
    size_t CountSome(size_t units);
    size_t GroupSome(size_t units);
    size_t ApplySome(size_t units);
    size_t WriteSome(size_t units);
    void Finish();

    Library::Database& m_Database;
    std::vector<WebStatObj> m_Records;
    Phase m_Phase = Phase::Count;
    Outcome m_Outcome;

    std::unordered_map<std::string_view, uint32_t> m_FirstPack;
    std::vector<uint32_t> m_PackOf;
    std::vector<uint32_t> m_Start;
    std::vector<uint32_t> m_Fill;
    std::vector<uint32_t> m_Grouped;
    size_t m_Next = 0; // the next record (Count, Group), grouped record (Apply) or pack (Write)

    size_t m_Pack = 0; // the pack being applied
    bool m_PackIndexed = false;
    bool m_PackTouched = false;
    std::unordered_map<std::string_view, Library::Rounds::Round*> m_Rounds;
    std::vector<Library::Library*> m_Touched;

    bool m_Batch = false; // a batch of the store is open for this merge
    bool m_WriteFailed = false;
};

} // namespace Quillmere::Web
