#pragma once
// Online orders: stage the service's pending orders in cloud_orders once each, acknowledge the
// ones staff have taken, and push each taken order's POS status back to the service.

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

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

// Where the status push stands: the POS orders changed after this `updated` (ties broken by id)
// are still to be looked at. Kept by the poller from one cycle to the next.
struct CloudPushMark {
  std::string updated;  // the data server's form, "2026-03-05 09:05:03.123Z"; empty: from the start
  std::string id;
};

// The mark of a poller starting now: what changes from here on is pushed.
CloudPushMark cloud_push_mark_at(std::chrono::system_clock::time_point now);

// One run of the order link; an error text when it could not reach the data server or the
// service (the cycle logs it). The status push looks only at online POS orders changed after
// `mark`, at most kStatusPushBatch of them, and moves the mark past each one it settled.
// Once stop is requested no further request starts and the one in flight ends.
std::optional<std::string> poll_cloud_orders(
    const CloudConfig& config, const DataServerAccess& access,
    const std::function<std::chrono::system_clock::time_point()>& now, CloudPushMark& mark,
    std::stop_token stop = {});

}  // namespace quenzo
