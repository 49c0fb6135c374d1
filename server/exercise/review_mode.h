// The review switch: while an archived exercise is open for review the data is read-only, so
// nothing typed during the review is lost when the live data is restored on "Return to current".
// Runtime only (the host sets it after each launch while its review record says so): a flag kept
// in the database would travel with the archive and stick to the live data.
#pragma once

#include <atomic>
#include <optional>

#include "server/http/message.h"

namespace qz::exercise {

inline constexpr const char* kReviewReadOnly =
    "An archived exercise is open for review: its data is read-only. Return to the current data "
    "to make changes.";

class ReviewMode {
 public:
  void set(bool reviewing) { on_ = reviewing; }
  bool active() const { return on_; }
  // The refusal of a request that would write while reviewing; nothing for reads, sign-in and
  // refresh, realtime topics, the backup prepare, the PIN check, the restore grant and this
  // switch's own route.
  std::optional<http::Response> refuse(const http::Request& req) const;

 private:
  std::atomic<bool> on_{false};
};

// The process's switch.
ReviewMode& review_mode();

}  // namespace qz::exercise
