#pragma once
// Online orders: stage the service's pending orders in cloud_orders once each, acknowledge the
// ones staff have taken, and push each taken order's POS status back to the service.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "src/cloud/config.h"
#include "src/cloud/rest.h"

namespace quenzo {

inline constexpr std::string_view kCloudPollerLog = "app_lib::cloud_poller";

// The service's word for a POS order: accepted, preparing, ready, out_for_delivery, completed or
// cancelled.
std::string map_cloud_order_status(std::string_view pos_status, std::string_view order_type,
                                   bool has_driver);

// 1 accepted .. 5 completed; 0 for every other word (cancelled included).
int order_status_rank(std::string_view word);

// Whether new_word is news to the service after last: it moves the order on, or cancels it.
bool should_push_status(std::string_view new_word, std::string_view last);

// How many changed POS orders one run follows at most; the rest wait for the next runs.
inline constexpr int kStatusPushBatch = 100;

// How many runs an order whose push got no usable answer is tried again before it waits for its
// next change (about ten minutes of cycles).
inline constexpr int kStatusPushTries = 40;

// An order the service gave no usable answer for: tried again, alone, in the next runs.
struct CloudPushRetry {
  std::string id;  // the POS order's
  int tries = 1;
  bool operator==(const CloudPushRetry&) const = default;
};

// Where the status push stands: the POS orders changed after this `updated` (ties broken by id)
// are still to be looked at, and so are the orders left to try again. Kept in the data root
// from one run to the next, so a change made before a close is pushed after the next start.
struct CloudPushMark {
  std::string updated;  // the data server's form, "2026-03-05 09:05:03.123Z"; empty: from the start
  std::string id;
  std::vector<CloudPushRetry> retry;
  bool operator==(const CloudPushMark&) const = default;
};

// The mark of a first start: what changes from here on is pushed.
CloudPushMark cloud_push_mark_at(std::chrono::system_clock::time_point now);

inline constexpr std::string_view kCloudPushMarkName = "cloud_push_mark.json";
// The mark kept in `file`; nothing when there is none or it cannot be read.
std::optional<CloudPushMark> read_cloud_push_mark(const std::filesystem::path& file);
// Written atomically; answers the failure text.
std::optional<std::string> write_cloud_push_mark(const std::filesystem::path& file,
                                                 const CloudPushMark& mark);

// One run of the order link; an error text when it could not reach the data server or the
// service (the cycle logs it). The status push looks only at online POS orders changed after
// `mark`, at most kStatusPushBatch of them, and the orders the mark holds for another try; each
// order is settled on its own: one without a usable answer is held for the next run and the mark
// moves past it.
// Once stop is requested no further request starts and the one in flight ends.
std::optional<std::string> poll_cloud_orders(
    const CloudConfig& config, const DataServerAccess& access,
    const std::function<std::chrono::system_clock::time_point()>& now, CloudPushMark& mark,
    std::stop_token stop = {});

}  // namespace quenzo
