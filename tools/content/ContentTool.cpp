/*
 * Runs the content checks from a command line and prints one combined report. Run parses the
 * arguments, settles where the catalogue, resources and message tables lie, and passes a single
 * list of problems through the checks, each adding to it. The order of the calls is therefore the
 * order of the printed problems. Totals follow, and the number of errors, not of warnings, decides
 * the exit status.
 */
#include "tools/content/ContentTool.h"

#include "BuildSettings.h"
#include "game/Library/ContentLoader.h"
#include "tools/content/AnswerLengthCheck.h"
#include "tools/content/JsonSourceCheck.h"
#include "tools/content/MessageTableCheck.h"
#include "tools/content/NearDuplicateCheck.h"
#include "tools/content/PackFiles.h"
#include "tools/content/ResourcePathCheck.h"
#include "tools/content/RoundRulesCheck.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>

namespace content {

namespace fs = std::filesystem;
using Quillmere::Library::ContentLoader;

namespace {

// Returns the given code so that a caller can print and leave in one statement. Requested help
// goes to out with 0, a bad command line to err with 2.
int Usage(std::ostream& out, int code)
{
    out << "usage: dualmind-content check [--tables DIR] [PACKS]\n"
           "\n"
           "Checks the catalogue PACKS/catalogue.json and every pack it lists (default PACKS: the\n"
           "game's assets/packs; an assets folder holding packs/ may be named instead), the\n"
           "resources the packs name, and the message tables: DIR/LanguageLibrary.json and every\n"
           "DIR/Translations/*.json (default DIR: PACKS/../Resources/Localization; when PACKS is\n"
           "given and that folder does not exist, the tables are skipped).\n"
           "Prints every problem as FILE: WHERE: error|warning: WHAT and exits 1 when there is an\n"
           "error, 0 otherwise.\n";
    return code;
}

} // namespace

int ContentTool::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty())
        return Usage(err, 2);
    if (args[0] == "--help" || args[0] == "-h")
        return Usage(out, 0);
    if (args[0] != "check")
        return Usage(err, 2);

    // Unset means "not given", which matters beyond choosing a default: it also decides below
    // whether the tables may be absent.
    std::optional<std::string> packsDir;
    std::optional<std::string> tablesDir;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A trailing --tables with no directory fails this test and, since it starts with a dash,
        // ends in the usage error. When the option is repeated, the last one wins.
        if (arg == "--tables" && i + 1 < args.size()) {
            tablesDir = args[++i];
        } else if (arg.starts_with("--tables=") && arg.size() > 9) {
            // 9 is the length of "--tables=". An empty directory after the equals sign is refused
            // by the size test above.
            tablesDir = arg.substr(9);
        } else if (arg == "--help" || arg == "-h") {
            return Usage(out, 0);
        } else if (!arg.starts_with("-") && !packsDir) {
            // Only the first plain argument is taken as PACKS; a second one falls through to the
            // usage error.
            packsDir = arg;
        } else {
            return Usage(err, 2);
        }
    }

    // Passing ec makes the filesystem queries below answer false on failure instead of throwing.
    std::error_code ec;
    // The assets folder itself may be named: its packs are in packs/.
    if (packsDir && !fs::exists(fs::path(*packsDir) / "catalogue.json", ec) &&
        fs::exists(fs::path(*packsDir) / "packs" / "catalogue.json", ec))
        packsDir = (fs::path(*packsDir) / "packs").string();
    std::string catalogue =
        packsDir ? (fs::path(*packsDir) / "catalogue.json").string() : ContentLoader::DefaultCatalogue();
    auto result = ContentLoader::LoadCatalogue(catalogue);
    // Only the problems are moved out; result.database is still needed for the totals at the end.
    std::vector<ContentProblem> problems = std::move(result.problems);
    AnswerLengthCheck::Check(catalogue, problems);

    const std::vector<PackFile> packs = PackFiles::Read(catalogue);
    // The false forbids line breaks inside strings; only the translation files further down may
    // hold them.
    JsonSourceCheck::Check(catalogue, false, problems);
    for (const auto& pack : packs)
        JsonSourceCheck::Check(pack.file, false, problems);
    // This file lies beside the catalogue and is optional, so it is scanned only when it exists.
    const fs::path retired = fs::path(catalogue).parent_path() / RoundRulesCheck::RetiredFile;
    if (fs::exists(retired, ec))
        JsonSourceCheck::Check(retired.string(), false, problems);
    RoundRulesCheck::Check(catalogue, packs, problems);
    NearDuplicateCheck::Check(packs, problems);

    // Resource paths are relative to the resource folder beside the packs; a packs folder of its
    // own has none, and then only the form of the paths is checked.
    const std::string resources =
        (fs::path(catalogue).parent_path() / ".." / "Resources").lexically_normal().string();
    const bool haveResources = fs::is_directory(resources, ec);
    ResourcePathCheck::Check(packs, haveResources ? std::optional<std::string>(resources) : std::nullopt,
                             BuildSettings::GeneratedAssetsDir, problems);

    // The tables sit next to the packs in the game's assets. A packs folder of its own (a test
    // fixture, a pack in the making) need not come with tables, so only then may they be absent.
    std::string tables = tablesDir ? *tablesDir
                                   : (fs::path(catalogue).parent_path() / ".." / "Resources" / "Localization")
                                         .lexically_normal()
                                         .string();
    // Absence is tolerated only when PACKS was named and --tables was not. In the other cases the
    // checks run even if the folder does not exist.
    bool checkTables = tablesDir || !packsDir || fs::exists(tables, ec);
    // Stays empty when the tables are skipped, which is how the closing report picks its wording.
    std::optional<MessageTableSummary> summary;
    if (checkTables) {
        summary = MessageTableCheck::Check(tables, problems);
        JsonSourceCheck::Check((fs::path(tables) / "LanguageLibrary.json").string(), false, problems);
        // The texts the code formats hold real line breaks.
        std::vector<fs::path> translations;
        // If the folder cannot be opened, ec is set and the loop runs zero times. Subfolders are
        // not entered.
        for (const auto& entry : fs::directory_iterator(fs::path(tables) / "Translations", ec))
            if (entry.path().extension() == ".json")
                translations.push_back(entry.path());
        // Directory order is unspecified; sorting keeps the report the same from run to run.
        std::sort(translations.begin(), translations.end());
        for (const auto& file : translations)
            JsonSourceCheck::Check(file.string(), true, problems);
    }

    int errors = 0, warnings = 0;
    for (const auto& problem : problems) {
        // Each problem is counted once, as a warning or an error, by incrementing whichever
        // counter the condition selects.
        out << problem.ToString() << "\n";
        (problem.warning ? warnings : errors)++;
    }
    size_t rounds = 0;
    for (const auto& pack : result.database->Libraries())
        rounds += pack->Rounds().size();
    out << catalogue << ": " << result.database->Libraries().size() << " packs, " << rounds << " rounds\n";
    if (!haveResources)
        out << resources << ": no resource folder here; resource paths checked for their form only\n";
    if (summary) {
        out << tables << ": " << summary->keys << " keys, " << summary->languages.size() << " tables";
        // Builds a list such as " (English, German)": the bracket opens before the first name and
        // closes after the last, so an empty list prints no brackets.
        for (size_t i = 0; i < summary->languages.size(); ++i)
            out << (i ? ", " : " (") << summary->languages[i]
                << (i + 1 == summary->languages.size() ? ")" : "");
        out << "\n";
    } else {
        out << tables << ": no message tables here; not checked\n";
    }
    out << errors << " errors, " << warnings << " warnings\n";
    return errors > 0 ? 1 : 0;
}

} // namespace content
