// dualmind-content: checks the game's content and reports every broken invariant with its file
// and position.
#include "game/Library/ContentLoader.h"

#include <filesystem>
#include <iostream>
#include <string>

namespace {

int Usage(std::ostream& out, int code)
{
    out << "usage: dualmind-content check [DIR]\n"
           "\n"
           "Checks the catalogue DIR/catalogue.json and every pack it lists (default DIR: the\n"
           "game's assets/packs). Prints every problem as FILE: WHERE: error|warning: WHAT and\n"
           "exits 1 when there is an error, 0 otherwise.\n";
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage(std::cerr, 2);
    std::string command = argv[1];
    if (command == "--help" || command == "-h")
        return Usage(std::cout, 0);
    if (command != "check" || argc > 3)
        return Usage(std::cerr, 2);

    namespace fs = std::filesystem;
    std::string catalogue = argc == 3 ? (fs::path(argv[2]) / "catalogue.json").string()
                                      : Quillmere::Library::ContentLoader::DefaultCatalogue();
    auto result = Quillmere::Library::ContentLoader::LoadCatalogue(catalogue);
    int errors = 0, warnings = 0;
    for (const auto& problem : result.problems) {
        std::cout << problem.ToString() << "\n";
        (problem.warning ? warnings : errors)++;
    }
    size_t rounds = 0;
    for (const auto& pack : result.database->Libraries())
        rounds += pack->Rounds().size();
    std::cout << catalogue << ": " << result.database->Libraries().size() << " packs, " << rounds << " rounds, "
              << errors << " errors, " << warnings << " warnings\n";
    return errors > 0 ? 1 : 0;
}
