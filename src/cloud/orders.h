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

// One run of the order link; an error text when it could not reach the data server or the
// service (the cycle logs it). Once stop is requested no further request starts and the one in
// flight ends.
std::optional<std::string> poll_cloud_orders(
    const CloudConfig& config, const DataServerAccess& access,
    const std::function<std::chrono::system_clock::time_point()>& now, std::stop_token stop = {});

}  // namespace quenzo
