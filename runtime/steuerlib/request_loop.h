// The control socket's serving loop: it reads the request lines of many clients at once, so
// that a client that is slow or sends nothing delays no other, and answers them one at a time.
#pragma once

#include "steuerlib/request_serving.h"

namespace steuer {

// Serves the clients of the listening socket listenFd until wakeFd becomes readable, then closes
// every connection it holds (not the two descriptors).
void ServeRequests(int listenFd, int wakeFd, AnswerFunction answer);

} // namespace steuer
