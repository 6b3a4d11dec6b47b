// The statistics service's get-rounds body, as the client reads it: a wrapper object whose Items
// are WebStatObj records. Whatever was read must write back and read again to the same records.
#include "game/Web/JsonHelper.h"
#include "game/Web/LibraryObj.h"
#include "game/Web/WebStatObj.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using Quillmere::Web::JsonHelper;
using Quillmere::Web::LibraryObj;
using Quillmere::Web::WebStatObj;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto items = JsonHelper::FromJson<WebStatObj>(text, error);
    if (items) {
        std::string again = JsonHelper::ToJson(items->records);
        std::string secondError;
        auto reread = JsonHelper::FromJson<WebStatObj>(again, secondError);
        if (!reread || reread->records != items->records || !reread->problems.empty())
            std::abort();
    }
    // The same text read as the other wire record, which the service reads back from the game.
    auto packs = JsonHelper::FromJson<LibraryObj>(text, error);
    if (packs)
        (void)JsonHelper::FixToJson(JsonHelper::ToJson(packs->records));
    return 0;
}
