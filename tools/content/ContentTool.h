#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace content {

// The command line of dualmind-content, apart from main() so that tests run it in-process.
class ContentTool
{
public:
    // `args` leaves out the program name. Returns the exit status: 0 when nothing is wrong (or
    // only warnings), 1 when there is an error, 2 for a bad command line.
    static int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

} // namespace content
