// The statistics service's get-rounds body, as the client reads it.
#include "game/Web/JsonHelper.h"
#include "game/Web/WebStatObj.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto items = Quillmere::Web::JsonHelper::FromJson<Quillmere::Web::WebStatObj>(text, error);
    if (items)
        for (const auto& record : items->records)
            (void)Quillmere::Web::JsonHelper::ToJson(std::vector<Quillmere::Web::WebStatObj>{record});
    return 0;
}
