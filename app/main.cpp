/*
 * Turns the arguments into options and either answers at once or hands over to RunProgram, whose
 * result becomes the exit code. A parse error is tested first, so it wins over help and version.
 */
#include "app/CommandLine.h"
#include "app/Program.h"

#include "BuildSettings.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::cerr << "dualmind: " << parsed.error << "\n\n" << app::Usage();
        return 2;
    }
    if (parsed.options.help) {
        std::cout << app::Usage();
        return 0;
    }
    if (parsed.options.version) {
        std::cout << "dualmind " << BuildSettings::Version << "\n";
        return 0;
    }
    return app::RunProgram(parsed.options);
}
