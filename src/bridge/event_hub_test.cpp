/*
 * Tests the hub directly and then through the event plug-in's commands. A Received stands for a
 * page: its sink records what is delivered, and the tests inspect the record right after each
 * emit.
 */
#include "src/bridge/event_hub.h"

#include <gtest/gtest.h>

#include "src/bridge/test_host.h"

namespace quenzo::bridge {
namespace {

using testing::TestHost;

struct Received {
  std::vector<std::pair<std::string, json>> events;
  EventHub::Deliver sink() {
    // The lambda holds this, so a Received must stay in place for as long as the hub may deliver
    // to it.
    return [this](const std::string& event, const json& payload) {
      events.emplace_back(event, payload);
    };
  }
};

TEST(EventHub, DeliversToEveryListeningPageOnce) {
  EventHub hub;
  Received a, b, c;
  const auto page_a = hub.add_page(a.sink());
  const auto page_b = hub.add_page(b.sink());
  hub.add_page(c.sink());
  hub.listen(page_a, "backup-progress");
  // The same page listens twice and gets two ids, yet one emit must reach it once.
  hub.listen(page_a, "backup-progress");
  const auto id_b = hub.listen(page_b, "backup-progress");
  hub.listen(page_b, "cloud-status");

  const json progress = {{"index", 1}, {"total", 7}, {"step", "validating"}};
  hub.emit_event("backup-progress", progress);
  EXPECT_EQ(a.events.size(), 1u);
  ASSERT_EQ(b.events.size(), 1u);
  EXPECT_EQ(b.events[0].second, progress);
  EXPECT_TRUE(c.events.empty());

  // After this page b keeps only cloud-status and page a keeps nothing. The second backup-progress
  // therefore reaches nobody, and b ends with 1 + 1 = 2 events.
  hub.unlisten(page_b, "backup-progress", id_b);
  hub.forget_listeners(page_a);
  hub.emit_event("backup-progress", progress);
  hub.emit_event("cloud-status", {{"connected", false}});
  EXPECT_EQ(a.events.size(), 1u);
  ASSERT_EQ(b.events.size(), 2u);
  EXPECT_EQ(b.events[1].first, "cloud-status");
}

TEST(EventPlugin, PagesListenEmitAndUnlistenThroughTheBridge) {
  TestHost t;
  Received page;
  CallContext caller;
  caller.page = t.host.events->add_page(page.sink());

  const Reply listened = t.call("plugin:event|listen", R"({"event":"smoke-test"})", caller);
  ASSERT_TRUE(listened.ok) << listened.error;
  // No caller is given here: emit does not depend on the page that sends.
  ASSERT_TRUE(t.call("plugin:event|emit", R"({"event":"smoke-test","payload":{"n":1}})").ok);
  ASSERT_EQ(page.events.size(), 1u);
  EXPECT_EQ(page.events[0].second, json({{"n", 1}}));

  // The value listen answered is the id that, together with the event name, identifies the
  // listener to remove.
  const json unlisten = {{"event", "smoke-test"}, {"eventId", listened.value}};
  ASSERT_TRUE(t.call("plugin:event|unlisten", unlisten.dump(), caller).ok);
  t.host.emit_event("smoke-test", nullptr);
  EXPECT_EQ(page.events.size(), 1u);

  // Both the space and the '!' are outside the allowed characters.
  EXPECT_EQ(t.call("plugin:event|listen", R"({"event":"bad name!"})", caller).error,
            "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
}

}  // namespace
}  // namespace quenzo::bridge
