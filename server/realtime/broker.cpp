/*
 * Streams record changes to connected clients as server-sent events. A GET opens a stream and
 * tells the client its id; a POST with that id sets its subscriptions and ties it to a sign-in.
 * For a change, collect copies the client list, lets judge decide what each subscription may see,
 * and the frames are pushed into the queues of the clients. The broker's mutex guards the client
 * map and each client's own mutex guards its state; the two are never held together, and wake is
 * called with neither held.
 */
#include "server/realtime/broker.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>

#include "server/api/context.h"
#include "server/core/ids.h"

namespace qz::realtime {

namespace asio = boost::asio;
using api::json;
using http::Request;
using http::Response;

// One topic of a client in parsed form, made by parse_topic. The values in query and headers are
// always strings, so later code can read them as text without a type check.
struct Subscription {
  std::string name;  // exactly as subscribed: the event name
  std::string collection;
  std::string record_id;  // empty for "*"
  json query = json::object();
  json headers = json::object();
  std::string group;  // options as text: equal options share one rule evaluation
};

namespace {

constexpr const char* kAuthMismatch =
    "The current and the previous request authorization don't match.";

std::optional<Subscription> parse_topic(const std::string& name) {
  Subscription sub;
  sub.name = name;
  auto q = name.find('?');
  std::string topic = name.substr(0, q);
  auto slash = topic.find('/');
  if (slash == std::string::npos || slash == 0 || slash + 1 >= topic.size()) return std::nullopt;
  sub.collection = topic.substr(0, slash);
  std::string rest = topic.substr(slash + 1);
  if (rest.find('/') != std::string::npos) return std::nullopt;
  if (rest != "*") sub.record_id = rest;
  if (q != std::string::npos) {
    auto params = http::parse_query(std::string_view(name).substr(q + 1));
    if (auto it = params.find("options"); it != params.end()) {
      // With exceptions turned off, malformed JSON gives a value that is not an object. The
      // options are then ignored and the topic itself still counts.
      json options = json::parse(it->second, nullptr, false);
      if (options.is_object()) {
        if (options.contains("query") && options["query"].is_object())
          for (auto& [k, v] : options["query"].items())
            sub.query[k] = v.is_string() ? v.get<std::string>() : v.dump();
        if (options.contains("headers") && options["headers"].is_object())
          for (auto& [k, v] : options["headers"].items()) {
            // Names are lowered and "-" becomes "_", so two spellings of one header end up under
            // the same key and in the same group.
            std::string key = k;
            for (auto& c : key) {
              c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
              if (c == '-') c = '_';
            }
            sub.headers[key] = v.is_string() ? v.get<std::string>() : v.dump();
          }
      }
    }
  }
  sub.group = (sub.record_id.empty() ? "L" : "V") + sub.query.dump() + sub.headers.dump();
  return sub;
}

// The blank line ends the event. The data must be a single line; JSON dumped without indentation
// is, since line breaks inside strings are escaped.
std::string frame(const std::string& event, const std::string& data) {
  return "event:" + event + "\ndata:" + data + "\n\n";
}

// The SDK takes the client id from the event's `lastEventId`.
std::string frame_with_id(const std::string& id, const std::string& event,
                          const std::string& data) {
  return "id:" + id + "\n" + frame(event, data);
}

}  // namespace

// One open stream, shared between the client map, the response and deliveries in progress. The
// mutex guards the members below it, while id and max_queue are constant and read without it. The
// broker must outlive the client, because detach calls back into it.
struct Broker::Client : http::EventStream {
  Client(Broker& b, std::string i, std::size_t max) : broker(b), id(std::move(i)), max_queue(max) {}
  Broker& broker;
  const std::string id;
  const std::size_t max_queue;

  std::mutex mutex;
  std::deque<std::string> queue;
  std::function<void()> wake;
  bool dropped = false;
  bool bound = false;
  std::string auth_key;  // "collectionId/id" or "" for a guest
  json auth = nullptr;
  std::vector<Subscription> subscriptions;

  void attach(std::function<void()> w) override {
    std::lock_guard lock(mutex);
    wake = std::move(w);
  }
  std::vector<std::string> take(bool& closed) override {
    std::lock_guard lock(mutex);
    // The frames are moved out in order and the queue starts afresh. After a drop the queue is
    // already empty, so the caller gets no frames and closed set to true.
    std::vector<std::string> out(std::make_move_iterator(queue.begin()),
                                 std::make_move_iterator(queue.end()));
    queue.clear();
    closed = dropped;
    return out;
  }
  void detach() override { broker.forget(id); }

  // Ends the stream on the next wake; the SDK reconnects on its own.
  void drop() {
    std::function<void()> w;
    {
      std::lock_guard lock(mutex);
      dropped = true;
      queue.clear();
      // wake is copied under the lock and called after it is released; a wake that leads straight
      // to take would otherwise lock the same mutex twice. It is empty until attach has run.
      w = wake;
    }
    if (w) w();
  }

