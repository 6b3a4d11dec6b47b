// dualmind-content: checks the game's content (packs, rounds, message tables) and reports every
// broken invariant with its file and position.
#include "tools/content/ContentTool.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return content::ContentTool::Run(args, std::cout, std::cerr);
}
