/*
 * Turns the bytes received so far into an answer, timing the command so the caller can credit
 * other clients.
 */
#include "steuerlib/request_serving.h"

#include "platform/clock.h"
#include "platform/control_socket.h"

namespace steuer {

bool AnswerWhenWhole(const std::string& received, bool ended, AnswerFunction answer, std::string& text, uint64_t& spentMs)
{
    // Both early returns run no command, so they must report no time spent.
    spentMs = 0;
    std::string line;
    switch (platform::TakeRequestLine(received, ended, kMaxRequest, line)) {
    case platform::RequestLine::Incomplete: return false;
    case platform::RequestLine::Invalid: text = std::string(kNoCommand); return true;
    case platform::RequestLine::Complete: break;
    }
    const uint64_t began = platform::MonotonicMs();
    text = answer(line);
    spentMs = platform::MonotonicMs() - began;
    return true;
}

} // namespace steuer
