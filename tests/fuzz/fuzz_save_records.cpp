// Records read back from the save store: the settings, and a pack's progress restored into a
// pack exactly as a run restores it, then counted, shown and saved again.
#include "engine/core/Log.h"
#include "engine/json/Mapper.h"
#include "engine/save/SaveData.h"
#include "game/Library/Library.h"
#include "game/Settings/SettingsValues.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using Quillmere::Library::Library;
using Quillmere::Library::Rounds::Round;
using Quillmere::Library::Rounds::RoundStatistics;

namespace {

std::unique_ptr<Library> MakePack()
{
    auto pack = std::make_unique<Library>();
    pack->SetID("L-fuzz");
    std::vector<std::unique_ptr<Round>> rounds;
    for (const char* id : {"R-1", "R-2", "R-3"}) {
        auto round = std::make_unique<Round>(id);
        round->SetStatistics(std::make_shared<RoundStatistics>(id));
        rounds.push_back(std::move(round));
    }
    pack->SetRounds(std::move(rounds));
    return pack;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        engine::Log::SetStderrEnabled(false);
        return true;
    }();
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);

    Quillmere::Settings::SettingsValues settings;
    if (engine::json::FromJson(text, settings))
        (void)engine::json::ToJson(settings);

    // No engine runs here, so the packs save to the detached in-memory store.
    engine::SaveStore& store = engine::SaveData::Store();
    auto pack = MakePack();
    store.SaveText(pack->SaveKey(), text);
    pack->Load();
    int32_t answered = pack->RoundsNumberAnswered();
    if (answered < 0 || answered > pack->RoundsNumberTotal() ||
        answered + pack->RoundsNumberUnanswered() != pack->RoundsNumberTotal())
        std::abort();
    (void)pack->RoundsAnsweredWithWorldOpinion();
    // Negative or huge counts are stored as they come; the shares must still compute.
    for (const auto& round : pack->Rounds()) {
        (void)round->VotesPrecentage_A();
        (void)round->VotesPrecentage_B();
    }
    pack->Save();
    // What was saved reads back as a clean record.
    Quillmere::Library::LibrarySavedInformation again;
    auto saved = store.LoadText(pack->SaveKey());
    if (!saved || !engine::json::FromJson(*saved, again).Clean())
        std::abort();
    return 0;
}
