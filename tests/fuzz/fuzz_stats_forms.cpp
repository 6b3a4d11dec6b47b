// What the statistics service reads from the network: the form body of update_round and
// update_libraries, their Content-Type, the IDs, and the pack list JSON of the "json" field.
#include "server/FormBody.h"
#include "server/LibraryList.h"
#include "server/Validation.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

void ReadForm(std::string_view body)
{
    std::string error;
    auto form = stats::FormBody::Parse(body, error);
    if (!form)
        return;
    // What the service would answer with comes out of these; an encoded form reads back the same.
    for (const char* name : {"L_ID", "R_ID", "was_Answered_A", "json"})
        if (auto value = form->Single(name, error))
            (void)stats::CheckId(name, *value);
    std::string again = stats::FormBody::Encode(form->Fields());
    auto reread = stats::FormBody::Parse(again, error);
    Check(reread && reread->Fields() == form->Fields());
}

void ReadLibraries(std::string_view json)
{
    std::string error;
    auto libraries = stats::LibraryList::Parse(json, error);
    if (!libraries) {
        Check(!error.empty());
        return;
    }
    // The service takes only what a standard reader takes, and reads the same names out of it.
    auto reference = nlohmann::json::parse(json, nullptr, false);
    Check(!reference.is_discarded() && reference.is_array() && reference.size() == libraries->size());
    for (size_t i = 0; i < libraries->size(); ++i) {
        const auto& item = reference[i];
        Check(item.at("L_ID") == (*libraries)[i].id && item.at("name_en") == (*libraries)[i].nameEn &&
              item.at("name_ru") == (*libraries)[i].nameRu);
        Check(!stats::CheckId("L_ID", (*libraries)[i].id));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses what the rest is read as.
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0:
        ReadForm(text);
        break;
    case 1:
        ReadLibraries(text);
        break;
    default:
        (void)stats::FormBody::CheckContentType(text);
        (void)stats::IsValidUtf8(text);
        break;
    }
    return 0;
}
