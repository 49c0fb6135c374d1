// A long-lived answer (Server-Sent Events): the server writes the head, then whatever `take`
// hands it, and a keep-alive comment when nothing came for a while.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qz::http {

class EventStream {
 public:
  virtual ~EventStream() = default;
  // Called once, on the I/O thread, before the first `take`; `wake` is safe from any thread.
  virtual void attach(std::function<void()> wake) = 0;
  // Frames ready to send, in order; `closed` is set when the stream must end.
  virtual std::vector<std::string> take(bool& closed) = 0;
  // The peer went away or the server stops.
  virtual void detach() = 0;
};

}  // namespace qz::http