  // A client that fell too far behind is dropped; its stream ends on the next wake.
  void push(std::string f) {
    std::function<void()> w;
    {
      std::lock_guard lock(mutex);
      if (dropped) return;
      // With max_queue 2, a third frame arriving before a take drops the client and clears the
      // queue. Skipping single frames instead would leave gaps that the client could not notice.
      if (queue.size() >= max_queue) {
        dropped = true;
        queue.clear();
      } else {
        queue.push_back(std::move(f));
      }
      w = wake;
    }
    if (w) w();
  }
};

Broker::Broker(db::Store& store, Limits limits) : store_(store), limits_(limits) {
  // The hooks capture this, so the broker must live for as long as the store may call them.
  store_.on_change([this](const db::RecordChange& change) {
    // Deletes were judged before the row went away (on_delete below).
    if (change.action == "delete") return;
    for (auto& [client, f] : collect(store_.reader(), change)) client->push(std::move(f));
  });
  store_.on_end_streams([this] {
    std::vector<std::shared_ptr<Client>> clients;
    {
      std::lock_guard lock(mutex_);
      // The list is copied so that drop runs without mutex_; a wake that ends in detach would need
      // that mutex in forget.
      for (auto& [id, client] : clients_) clients.push_back(client);
    }
    for (auto& client : clients) client->drop();
  });
  store_.on_delete([this](db::Connection& conn, const db::RecordChange& change) {
    // The rules are checked now, while the row can still be queried, but the frames wait in the
    // returned function. It moves them out, so it can deliver only once. An empty function means
    // that nobody has to be told.
    auto pending = std::make_shared<Delivery>(collect(conn, change));
    if (pending->empty()) return std::function<void()>();
    return std::function<void()>([pending] {
      for (auto& [client, f] : *pending) client->push(std::move(f));
    });
  });
}

// Returns the frames to send, paired with their clients, but pushes none itself; that lets the
// delete hook delay them. No lock is held while the rules run against the database.
Broker::Delivery Broker::collect(db::Connection& conn, const db::RecordChange& change) {
  Delivery out;
  std::vector<std::shared_ptr<Client>> clients;
  {
    std::lock_guard lock(mutex_);
    if (clients_.empty()) return out;
    for (auto& [id, client] : clients_) clients.push_back(client);
  }
  auto s = store_.schema();
  const schema::Collection* c = s->find(change.collection);
  if (!c) return out;
  std::string record_id = change.record.value("id", "");
  // One rule evaluation per (auth, kind and options), however many clients share it.
  std::map<std::string, std::optional<std::string>> cache;
  std::map<std::string, json> current_auth;
  for (auto& client : clients) {
    std::vector<Subscription> subs;
    json auth;
    std::string auth_key;
    {
      std::lock_guard lock(client->mutex);
      if (client->dropped) continue;
      // Copied under the client's lock, so a POST that replaces the subscriptions meanwhile cannot
      // mix old and new values here.
      subs = client->subscriptions;
      auth = client->auth;
      auth_key = client->auth_key;
    }
    if (!auth_key.empty()) {
      auto found = current_auth.find(auth_key);
      if (found == current_auth.end())
        found = current_auth.emplace(auth_key, still_signed_in(conn, *s, auth)).first;
      auth = found->second;
      // A revoked sign-in (deactivated, new password, deleted) hears only what a guest hears.
      if (auth.is_null()) auth_key.clear();
    }
    for (const auto& sub : subs) {
      // The collections found in the schema are compared, not the text of the topic.
      if (s->find(sub.collection) != c) continue;
      if (!sub.record_id.empty() && sub.record_id != record_id) continue;
      // A guest has an empty auth part, so a revoked sign-in shares the results of guests. The
      // record id is not needed, because one call handles just one record.
      std::string key = auth_key + "|" + sub.group;
      auto it = cache.find(key);
      // A refusal is stored as nullopt and counts as a hit too, so a rule that fails is not run
      // again for the next client.
      if (it == cache.end()) it = cache.emplace(key, judge(conn, *s, *c, change, auth, sub)).first;
      // The data is shared, but the event name is the topic exactly as this client wrote it.
      if (it->second) out.emplace_back(client, frame(sub.name, *it->second));
    }
  }
  return out;
}

// Returns the record as it is now, so rules judge current fields and not those from the time of
// subscribing. Null means the sign-in no longer holds.
json Broker::still_signed_in(db::Connection& conn, const schema::Schema& s, const json& bound) {
  const schema::Collection* c = s.find(bound.value("collectionId", ""));
  if (!c || !c->is_auth()) return nullptr;
  auto record = records::find_record(conn, *c, bound.value("id", ""));
  if (!record || record->value("tokenKey", "") != bound.value("tokenKey", "") ||
      !records::sign_in_allowed(*c, *record))
    return nullptr;
  return *record;
}

// Returns the event data as JSON text, or nullopt when the requester may not see the record. Any
// exception is logged and counts as a refusal, so one failing rule does not keep the change from
// other subscribers.
std::optional<std::string> Broker::judge(db::Connection& conn, const schema::Schema& s,
                                         const schema::Collection& c,
                                         const db::RecordChange& change, const json& auth,
                                         const Subscription& sub) {
  try {
    records::Requester who;
    who.auth = auth;
    who.rights = records::resolve_rights(conn, auth);
    who.query = sub.query;
    who.headers = sub.headers;
    who.method = "GET";
    auto kind = sub.record_id.empty() ? schema::RuleKind::List : schema::RuleKind::View;
    auto cond = records::rule_condition(s, c, kind, who);
    // record_passes is given only the id and the connection, so the row has to be readable there.
    // This is why deletes are judged in on_delete.
    if (!cond || !records::record_passes(conn, s, c, change.record.value("id", ""), *cond))
      return std::nullopt;
    json rec = records::public_record(c, change.record, who);
    std::string expand = sub.query.value("expand", "");
    // Expansion comes before the field selection, so fields can also pick from the expanded
    // records.
    if (!expand.empty()) records::expand_records(conn, s, c, {&rec}, expand, who);
    std::string fields = sub.query.value("fields", "");
    if (!fields.empty()) rec = records::pick_fields(rec, fields);
    // The -1 keeps the output on one line, as frame needs, and the replace handler substitutes
    // invalid UTF-8 where dump would otherwise throw.
    return json{{"action", change.action}, {"record", rec}}.dump(-1, ' ', false,
                                                                 json::error_handler_t::replace);
  } catch (const std::exception& e) {
    log::error(std::string("realtime rule check failed: ") + e.what());
    return std::nullopt;
  }
}

void Broker::add_routes(http::Router& r) {
  r.add("GET", "/api/realtime", [this](Request&) -> asio::awaitable<Response> {
    auto client = std::make_shared<Client>(*this, random_id(40), limits_.max_queue);
    // Queued before the client enters the map, so no change can get ahead of it and the client
    // learns its id first.
    client->push(frame_with_id(client->id, "PB_CONNECT", json{{"clientId", client->id}}.dump()));
    {
      std::lock_guard lock(mutex_);
      clients_[client->id] = client;
    }
    Response res;
    res.stream = client;
    co_return res;
  });

  r.add("POST", "/api/realtime", [this](Request& req) -> asio::awaitable<Response> {
    api::Body body = api::parse_body(req);
    const json& v = body.values;
    // A missing or non-string id becomes "", which is not the id of any client, so the request
    // ends as not found.
    std::string id = v.contains("clientId") && v["clientId"].is_string() ? v["clientId"] : "";
    std::vector<Subscription> subs;
    // A missing or null list leaves subs empty, which removes all subscriptions of the client.
    if (v.contains("subscriptions") && !v["subscriptions"].is_null()) {
      if (!v["subscriptions"].is_array())
        throw bad_request("Something went wrong while processing your request.",
                          {{"subscriptions",
                            field_error("validation_invalid_value", "Must be a list of topics.")}});
      if (v["subscriptions"].size() > limits_.max_subscriptions)
        throw bad_request("Too many subscriptions.",
                          {{"subscriptions",
                            field_error("validation_length_too_long", "Too many subscriptions.")}});
      for (const auto& t : v["subscriptions"]) {
        if (!t.is_string() || t.get<std::string>().size() > limits_.max_topic)
          throw bad_request("Invalid subscription topic.",
                            {{"subscriptions", field_error("validation_invalid_value",
                                                           "Invalid subscription topic.")}});
        // A topic that does not parse is left out without an error, while a non-string or overlong
        // one refuses the whole request.
        if (auto sub = parse_topic(t.get<std::string>())) subs.push_back(std::move(*sub));
      }
    }
    std::shared_ptr<Client> client;
    {
      std::lock_guard lock(mutex_);
      if (auto it = clients_.find(id); it != clients_.end()) client = it->second;
    }
    if (!client) throw not_found();
    json auth = api::authenticate(store_, req, false);
    std::string key = auth.is_object() ? auth.value("collectionId", "") + "/" + auth.value("id", "")
                                       : std::string();
    std::lock_guard lock(client->mutex);
    // The first POST fixes the identity, and being a guest counts as one: a stream bound as guest
    // cannot be taken over after signing in but needs a new connection.
    if (client->bound && client->auth_key != key) throw ApiError(403, kAuthMismatch);
    client->bound = true;
    client->auth_key = key;
    client->auth = auth;
    // The new list replaces the old one, so a client has to send all its topics each time.
    client->subscriptions = std::move(subs);
    co_return Response::no_content();
  });
}

std::size_t Broker::client_count() const {
  std::lock_guard lock(mutex_);
  return clients_.size();
}

// An id that is already gone is ignored. A delivery that copied the client earlier still keeps it
// alive through its shared_ptr.
void Broker::forget(const std::string& id) {
  std::lock_guard lock(mutex_);
  clients_.erase(id);
}

}  // namespace qz::realtime
