/*
 * Drives the printer commands the way the page does and the way native code does, and checks the
 * exact values and refusal texts they answer. The record decoder is tested as a plain function,
 * and permissions, ping, temporary files and the mobile-only refusals need just a test host. The
 * remaining tests run against a private CUPS server whose queues point at a local listener, so a
 * print is judged by the bytes that reach the socket. In those tests a queue has to exist before a
 * command names it, and the listener is set reading before the print call is made.
 */
#include "src/bridge/printer_commands.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "src/bridge/test_host.h"
#include "src/devices/testing/printer_listener.h"
#include "src/devices/testing/private_cupsd.h"

namespace quenzo::bridge {
namespace {

using devices::testing::PrinterListener;

// Builds a host holding just the printer commands, on the default CUPS print system. The inherited
// call goes through the window's permission set, while native looks the command up in the registry
// and skips that set.
struct PrinterHost : testing::TestHost {
  PrinterHost() { register_printer_commands(host); }

  // The native side calling a command directly, past the window's permission set.
  Reply native(const std::string& command, const std::string& args = "{}") {
    // An unregistered name throws instead of returning a failed Reply, so a typo in a test cannot
    // pass for a command's own refusal.
    const auto* found = host.registry.find(plugin_command("printer", command));
    if (!found) throw std::logic_error("no command " + command);
    // Arguments still go through the declared parameters here, so a native call skips the
    // permission check but not the argument check. A refusal comes back as the Reply's error and
    // the body does not run.
    auto taken = take_args(found->name, found->params, args);
    if (!taken.args) return Reply::failure(taken.refusal);
    return found->body(*taken.args, CallContext{});
  }
};

TEST(PrintHtmlOptionsDecoding, ObjectArrayAndRefusals) {
  // Covers the lenient side of the object form: the unknown key "extra" is ignored, and null
  // leaves a field empty both at the top level and inside the nested margin.
  auto from_object = decode_print_html_options(json::parse(
      R"({"id":"a","html":"<p>","printer":"","print_settings":"","remove_after_print":null,
          "margin":{"top":5,"unit":null},"copies":3,"page_width":80.5,"extra":1})"));
  ASSERT_TRUE(std::holds_alternative<devices::PrintHtmlOptions>(from_object));
  const auto& options = std::get<devices::PrintHtmlOptions>(from_object);
  EXPECT_EQ(options.remove_after_print, std::nullopt);
  EXPECT_EQ(options.margin->top, 5.0);
  EXPECT_EQ(options.margin->unit, std::nullopt);
  EXPECT_EQ(options.copies, 3u);
  EXPECT_EQ(options.page_width, 80.5);

  // Array values are taken by position, so the third is the printer and the fifth is
  // remove_after_print. Five of the 13 fields are enough because the ones left off are optional;
  // the two-value array among the refusals stops short of required fields and is rejected by its
  // length.
  auto from_array = decode_print_html_options(json::parse(R"(["a","<p>","Bar","2x",true])"));
  ASSERT_TRUE(std::holds_alternative<devices::PrintHtmlOptions>(from_array));
  EXPECT_EQ(std::get<devices::PrintHtmlOptions>(from_array).printer, "Bar");
  EXPECT_EQ(std::get<devices::PrintHtmlOptions>(from_array).remove_after_print, true);

  // Each pair is an input and its full refusal text, compared exactly. 4294967296 is 2^32, one
  // more than the largest u32, so it is an invalid value, as -1 is; 1.5 is refused for its type
  // instead.
  const std::vector<std::pair<std::string, std::string>> refusals = {
      {R"({"id":"a","printer":"","print_settings":""})", "missing field `html`"},
      {R"({"id":"a","html":"x","printer":"","print_settings":"","copies":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"id":"a","html":"x","printer":"","print_settings":"","quality":-1})",
       "invalid value: integer `-1`, expected u32"},
      {R"({"id":"a","html":"x","printer":"","print_settings":"","quality":1.5})",
       "invalid type: floating point `1.5`, expected u32"},
      {R"({"id":5,"html":"x","printer":"","print_settings":""})",
       "invalid type: integer `5`, expected a string"},
      {R"(["a","x"])", "invalid length 2, expected struct PrintHtmlOptions with 13 elements"},
  };
  for (const auto& [text, reason] : refusals) {
    auto decoded = decode_print_html_options(json::parse(text));
    ASSERT_TRUE(std::holds_alternative<std::string>(decoded)) << text;
    EXPECT_EQ(std::get<std::string>(decoded), reason) << text;
  }
}

TEST(PrinterCommands, TheWindowReachesOnlyItsGrants) {
  PrinterHost printer;
  for (const char* command : {"get_jobs", "remove_job", "create_temp_file", "print_pdf_from_url",
                              "get_bluetooth_printers", "send_usb_raw"}) {
    // The permission check comes before the argument check: these calls carry no arguments, yet
    // the error is the ACL text and not a missing key.
    const auto name = plugin_command("printer", command);
    EXPECT_EQ(printer.call(name, "{}").error, fmt::format("Command {} not allowed by ACL", name));
  }
  // print_html is granted, so the same empty arguments get past the permission set and fail on the
  // missing options key.
  const auto refused = printer.call(plugin_command("printer", "print_html"), "{}");
  EXPECT_EQ(refused.error,
            "invalid args `options` for command `plugin:printer|print_html`: command "
            "plugin:printer|print_html missing required key options");
}

TEST(PrinterCommands, PingTempFilesAndMobileOnlyRefusals) {
  PrinterHost printer;
  // The payload is itself a record, readable as an object or as an array by position. A payload
  // without a value echoes null, but leaving out the payload altogether is a failure.
  EXPECT_EQ(printer.native("ping", R"({"payload":{}})").value, json({{"value", nullptr}}));
  EXPECT_EQ(printer.native("ping", R"({"payload":{"value":"hi"}})").value, json({{"value", "hi"}}));
  EXPECT_EQ(printer.native("ping", R"({"payload":["hi"]})").value, json({{"value", "hi"}}));
  EXPECT_FALSE(printer.native("ping").ok);

  const auto path =
      printer.native("create_temp_file", R"({"buffer_data":"SGk=","filename":"a.bin"})");
  // The answer is the full path inside the host's temporary directory. A name that steps out of
  // that directory with ".." is answered with an empty string instead of a path.
  EXPECT_EQ(path.value, (printer.temp() / "a.bin").string());
  EXPECT_EQ(
      printer.native("create_temp_file", R"({"buffer_data":"SGk=","filename":"../a.bin"})").value,
      "");
  // The first removal deletes the file created above and answers true; the second finds nothing
  // and answers false. The order of these two lines matters.
  EXPECT_EQ(printer.native("remove_temp_file", R"({"filename":"a.bin"})").value, true);
  EXPECT_EQ(printer.native("remove_temp_file", R"({"filename":"a.bin"})").value, false);

  // Even a command that is always refused on this platform checks its arguments first. A missing
  // base64Image or a port of -1 is reported as an invalid argument, and only a complete call gets
  // the "Unsupported" text.
  EXPECT_TRUE(printer.native("print_escpos", R"({"printerMac":"x"})")
                  .error.starts_with("invalid args `base64Image` for command"));
  EXPECT_EQ(printer.native("print_escpos", R"({"base64Image":"","printerMac":"x"})").error,
            "Unsupported: ESC/POS printing only supported on mobile");
  EXPECT_TRUE(printer.native("print_escpos_network", R"({"base64Image":"","host":"h","port":-1})")
                  .error.starts_with("invalid args `port` for command"));
  EXPECT_EQ(printer.native("get_usb_printers").error,
            "Unsupported: USB printers discovery only supported on mobile");
}

class PrinterCommandsOnCups : public ::testing::Test {
 protected:
  // Skipping in SetUp keeps the test body from running, so a machine without a usable CUPS server
  // reports a skip with its reason and not a failure.
  void SetUp() override {
    if (!cupsd_.available()) GTEST_SKIP() << cupsd_.reason();
  }
  // Declared before printer_, so the private server is constructed before the print system that
  // PrinterHost creates, and destroyed after it.
  devices::testing::PrivateCupsd cupsd_;
  PrinterHost printer_;
};

TEST_F(PrinterCommandsOnCups, GetPrintersListsTheQueueByItsName) {
  // The listing changes shape with its count: no printers give an empty string, one gives a bare
  // object and two give an array. Since the value is JSON text inside a string, it has to be
  // parsed again, and the empty string must be compared before any parsing.
  EXPECT_EQ(printer_.call(plugin_command("printer", "get_printers")).value, "");
  PrinterListener device;
  ASSERT_EQ(cupsd_.add_raw_queue("Receipt", device.port(), true), std::nullopt);
  const auto reply = printer_.call(plugin_command("printer", "get_printers"));
  ASSERT_TRUE(reply.ok) << reply.error;
  const auto record = json::parse(reply.value.get<std::string>());
  ASSERT_TRUE(record.is_object());
  EXPECT_EQ(record["Name"], "Receipt");
  EXPECT_EQ(record["PortName"], fmt::format("socket://127.0.0.1:{}", device.port()));
  for (const char* key : {"DriverName", "JobCount", "PrintProcessor", "ShareName", "ComputerName",
                          "PrinterStatus", "Shared", "Type", "Priority"}) {
    EXPECT_TRUE(record.contains(key)) << key;
  }
  ASSERT_EQ(cupsd_.add_raw_queue("Kitchen", device.port(), false), std::nullopt);
  const auto both = json::parse(
      printer_.call(plugin_command("printer", "get_printers")).value.get<std::string>());
  EXPECT_EQ(both.size(), 2u);
  const auto one = printer_.native("get_printers_by_name", R"({"printername":"Kitchen"})");
  EXPECT_EQ(json::parse(one.value.get<std::string>())["Name"], "Kitchen");
  EXPECT_EQ(printer_.native("get_printers_by_name", R"({"printername":"Nope"})").value, "");
}

TEST_F(PrinterCommandsOnCups, PrintPdfToTheDefaultQueue) {
  PrinterListener device;
  ASSERT_EQ(cupsd_.add_raw_queue("Receipt", device.port(), true), std::nullopt);
  // Both an empty name and "default" must reach the queue. The file is written anew in each round
  // because remove_after_print deletes it at the end of the one before.
  for (const char* name : {"", "default"}) {
    const auto pdf = printer_.temp() / "print_1734000000000.pdf";
    const std::string content = "%PDF-1.4\n% receipt\n%%EOF\n";
    std::ofstream(pdf) << content;
    // The job is read on its own thread so that reading and printing can overlap; received.get()
    // below then waits for the bytes.
    auto received = std::async(std::launch::async, [&] { return device.read_job(); });
    const auto reply =
        printer_.call(plugin_command("printer", "print_pdf"), json{{"id", "r1"},
                                                                   {"path", pdf.string()},
                                                                   {"printer", name},
                                                                   {"print_settings", "2x"},
                                                                   {"remove_after_print", true}}
                                                                  .dump());
    EXPECT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(received.get(), content) << name;
    EXPECT_FALSE(std::filesystem::exists(pdf));
  }
  const auto missing =
      printer_.call(plugin_command("printer", "print_pdf"),
                    R"({"id":"r","path":"/nonexistent.pdf","printer":"","print_settings":""})");
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(missing.error.starts_with("Print failed: ")) << missing.error;
}

TEST_F(PrinterCommandsOnCups, APdfItsQueueRefusesGoesToTheQueueThePersonChooses) {
  PrinterListener device;
  ASSERT_EQ(cupsd_.add_raw_queue("Receipt", device.port(), false), std::nullopt);
  ScriptedDialogs dialogs;
  printer_.host.dialogs = &dialogs;
  // No queue called "Gone" is ever added, so every print made through this lambda fails at first
  // and has to fall back to asking for a printer.
  const auto print = [&](const std::filesystem::path& pdf) {
    return printer_.call(plugin_command("printer", "print_pdf_or_choose"),
                         json{{"id", "r2"},
                              {"path", pdf.string()},
                              {"printer", "Gone"},
                              {"print_settings", ""},
                              {"remove_after_print", true}}
                             .dump());
  };
  const std::string content = "%PDF-1.4\n% ticket\n%%EOF\n";
  const auto pdf = printer_.temp() / "print_2.pdf";
  std::ofstream(pdf) << content;
  // The scripted answer has to be in place before the print asks. The chosen queue's name travels
  // as a path, and the command answers with that name once the job is sent.
  dialogs.answer_path(std::filesystem::path("Receipt"));
  auto received = std::async(std::launch::async, [&] { return device.read_job(); });
  const auto reply = print(pdf);
  ASSERT_TRUE(reply.ok) << reply.error;
  EXPECT_EQ(reply.value, "Receipt");
  EXPECT_EQ(received.get(), content);
  EXPECT_FALSE(std::filesystem::exists(pdf));
  ASSERT_EQ(dialogs.asked().size(), 1u);
  EXPECT_EQ(dialogs.asked()[0].kind, "pick_printer");
  EXPECT_TRUE(dialogs.asked()[0].text.starts_with("print_2.pdf was not printed: "))
      << dialogs.asked()[0].text;

  const auto declined_pdf = printer_.temp() / "print_3.pdf";
  std::ofstream(declined_pdf) << content;
  // An empty answer stands for a person who picks nothing. The error then keeps the first
  // failure's text and adds the ending about no other printer, and the file is removed even though
  // nothing was printed.
  dialogs.answer_path(std::nullopt);
  const auto declined = print(declined_pdf);
  EXPECT_FALSE(declined.ok);
  EXPECT_TRUE(declined.error.starts_with("Print failed: ")) << declined.error;
  EXPECT_TRUE(declined.error.ends_with("; no other printer was chosen")) << declined.error;
  EXPECT_FALSE(std::filesystem::exists(declined_pdf));
}

TEST_F(PrinterCommandsOnCups, JobCommandsNatively) {
  PrinterListener device;
  ASSERT_EQ(cupsd_.add_raw_queue("Held", device.port(), false), std::nullopt);
  // Stopping the queue keeps the job waiting in it, so there is something to list, pause, resume
  // and remove. print_pdf still succeeds, which shows that its success means the job was accepted,
  // not printed.
  ASSERT_EQ(cupsd_.stop_queue("Held"), std::nullopt);
  const auto pdf = printer_.temp() / "print_job.pdf";
  std::ofstream(pdf) << "%PDF-1.4\n";
  ASSERT_TRUE(printer_
                  .call(plugin_command("printer", "print_pdf"), json{{"id", "Table 7"},
                                                                     {"path", pdf.string()},
                                                                     {"printer", "Held"},
                                                                     {"print_settings", ""}}
                                                                    .dump())
                  .ok);
  const auto listed = printer_.native("get_jobs", R"({"printername":"Held"})");
  ASSERT_TRUE(listed.ok) << listed.error;
  const auto job = json::parse(listed.value.get<std::string>());
  EXPECT_EQ(job["DocumentName"], "Table 7");
  EXPECT_EQ(job["PrinterName"], "Held");
  // The listing gives Id as a number, while the job commands take jobid as a string, hence the
  // conversion.
  const auto id = std::to_string(job["Id"].get<int>());
  const auto args = json{{"printername", "Held"}, {"jobid", id}}.dump();

  // Each step depends on the one before: JobStatus reads 1 once paused and 0 again once resumed,
  // and after the removal the listing is back to an empty string.
  EXPECT_TRUE(printer_.native("pause_job", args).ok);
  EXPECT_EQ(
      json::parse(printer_.native("get_jobs_by_id", args).value.get<std::string>())["JobStatus"],
      1);
  EXPECT_TRUE(printer_.native("resume_job", args).ok);
  EXPECT_EQ(
      json::parse(printer_.native("get_jobs_by_id", args).value.get<std::string>())["JobStatus"],
      0);
  EXPECT_TRUE(printer_.native("remove_job", args).ok);
  EXPECT_EQ(printer_.native("get_jobs", R"({"printername":"Held"})").value, "");
  // A well-formed number that matches no job fails, while an id that is not a number is refused
  // with a text quoting it unchanged, its own apostrophe included.
  EXPECT_FALSE(printer_.native("remove_job", R"({"printername":"Held","jobid":"99"})").ok);
  EXPECT_EQ(printer_.native("remove_job", R"({"printername":"Held","jobid":"x'1"})").error,
            "Invalid job id 'x'1'");
}

}  // namespace
}  // namespace quenzo::bridge
