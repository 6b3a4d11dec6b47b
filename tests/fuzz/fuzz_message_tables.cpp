// The message tables as a translator (or a broken export) might leave them: the input holds the
// language library's text and then the English, Russian and a third table, each ended by a NUL
// byte. The game builds its dictionary from them, looks up and formats every key, and the content
// checker reads the same files.
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/Localization/LanguageLibrary.h"
#include "game/Localization/LocalizationService.h"
#include "tests/fuzz/FuzzFolder.h"
#include "tools/content/MessageTableCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz_support::FuzzFolder folder("message-tables");
    static bool setUp = [] {
        engine::Log::SetStderrEnabled(false);
        engine::Resources::SetRoot(folder.Root().string());
        return true;
    }();
    (void)setUp;

    auto parts = fuzz_support::SplitFiles(std::string_view(reinterpret_cast<const char*>(data), size), 4);
    static const std::vector<std::string> names = {
        "Localization/LanguageLibrary.json", "Localization/Translations/English.json",
        "Localization/Translations/Russian.json", "Localization/Translations/english.json"};
    folder.WriteAll(names, parts);

    LanguageLibrary library = LanguageLibrary::Load("Localization/LanguageLibrary");
    library.LoadLocalizedMessages();
    for (const char* language : {"English", "Russian"}) {
        const std::vector<std::string>* messages = library.GetLanguageByName(language);
        if (!messages)
            continue;
        size_t count = std::min(messages->size(), library.Keys.size());
        for (size_t i = 0; i < count; ++i)
            (void)LocalizationService::Format((*messages)[i], {"12", "Вопросов"});
    }

    std::vector<Quillmere::Library::ContentProblem> problems;
    (void)content::MessageTableCheck::Check((folder.Root() / "Localization").string(), problems);
    for (const auto& problem : problems)
        (void)problem.ToString();
    return 0;
}
