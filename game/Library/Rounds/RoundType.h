#pragma once

#include <cstdint>

namespace Quillmere::Library::Rounds {

// The kind of an answer. Only text answers are presented; the others travel with the content.
enum class RoundType : int32_t
{
    Text = 0,
    Image = 1,
    Sound = 2
};

} // namespace Quillmere::Library::Rounds
