/*
 * Runs one cycle of the online order link between the cloud service and the local data server.
 * poll_cloud_orders opens the data server, fetches the pending orders, stages or acknowledges
 * them, and then pushes status changes of POS orders already taken. The cloud_orders row ties the
 * two sides together: it maps the service's id to the POS order and remembers the last status word
 * the service is known to hold. Progress of the push lives in the caller's CloudPushMark, which is
 * changed in place and has to be passed to the next run. The mark can be saved to a file and read
 * back between runs.
 */
#include "src/cloud/orders.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "src/cloud/url.h"
#include "src/core/atomic_file.h"
#include "src/core/log.h"

namespace quenzo {
namespace {

// Folds a missing field, a value that is not a string and a parent that is not an object into the
// empty string, so callers test only for empty. A number is not converted: order_number 17 gives
// "".
std::string text_field(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Failures here concern one order at a time: they are logged and the loop goes on, so one bad
// order does not keep the others from being staged.
void stage_pending_orders(const CloudConfig& config, HttpClient& client, const std::string& token,
                          const nlohmann::json& orders,
                          const std::function<std::chrono::system_clock::time_point()>& now,
                          const std::stop_token& stop) {
  for (const auto& order : orders) {
    if (stop.stop_requested()) return;
    const std::string id = json_id_text(order);
    // Without an id the order could be neither looked up again nor acknowledged, so it is not
    // staged.
    if (id.empty()) continue;
    // This lookup is what keeps staging to once per order. It runs for each entry, after earlier
    // ones were created, so an id listed twice in one answer is also caught. The id comes from
    // outside and goes through filter_text_literal because it may contain quotes.
    auto found =
        pb_list_records(client, token, "cloud_orders", "cloud_id=" + filter_text_literal(id));
    if (auto* error = std::get_if<std::string>(&found)) {
      // Staging it blind could duplicate it; the next cycle looks again.
      log_warn(
          kCloudPollerLog,
          fmt::format("[cloud] lookup of order {} failed, skipped this cycle: {}", id, *error));
      continue;
    }
    const auto& rows = std::get<Records>(found);
    if (!rows.empty()) {
      const auto& row = rows.front();
      const std::string status = text_field(row, "status");
      const std::string pos_order_id = text_field(row, "pos_order_id");
      // A row still pending, or one without a POS order id, is left alone: there is nothing yet to
      // tell the service.
      if ((status == "mirrored" || status == "rejected") && !pos_order_id.empty()) {
        // The service keeps listing the order until an acknowledgement lands; a lost one is
        // simply sent again next cycle.
        (void)cloud_call(config, "POST", "/orders/" + percent_encode_segment(id) + "/ack",
                         nlohmann::json{{"pos_order_id", pos_order_id}}, stop);
      }
      continue;
    }
    // The payload keeps the order as received, so details that have no column of their own are not
    // lost.
    const nlohmann::json row = {{"cloud_id", id},
                                {"cloud_order_number", text_field(order, "order_number")},
                                {"order_type", text_field(order, "order_type")},
                                {"status", "pending"},
                                {"payload", order},
                                {"received_at", utc_timestamp_text(now())}};
    // After a failed create there is no row, so the next cycle's lookup comes back empty and the
    // order is tried again while the service lists it.
    if (auto error = pb_create_record(client, token, "cloud_orders", row)) {
      log_warn(kCloudPollerLog, fmt::format("[cloud] stage order {} failed: {}", id, *error));
    }
  }
}

// The online POS orders changed after the mark, oldest change first.
std::string changed_orders_filter(const CloudPushMark& mark) {
  // An empty mark selects the online orders from the beginning.
  if (mark.updated.empty()) return "cloud_order_id!=''";
  const std::string at = filter_text_literal(mark.updated);
  // The id breaks ties between orders changed at the same instant. With the mark at time T and id
  // "b", an order at T with id "c" is still read, while "a" and "b" at T are not. This matches the
  // "updated,id" sort used by push_statuses; a different sort would let the mark jump over orders.
  return fmt::format("cloud_order_id!='' && (updated>{} || (updated={} && id>{}))", at, at,
                     filter_text_literal(mark.id));
}

// Yes means the order needs no further attempt for its present state, which includes the case
// where nothing had to be sent.
enum class Settled { Yes, Retry };

// One changed POS order: its queue row, and a push when the service has news coming. Retry when
// the data server or the service gave no usable answer: the order is looked at again next run.
Settled push_status_of(const CloudConfig& config, HttpClient& client, const std::string& token,
                       const nlohmann::json& order, const std::stop_token& stop) {
  const std::string cloud_id = text_field(order, "cloud_order_id");
  auto found =
      pb_list_records(client, token, "cloud_orders", "cloud_id=" + filter_text_literal(cloud_id));
  if (std::holds_alternative<std::string>(found)) return Settled::Retry;
  const auto& rows = std::get<Records>(found);
  // No queue row means the order was not staged here, so there is no record of what the service
  // holds.
  if (rows.empty()) return Settled::Yes;
  const auto& row = rows.front();
  const std::string last = text_field(row, "last_pushed_status");
  const std::string row_id = text_field(row, "id");
  // The link has to hold in both directions: the row must name this very POS order, not just share
  // its cloud id.
  if (text_field(row, "status") != "mirrored" ||
      text_field(row, "pos_order_id") != text_field(order, "id")) {
    return Settled::Yes;
  }
  // A finished order stays finished unless the till touched it after our last write (a refund
  // after delivery); the service then hears about it.
  if ((last == "completed" || last == "cancelled") &&
      text_field(order, "updated") <= text_field(row, "updated")) {
    // The times are compared as text, which follows time order because the form is fixed in width
    // and runs from year to milliseconds. Equal times count as not touched.
    return Settled::Yes;
  }
  const std::string word =
      map_cloud_order_status(text_field(order, "status"), text_field(order, "order_type"),
                             !text_field(order, "livreur_id").empty());
  if (!should_push_status(word, last)) return Settled::Yes;

  nlohmann::json body = {{"status", word}};
  if (word == "out_for_delivery") {
    const std::string name = text_field(order, "livreur_name");
    const std::string phone = text_field(order, "livreur_phone");
    // An unknown name or phone is left out of the body rather than sent as an empty string.
    if (!name.empty()) body["delivery_man_name"] = name;
    if (!phone.empty()) body["delivery_man_phone"] = phone;
  }
  const std::string order_path = "/orders/" + percent_encode_segment(cloud_id);
  auto pushed = cloud_call(config, "POST", order_path + "/status", body, stop);
  // A call that brought no answer becomes status 0, which falls through to Retry below like any
  // other unexpected code.
  const int status =
      std::holds_alternative<CloudAnswer>(pushed) ? std::get<CloudAnswer>(pushed).status : 0;
  if (status == 200) {
    (void)pb_patch_record(client, token, "cloud_orders", row_id, {{"last_pushed_status", word}});
    return Settled::Yes;
  }
  // Only 200 and 422 settle the order. Others, such as 404, 500 or even 204, are tried again.
  if (status != 422) return Settled::Retry;
  // The service refused the step; store what it holds so the rank rule starts from there.
  auto current = cloud_call(config, "GET", order_path, std::nullopt, stop);
  const auto* answer = std::get_if<CloudAnswer>(&current);
  if (answer && answer->body.is_object()) {
    const auto held = answer->body.find("status");
    // If the service holds "delivered", that word is stored although it has no rank here. It then
    // counts as 0, so a later "ready" with rank 3 is news again.
    if (held != answer->body.end() && held->is_string()) {
      (void)pb_patch_record(client, token, "cloud_orders", row_id, {{"last_pushed_status", *held}});
    }
  }
  // A refused step is settled even if the current status could not be read, since sending the same
  // word again would not change the answer.
  return Settled::Yes;
}

// Only what changed since the last run is read: an order finished and told stays out of the
// push however long the history grows. Each order is settled on its own: one the service gave no
// usable answer for (deleted there, a server error) is held for the next runs without holding
// back the others.
void push_statuses(const CloudConfig& config, HttpClient& client, const std::string& token,
                   CloudPushMark& mark, const std::stop_token& stop) {
  std::vector<CloudPushRetry> held;
  // Declared outside the loop because its final value marks the first entry a stop left untried.
  std::size_t next = 0;
  for (; next < mark.retry.size() && !stop.stop_requested(); ++next) {
    CloudPushRetry retry = mark.retry[next];
    auto found = pb_list_records(client, token, "orders", "id=" + filter_text_literal(retry.id));
    // The data server failed, not the service, so the entry is kept without counting a try.
    if (std::holds_alternative<std::string>(found)) {
      held.push_back(retry);
      continue;
    }
    const auto& rows = std::get<Records>(found);
    // An order that no longer exists is dropped from the list just like a settled one.
    if (rows.empty() || push_status_of(config, client, token, rows.front(), stop) == Settled::Yes)
      continue;
    // An entry starts at 1 after its first failed push. With a limit of 40, the count goes from 40
    // to 41 on the fortieth repeat, and the entry is dropped.
    if (++retry.tries > kStatusPushTries) {
      log_warn(kCloudPollerLog,
               fmt::format("[cloud] status of order {} not taken after {} tries; it is sent "
                           "again at its next change",
                           retry.id, kStatusPushTries));
      continue;
    }
    held.push_back(retry);
  }
  // Cut short by a stop: the ones not yet tried stay as they were.
  held.insert(held.end(), mark.retry.begin() + static_cast<std::ptrdiff_t>(next), mark.retry.end());
  // Stored before the stop check, so the counts of this run are kept even when it is cut short.
  mark.retry = held;
  if (stop.stop_requested()) return;

  auto changed = pb_list_sorted_records(client, token, "orders", changed_orders_filter(mark),
                                        "updated,id", kStatusPushBatch);
  // The mark has not moved, so the next run asks for the same orders again.
  if (std::holds_alternative<std::string>(changed)) return;
  for (const auto& order : std::get<Records>(changed)) {
    if (stop.stop_requested()) return;
    const std::string id = text_field(order, "id");
    // An order held for another try was already attempted above or carries its own count. Pushing
    // it here too would send it twice in one run; the mark still moves past it.
    const bool waiting = std::any_of(mark.retry.begin(), mark.retry.end(),
                                     [&id](const CloudPushRetry& r) { return r.id == id; });
    if (!waiting && push_status_of(config, client, token, order, stop) == Settled::Retry) {
      // A full list holds the mark here instead: nothing is ever skipped.
      if (mark.retry.size() >= static_cast<std::size_t>(kStatusPushBatch)) return;
      mark.retry.push_back({id, 1});
    }
    // Moved only once the order is settled or on the retry list. The returns above leave the mark
    // before the current order, so the next run reads it again.
    mark.updated = text_field(order, "updated");
    mark.id = id;
  }
}

}  // namespace

CloudPushMark cloud_push_mark_at(std::chrono::system_clock::time_point now) {
  // Rounds down rather than toward zero, so the milliseconds belong to the second that has already
  // begun.
  const auto ms = std::chrono::floor<std::chrono::milliseconds>(now).time_since_epoch().count();
  const auto millis = ms < 0 ? 0 : ms % 1000;
  // "2026-03-05 09:05:03Z" with the milliseconds before the Z.
  std::string seconds = utc_timestamp_text(now);
  seconds.pop_back();
  // For 7 milliseconds past 09:05:03 this gives "09:05:03.007Z"; without the zero padding the text
  // comparison in the filter would misorder times. The empty id lets orders changed in that same
  // millisecond through.
  return {fmt::format("{}.{:03}Z", seconds, millis), "", {}};
}

std::optional<CloudPushMark> read_cloud_push_mark(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, broken text yields a discarded value, which the object test below
  // rejects.
  const auto value = nlohmann::json::parse(text.str(), nullptr, false);
  if (!value.is_object() || !value.contains("updated") || !value["updated"].is_string())
    return std::nullopt;
  // A missing id reads as empty, so orders at that exact time are looked at again rather than
  // skipped.
  CloudPushMark mark{value["updated"].get<std::string>(), text_field(value, "id"), {}};
  const auto retry = value.find("retry");
  if (retry != value.end() && retry->is_array()) {
    for (const auto& entry : *retry) {
      const std::string id = text_field(entry, "id");
      const auto tries = entry.is_object() ? entry.find("tries") : entry.end();
      // One damaged retry entry is passed over; the mark and the other entries stay usable.
      if (id.empty() || tries == entry.end() || !tries->is_number_integer()) continue;
      mark.retry.push_back({id, tries->get<int>()});
    }
  }
  return mark;
}

std::optional<std::string> write_cloud_push_mark(const std::filesystem::path& file,
                                                 const CloudPushMark& mark) {
  nlohmann::ordered_json record;
  record["updated"] = mark.updated;
  record["id"] = mark.id;
  record["retry"] = nlohmann::ordered_json::array();
  for (const auto& retry : mark.retry)
    record["retry"].push_back({{"id", retry.id}, {"tries", retry.tries}});
  return write_file_atomic(file, record.dump(2));
}

// The comparison is exact, including case: "Ready" is not "ready" and ends in the "accepted"
// fallback. A ready order becomes out_for_delivery only when its type is "delivery" and it has a
// driver.
std::string map_cloud_order_status(std::string_view pos_status, std::string_view order_type,
                                   bool has_driver) {
  if (pos_status == "ready") {
    return order_type == "delivery" && has_driver ? "out_for_delivery" : "ready";
  }
  if (pos_status == "served" || pos_status == "completed") return "completed";
  if (pos_status == "cooking" || pos_status == "preparing" || pos_status == "in_preparation")
    return "preparing";
  if (pos_status == "cancelled" || pos_status == "refunded") return "cancelled";
  if (pos_status == "out_for_delivery") return "out_for_delivery";
  return "accepted";
}

int order_status_rank(std::string_view word) {
  if (word == "accepted") return 1;
  if (word == "preparing") return 2;
  if (word == "ready") return 3;
  if (word == "out_for_delivery") return 4;
  if (word == "completed") return 5;
  return 0;
}

// "preparing" (2) after "ready" (3) is not sent, "completed" (5) after "out_for_delivery" (4) is.
// "cancelled" has rank 0 and needs its own clause to get through at all. A last word without a
// rank lets any ranked word pass.
bool should_push_status(std::string_view new_word, std::string_view last) {
  return new_word != last &&
         (new_word == "cancelled" || order_status_rank(new_word) > order_status_rank(last));
}

std::optional<std::string> poll_cloud_orders(
    const CloudConfig& config, const DataServerAccess& access,
    const std::function<std::chrono::system_clock::time_point()>& now, CloudPushMark& mark,
    std::stop_token stop) {
  auto built = build_http_client();
  if (auto* error = std::get_if<std::string>(&built)) return *error;
  HttpClient& client = std::get<HttpClient>(built);
  // Ties the data server requests to the stop token; the service calls receive the token as an
  // argument.
  client.cancel_on(stop);
  auto session = open_data_server(client, access);
  // The second alternative is the error text. Returning here means the service is not asked for
  // orders that could not be stored.
  if (session.index() == 1) return std::get<1>(session);
  const std::string& token = std::get<0>(session);

  if (stop.stop_requested()) return std::nullopt;
  auto pending = cloud_call(config, "GET", "/orders/pending", std::nullopt, stop);
  if (auto* error = std::get_if<std::string>(&pending)) return *error;
  const auto& answer = std::get<CloudAnswer>(pending);
  // An answer of another status or shape skips staging only; the status push below still runs.
  if (answer.status == 200 && answer.body.is_object() && answer.body.contains("orders") &&
      answer.body["orders"].is_array()) {
    stage_pending_orders(config, client, token, answer.body["orders"], now, stop);
  }
  if (stop.stop_requested()) return std::nullopt;
  // Failures in the push are not returned: they show up as retry entries or as a mark that did not
  // move.
  push_statuses(config, client, token, mark, stop);
  return std::nullopt;
}

}  // namespace quenzo
