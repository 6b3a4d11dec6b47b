#pragma once

#include "game/Library/Database.h"
#include "game/Web/WebStatObj.h"

#include <vector>

namespace Quillmere::Web {

// Merges world votes into the catalogue. For each record, in order: the first pack with the
// record's L_ID, its first round with R_ID, counts replaced (B = total - A), and one Save() of the
// pack per matching record. First occurrences are indexed and the records applied pack by pack (in
// response order within each pack, which is all that one pack's state depends on). A pack saved
// many times over ends with the text of its final state, so each pack touched is serialised once,
// at the end, and all of them are written in one transaction of the store: what lands on disk is
// exactly what record-by-record saving would leave. Runs on the main thread; while it waits, the
// engine's jobs may serialise the packs it touched on other threads.
class RoundsMerge
{
public:
    struct Outcome
    {
        int matched = 0;
        int skipped = 0;
    };

    static Outcome Apply(Library::Database& database, const std::vector<WebStatObj>& records);
    // The same rules walked literally: linear scans and a committed save per matching record.
    // Kept as the reference the indexed merge is measured and tested against.
    static Outcome ApplyLiterally(Library::Database& database, const std::vector<WebStatObj>& records);

    // votes_total - votes_A with the wrap of 32-bit arithmetic, never undefined.
    static int32_t VotesB(const WebStatObj& record);
};

} // namespace Quillmere::Web
