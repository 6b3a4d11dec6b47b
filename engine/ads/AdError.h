#pragma once

#include <string>

namespace engine {

// Why an advertisement did not load.
struct AdError
{
    enum class Code
    {
        Internal,
        InvalidRequest,
        NetworkError,
        NoFill
    };

    Code ErrorCode = Code::Internal;
    std::string Message;
};

} // namespace engine
