#include "src/bridge/dispatcher.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "src/bridge/test_host.h"

namespace quenzo::bridge {
namespace {

using testing::TestHost;

// One page call and its expected reply; ok also decides whether answer is held against the value
// or against the error text.
struct Case {
  const char* name;
  const char* args;
  bool ok;
  const char* answer;  // the value's JSON text, or the refusal text
};

void expect_case(TestHost& t, const Case& c) {
  // Rows share the same two checks below, so the trace is what tells which call of a table failed.
  SCOPED_TRACE(std::string(c.name) + " " + c.args);
  const Reply reply = t.call(c.name, c.args);
  EXPECT_EQ(reply.ok, c.ok);
  // dump gives JSON text, so an expected string value carries its own quotes, as in "\"2.0.1\"",
  // while a refusal is compared bare.
  EXPECT_EQ(reply.ok ? reply.value.dump() : reply.error, c.answer);
}

// Neither case nor blanks are forgiven. The name is put into the refusal unchanged, which is why
// the name with a trailing blank and the empty name both leave two blanks in a row in the message.
TEST(Dispatcher, NamesAreComparedExactly) {
  TestHost t;
  const Case cases[] = {
      {"get_app_version", "{}", true, "\"2.0.1\""},
      {"get_app_version", "{\"extra\":1}", true, "\"2.0.1\""},
      {"Get_App_Version", "{}", false, "Command Get_App_Version not found"},
      {"get_app_version ", "{}", false, "Command get_app_version  not found"},
      {"", "{}", false, "Command  not found"},
      // Application commands of later features are unknown until they register.
      {"set_server_mode", "{\"mode\":true}", false, "Command set_server_mode not found"},
      {"serial_send_bytes", "{\"port\":\"COM1\",\"data\":[1]}", false,
       "Command serial_send_bytes not found"},
  };
  for (const auto& c : cases) expect_case(t, c);
}

TEST(Dispatcher, AppVersionFallsBackToUnknown) {
  TestHost t;
  // An empty version must not reach the page as an empty string.
  t.host.identity.version.clear();
  EXPECT_EQ(t.call("get_app_version").value, "unknown");
}

// The two texts are taken as a pair. A call without question is refused while the arguments are
// taken, before the body runs; a full pair is stored and answered with true.
TEST(Dispatcher, TheCloseBoxTakesThePagesTextsOrKeepsItsEnglish) {
  TestHost t;
  const Case cases[] = {
      {"set_exit_texts", R"({"title":"Confirmer la sortie"})", false,
       "invalid args `question` for command `set_exit_texts`: command set_exit_texts missing "
       "required key question"},
      {"set_exit_texts",
       R"({"title":"Confirmer la sortie","question":"Voulez-vous vraiment quitter ?"})", true,
       "true"},
  };
  for (const auto& c : cases) expect_case(t, c);
  EXPECT_EQ(t.host.exit_texts.current().title, "Confirmer la sortie");
  EXPECT_EQ(t.host.exit_texts.current().question, "Voulez-vous vraiment quitter ?");

  // An empty title drops the whole pair: the reply is still a success, but its value is false, and
  // the question goes back to English although the call gave one.
  expect_case(t, {"set_exit_texts", R"({"title":"","question":"Quitter ?"})", true, "false"});
  EXPECT_EQ(t.host.exit_texts.current().title, "Confirm Exit");
  EXPECT_EQ(t.host.exit_texts.current().question, "Are you sure you want to exit?");
}

// A stand-in with the same arguments as the real command, counting the runs of its body.
struct ModeProbe {
  // The registered body keeps a pointer to this probe, so the probe must stay alive and in place
  // for as long as the command can be called.
  explicit ModeProbe(TestHost& t) {
    register_command(t.host.registry, "set_server_mode", Kind::Inline, {{"mode", ArgKind::Boolean}},
                     [this](const Args& args, const CallContext&) {
                       mode = args.boolean("mode");
                       ++runs;
                       return Reply::success();
                     });
  }
  bool mode = false;
  int runs = 0;
};

// A wrong type is never converted: the text "true", the number 1 and null are each refused as an
// invalid type. An array and a text that is not JSON get the same refusal, as neither yields an
// arguments object to look mode up in.
TEST(Dispatcher, BooleanArgumentsAreRefusedExactlyAndChangeNothing) {
  TestHost t;
  ModeProbe probe(t);
  const Case cases[] = {
      {"set_server_mode", "{}", false,
       "invalid args `mode` for command `set_server_mode`: command set_server_mode missing "
       "required key mode"},
      {"set_server_mode", R"({"mode":"true"})", false,
       "invalid args `mode` for command `set_server_mode`: invalid type: string \"true\", "
       "expected a boolean"},
      {"set_server_mode", R"({"mode":1})", false,
       "invalid args `mode` for command `set_server_mode`: invalid type: integer `1`, expected a "
       "boolean"},
      {"set_server_mode", R"({"mode":null})", false,
       "invalid args `mode` for command `set_server_mode`: invalid type: null, expected a "
       "boolean"},
      {"set_server_mode", R"([true])", false,
       "invalid args `mode` for command `set_server_mode`: command set_server_mode expected a "
       "value for key mode but the call carried no arguments object"},
      {"set_server_mode", "not json", false,
       "invalid args `mode` for command `set_server_mode`: command set_server_mode expected a "
       "value for key mode but the call carried no arguments object"},
  };
  for (const auto& c : cases) expect_case(t, c);
  // dispatch enters the body only once the arguments were taken, so the six refusals leave both
  // fields at their initial values.
  EXPECT_EQ(probe.runs, 0);
  EXPECT_FALSE(probe.mode);

  // A key the command did not register, here other, is ignored and does not cause a refusal.
  EXPECT_TRUE(t.call("set_server_mode", R"({"mode":true,"other":"x"})").ok);
  EXPECT_EQ(probe.runs, 1);
  EXPECT_TRUE(probe.mode);
}

// The argument list of send_escpos_tcp, answering what the body was given.
void register_tcp_probe(TestHost& t) {
  // The order of this list matters to the tests, since the first parameter that fails is the one
  // named in the refusal.
  register_command(t.host.registry, "send_escpos_tcp", Kind::Task,
                   {{"host", ArgKind::Text},
                    {"port", ArgKind::U16},
                    {"data", ArgKind::Bytes},
                    {"timeoutMs", ArgKind::OptionalU64}},
                   [](const Args& args, const CallContext&) {
                     // A timeout that was not given is answered as JSON null, so a row can tell it
                     // from a timeout of 0.
                     const auto timeout = args.optional_u64("timeoutMs");
                     // The expected texts list bytes before port because a JSON object is dumped
                     // with its keys sorted, whatever the order here.
                     return Reply::success({{"port", args.u16("port")},
                                            {"bytes", args.bytes("data").size()},
                                            {"timeout", timeout ? json(*timeout) : json(nullptr)}});
                   });
}

// Covers both edges of each range: port takes 0 and 65535 but not -1 or 65536, a byte takes 0 and
// 255 but not -1 or 256, and timeoutMs goes up to 18446744073709551615, the largest 64-bit
// unsigned number. An integer out of range is an invalid value; a fraction or a text is an invalid
// type. Base64 needs its padding: "AAE=" gives two bytes, "AAE" is refused.
TEST(Dispatcher, NumbersAndByteArraysAreCheckedBeforeTheBody) {
  TestHost t;
  register_tcp_probe(t);
  const std::string pre = "invalid args `";
  const Case cases[] = {
      {"send_escpos_tcp", R"({"host":"p","port":9100,"data":[]})", true,
       R"({"bytes":0,"port":9100,"timeout":null})"},
      {"send_escpos_tcp", R"({"host":"p","port":65535,"data":[0,255],"timeoutMs":null})", true,
       R"({"bytes":2,"port":65535,"timeout":null})"},
      {"send_escpos_tcp", R"({"host":"p","port":0,"data":[1],"timeoutMs":18446744073709551615})",
       true, R"({"bytes":1,"port":0,"timeout":18446744073709551615})"},
      {"send_escpos_tcp", R"({"host":"p","port":65536,"data":[1]})", false,
       "invalid args `port` for command `send_escpos_tcp`: invalid value: integer `65536`, "
       "expected u16"},
      {"send_escpos_tcp", R"({"host":"p","port":-1,"data":[1]})", false,
       "invalid args `port` for command `send_escpos_tcp`: invalid value: integer `-1`, expected "
       "u16"},
      {"send_escpos_tcp", R"({"host":"p","port":9100.5,"data":[1]})", false,
       "invalid args `port` for command `send_escpos_tcp`: invalid type: floating point `9100.5`, "
       "expected u16"},
      {"send_escpos_tcp", R"({"host":"p","port":"9100","data":[1]})", false,
       "invalid args `port` for command `send_escpos_tcp`: invalid type: string \"9100\", "
       "expected u16"},
      {"send_escpos_tcp", R"({"host":"p","port":9100,"data":[1,256]})", false,
       "invalid args `data` for command `send_escpos_tcp`: invalid value: integer `256`, "
       "expected u8"},
      {"send_escpos_tcp", R"({"host":"p","port":9100,"data":[-1]})", false,
       "invalid args `data` for command `send_escpos_tcp`: invalid value: integer `-1`, expected "
       "u8"},
      // The pages send the bytes as Base64 text; the list of numbers is still taken.
      {"send_escpos_tcp", R"({"host":"p","port":9100,"data":"AAE="})", true,
       R"({"bytes":2,"port":9100,"timeout":null})"},
      {"send_escpos_tcp", R"({"host":"p","port":9100,"data":""})", true,
       R"({"bytes":0,"port":9100,"timeout":null})"},
      {"send_escpos_tcp", R"({"host":"p","port":9100,"data":"AAE"})", false,
       "invalid args `data` for command `send_escpos_tcp`: invalid value: a string that is not "
       "Base64, expected a sequence of u8 or its Base64 text"},
      {"send_escpos_tcp", R"({"host":"p","port":9100,"data":"AA!="})", false,
       "invalid args `data` for command `send_escpos_tcp`: invalid value: a string that is not "
       "Base64, expected a sequence of u8 or its Base64 text"},
      {"send_escpos_tcp", R"({"host":"p","port":9100,"data":{"bytes":[1]}})", false,
       "invalid args `data` for command `send_escpos_tcp`: invalid type: a map, expected a "
       "sequence"},
      {"send_escpos_tcp", R"({"host":"p","port":9100,"data":[1],"timeoutMs":-5})", false,
       "invalid args `timeoutMs` for command `send_escpos_tcp`: invalid value: integer `-5`, "
       "expected u64"},
      // The first bad argument is the one reported.
      {"send_escpos_tcp", R"({"port":70000,"data":[300]})", false,
       "invalid args `host` for command `send_escpos_tcp`: command send_escpos_tcp missing "
       "required key host"},
  };
  // The last row has three bad arguments: host is missing, port is 70000 and data holds 300. Only
  // host is reported, as it was registered first, although port comes first in the call.
  for (const auto& c : cases) expect_case(t, c);
}

TEST(Dispatcher, OptionalTextTakesNullAndMissingAsNotGiven) {
  TestHost t;
  register_command(t.host.registry, "set_cloud_config", Kind::Inline,
                   {{"baseUrl", ArgKind::Text},
                    {"apiKey", ArgKind::OptionalText},
                    {"enabled", ArgKind::Boolean}},
                   [](const Args& args, const CallContext&) {
                     // The marker makes a missing key visible in the reply; null gives the same
                     // marker, while 7 is refused before this body runs.
                     return Reply::success(args.optional_text("apiKey").value_or("<not given>"));
                   });
  const Case cases[] = {
      {"set_cloud_config", R"({"baseUrl":"u","enabled":true})", true, "\"<not given>\""},
      {"set_cloud_config", R"({"baseUrl":"u","apiKey":null,"enabled":true})", true,
       "\"<not given>\""},
      {"set_cloud_config", R"({"baseUrl":"u","apiKey":"k","enabled":false})", true, "\"k\""},
      {"set_cloud_config", R"({"baseUrl":"u","apiKey":7,"enabled":false})", false,
       "invalid args `apiKey` for command `set_cloud_config`: invalid type: integer `7`, "
       "expected a string"},
  };
  for (const auto& c : cases) expect_case(t, c);
}

// A record passes two checks. It must be a map, which [1] is not, and then the rule registered
// with the parameter may refuse it with a text of its own. The empty map passes the first check
// and fails the second.
TEST(Dispatcher, RecordsAreCheckedByTheirOwnRule) {
  TestHost t;
  register_command(t.host.registry, "finalize_backup", Kind::Task,
                   {{"args", ArgKind::Record,
                     [](const json& record) -> std::optional<std::string> {
                       // A returned text is the refusal, which the page sees behind the usual
                       // "invalid args" opening; nullopt accepts the record.
                       if (!record.contains("targetFolder")) return "missing field `targetFolder`";
                       return std::nullopt;
                     }}},
                   [](const Args& args, const CallContext&) {
                     // The body may index targetFolder without a check, because the rule has
                     // already made sure the key is there.
                     return Reply::success(args.value("args")["targetFolder"]);
                   });
  const Case cases[] = {
      {"finalize_backup", R"({"args":{"targetFolder":"/b"}})", true, "\"/b\""},
      {"finalize_backup", R"({"args":{}})", false,
       "invalid args `args` for command `finalize_backup`: missing field `targetFolder`"},
      {"finalize_backup", R"({"args":[1]})", false,
       "invalid args `args` for command `finalize_backup`: invalid type: a sequence, expected a "
       "map"},
  };
  for (const auto& c : cases) expect_case(t, c);
}

// A body can fail by throwing or by returning a failure, and the page can't tell which. The first
// command takes the throwing way inline, the second the returning way as a task; in both the error
// is the bare message, without the command's name.
TEST(Dispatcher, BodyFailuresReachThePageAsTheirTextOnly) {
  TestHost t;
  register_command(t.host.registry, "throws", Kind::Inline, {},
                   [](const Args&, const CallContext&) -> Reply {
                     throw std::runtime_error("Failed to open port COM3: busy");
                   });
  register_command(t.host.registry, "fails", Kind::Task, {}, [](const Args&, const CallContext&) {
    return Reply::failure("Serial port is not open");
  });
  expect_case(t, {"throws", "{}", false, "Failed to open port COM3: busy"});
  expect_case(t, {"fails", "{}", false, "Serial port is not open"});
}

// Shows that a Task body runs off the thread that called dispatch. The body returns its thread's
// hash, since a thread id has no JSON form, and the test compares it with its own.
TEST(Dispatcher, TasksReplyFromTheWorkerPool) {
  BridgeHost host;  // the real pool
  register_command(host.registry, "slow", Kind::Task, {{"n", ArgKind::U32}},
                   [](const Args& args, const CallContext&) {
                     return Reply::success(json{
                         {"n", args.u32("n")},
                         {"thread", std::hash<std::thread::id>{}(std::this_thread::get_id())}});
                   });
  std::promise<Reply> answered;
  // The reply may arrive before or after dispatch returns. The promise keeps the value, so taking
  // the future afterwards loses nothing.
  dispatch(host, "slow", R"({"n":3})", CallContext{},
           [&](Reply reply) { answered.set_value(std::move(reply)); });
  auto future = answered.get_future();
  // The limit turns a reply that never comes into a failure after five seconds instead of a
  // hanging test.
  ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  const Reply reply = future.get();
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(reply.value["n"], 3);
  EXPECT_NE(reply.value["thread"].get<std::size_t>(),
            std::hash<std::thread::id>{}(std::this_thread::get_id()));
}

// These names start with plugin:, so dispatch puts them to main_window_allows before the look-up;
// a command missing from the window's grants would answer "not allowed by ACL" here.
TEST(Dispatcher, AppPluginAnswersTheIdentity) {
  TestHost t;
  const Case cases[] = {
      {"plugin:app|name", "{}", true, "\"Quenzo\""},
      {"plugin:app|version", "{}", true, "\"2.0.1\""},
      {"plugin:app|identifier", "{}", true, "\"com.dorvask.quenzo\""},
      {"plugin:app|shell_version", "{}", true, "\"6.4.2\""},
  };
  for (const auto& c : cases) expect_case(t, c);
}

// The page must get its reply before the program goes down, so the command may only queue the
// restart. The test holds the queue itself to see the state between the two steps.
TEST(Dispatcher, RestartIsQueuedAfterTheReply) {
  TestHost t;
  // Neither post_to_main nor restart has been set by the test yet, and the command then answers
  // with a failure.
  EXPECT_EQ(t.call("plugin:process|restart").error, "Restarting Quenzo is not available");

  std::vector<std::function<void()>> queued;
  // Keeps each job without running it, standing in for an event loop that has not come round yet.
  t.host.post_to_main = [&](std::function<void()> job) { queued.push_back(std::move(job)); };
  int restarts = 0;
  t.host.restart = [&] { ++restarts; };
  EXPECT_TRUE(t.call("plugin:process|restart").ok);
  // The reply is already in, yet nothing has restarted: exactly one job is waiting.
  EXPECT_EQ(restarts, 0);
  ASSERT_EQ(queued.size(), 1u);
  // Running the job by hand plays the next turn of the loop, and only now does the count go from 0
  // to 1.
  queued.front()();
  EXPECT_EQ(restarts, 1);
}

}  // namespace
}  // namespace quenzo::bridge
