#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// `text` packed in a gzip wrapper at zlib's `level` (the statistics service packs at 1), as a peer
// sends a body with "Content-Encoding: gzip"; empty if zlib fails.
std::string Gzip(std::string_view text, int level);

} // namespace testing_support
