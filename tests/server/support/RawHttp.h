#pragma once

#include <string>
#include <vector>

namespace stats::test {

// Talks to the server over one connection with bytes exactly as given, for what no well-behaved
// client sends: bodies the server refuses, bodies it must not read as requests. Each request is
// sent whole and its one response read before the next is sent (the server does not take
// pipelined requests). After the last request everything up to the server closing the connection
// is read too, so a stray extra response shows. Returns the status of every response, in order;
// the list ends early when the server closes the connection.
std::vector<int> RawConversation(int port, const std::vector<std::string>& requests);

} // namespace stats::test
