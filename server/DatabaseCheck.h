#pragma once

#include <ostream>
#include <string_view>
#include <vector>

namespace stats {

// `dualmind-stats check --db PATH [--out FILE]`: verifies a vote database (SQLite's integrity
// check, then every row against the service's own rules) and, when anything is wrong, copies
// every row it can still read and that passes the rules into a new database (default
// PATH.recovered), leaving the damaged file as it is. Exit code 0: the database is sound; 1: it
// is damaged and what could be saved is in the new file; 2: wrong use or nothing to read.
class DatabaseCheck
{
public:
    static int Run(const std::vector<std::string_view>& args, std::ostream& out, std::ostream& err);
};

} // namespace stats
