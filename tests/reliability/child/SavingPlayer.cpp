// A player who answers rounds as fast as the machine allows, for the crash-safety test: the
// catalogue restored from a save file, then every pack played through, rewarded and reset, over
// and over, until the process is killed.
//
//     dualmind-saving-player CATALOGUE SAVE_FILE SERVICE_URL SEED
//
// After every save that has committed it writes one line to standard output:
//     pack ID ANSWERED     the pack's record now holds ANSWERED answered rounds
//     coins N              the settings record now holds N coins
// Lines are written only after the write returned, so a line the test has read is a save that is
// on disk. Nothing is buffered.
#include "engine/core/Engine.h"
#include "engine/core/LanguageId.h"
#include "engine/core/Log.h"
#include "engine/save/SaveStore.h"
#include "game/Gameplay/Gameplay.h"
#include "game/Library/ContentLoader.h"
#include "game/Library/Database.h"
#include "game/Settings/Settings.h"
#include "game/Web/WebController.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// One whole line in one write; a reader that has gone away ends the run.
void Say(const std::string& line)
{
    std::string text = line + "\n";
    if (::write(STDOUT_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        ::_exit(0);
}

void SayPack(const Quillmere::Library::Library& pack)
{
    Say("pack " + pack.ID() + " " + std::to_string(pack.RoundsNumberAnswered()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s CATALOGUE SAVE_FILE SERVICE_URL SEED\n", argv[0]);
        return 2;
    }
    engine::Log::SetStderrEnabled(false);
    engine::Device::SetLanguageOverride(engine::LanguageId::English);
    Quillmere::Web::WebController::SetServiceBaseLinkOverride(argv[3]);
    std::mt19937 random(static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)));

    engine::Engine run;
    run.SetService<engine::SaveStore>(
        std::shared_ptr<engine::SaveStore>(engine::SaveStore::OpenFile(argv[2])));
    auto content = Quillmere::Library::ContentLoader::LoadCatalogue(argv[1]);
    Quillmere::Library::Database& database = *content.database;
    if (database.Libraries().empty())
        return 3;
    database.Load();
    for (const auto& pack : database.Libraries())
        SayPack(*pack);

    auto* gameplay = run.GetScene().CreateObject("Gameplay").AddComponent<Quillmere::Gameplay::Gameplay>();
    for (size_t next = 0;; next = (next + 1) % database.Libraries().size()) {
        auto& pack = *database.Libraries()[next];
        // A finished pack starts over: that reset is a save of its own.
        bool restarts = pack.RoundsNumberUnanswered() == 0;
        gameplay->PreparePackage(&pack, true);
        if (restarts)
            SayPack(pack);
        while (pack.RoundsNumberUnanswered() > 0) {
            gameplay->GiveAnswer(random() % 2 == 0);
            SayPack(pack);
            // The second tap moves on to the next round, as after the reveal.
            gameplay->GiveAnswer(random() % 2 == 0);
            // Lets the vote posts complete (or fail) as frames do.
            run.Step(1.0 / 60.0);
        }
        gameplay->GiveReward();
        Say("coins " + std::to_string(Quillmere::Settings::Settings::Coins()));
    }
}
