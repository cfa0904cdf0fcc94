// What every platform's serving loop of the control channel holds to: the answer function it
// calls and the limits it puts on its clients.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace steuer {

// The answer to one request line (its newline removed), run on the serving thread.
using AnswerFunction = std::string (*)(const std::string& request);

constexpr size_t kMaxRequest = 64;
// A client has this long from its connection to send its request line, and again this long to
// take its answer; the time spent on other clients' commands does not count. What a client has
// sent when its time is up counts as its request, as a client may send a command without a
// newline and keep its side open.
constexpr uint64_t kClientMs = 2000;
// Connections held at once; when a new client comes while they are all held, the one that has
// waited longest for its request is dropped.
constexpr size_t kMaxConnections = 32;

constexpr std::string_view kNoCommand = "ERROR no command\n";

// From the bytes a client has sent so far (ended: no more will come): false while its request
// line is not whole; else true with the answer in text (kNoCommand when no command came) and how
// long the command took in spentMs, which the loop adds to the other clients' time.
bool AnswerWhenWhole(const std::string& received, bool ended, AnswerFunction answer, std::string& text,
                     uint64_t& spentMs);

} // namespace steuer
