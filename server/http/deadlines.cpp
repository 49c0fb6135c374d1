/*
 * Entries put their own address into a shared set and take it out when destroyed, so the sweep
 * walks live connections only.
 */
#include "server/http/deadlines.h"

namespace qz::http {

Deadlines::Entry::Entry(Deadlines& owner, boost::asio::ip::tcp::socket& socket)
    : entries_(owner.entries_), socket_(socket) {
  entries_->insert(this);
}

Deadlines::Entry::~Entry() { entries_->erase(this); }

Deadlines::Deadlines(boost::asio::io_context& io, Clock::duration tick) : timer_(io), tick_(tick) {}

void Deadlines::start() {
  timer_.expires_after(tick_);
  timer_.async_wait([this](boost::system::error_code ec) {
    if (ec) return;
    sweep();
    start();
  });
}

void Deadlines::sweep() {
  auto now = Clock::now();
  for (Entry* e : *entries_) {
    if (e->at_ > now || e->timed_out_) continue;
    e->timed_out_ = true;
    // The closed socket's pending operation completes later through the loop, so the set does not
    // change during this walk.
    boost::system::error_code ignored;
    e->socket_.close(ignored);
  }
}

}  // namespace qz::http
