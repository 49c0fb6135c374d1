/*
 * Tells the stages of a call apart by their error texts: "not allowed by ACL" comes from the grant
 * check, "not found" from the look-up after it. The calls go through a TestHost, and the last test
 * compares the grant table with what that host has registered.
 */
#include "src/bridge/permission_set.h"

#include <gtest/gtest.h>

#include "src/bridge/test_host.h"

namespace quenzo::bridge {
namespace {

using testing::TestHost;

TEST(PermissionSet, RefusesWhatMainIsNotGrantedBeforeAnyLookUp) {
  TestHost t;
  // Refused whether or not a plug-in has such a command.
  const char* refused[] = {
      "plugin:sql|close",
      "plugin:printer|send_usb_raw",
      "plugin:printer|ping",
      "plugin:printer|get_jobs",
      "plugin:printer|custom_print_pdf",
      "plugin:printer|get_bluetooth_printers",
      "plugin:printer|print_escpos_raw_network",
      "plugin:fs|read_file",
      "plugin:fs|exists",
      "plugin:fs|open",
      "plugin:fs|remove",
      "plugin:fs|rename",
      "plugin:fs|truncate",
      "plugin:shell|spawn",
      "plugin:shell|kill",
      "plugin:shell|execute",
      "plugin:log|log",
      "plugin:dialog|open",
      "plugin:process|exit",
      "plugin:SQL|load",
      "plugin:sql|load ",
      "plugin:",
  };
  // Names must match byte for byte: "plugin:SQL|load" differs from a granted name only in case and
  // "plugin:sql|load " only by its trailing space.
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    const Reply reply = t.call(name, R"({"db":"sqlite:quenzo_settings.db"})");
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.error, std::string("Command ") + name + " not allowed by ACL");
  }
}

TEST(PermissionSet, GrantedCommandsWithoutTheirPlugInYetAreNotFound) {
  TestHost t;
  for (const char* name :
       {"plugin:printer|get_printers", "plugin:printer|print_pdf", "plugin:printer|print_html",
        "plugin:updater|check", "plugin:updater|download_and_install"}) {
    SCOPED_TRACE(name);
    // This text shows that the call passed the grant check and failed at the look-up.
    EXPECT_EQ(t.call(name).error, std::string("Command ") + name + " not found");
  }
}

TEST(PermissionSet, OnlyTheMainWindowOnTheAppOriginIsGranted) {
  TestHost t;
  CallContext other_window;
  // "mainx" starts with "main", so a comparison by prefix would wrongly accept it. Each of the two
  // callers differs from the default one in a single member.
  other_window.window_label = "mainx";
  CallContext foreign_page;
  foreign_page.app_origin = false;

  EXPECT_TRUE(t.call("plugin:app|version").ok);
  EXPECT_EQ(t.call("plugin:app|version", "{}", other_window).error,
            "Command plugin:app|version not allowed by ACL");
  EXPECT_EQ(t.call("plugin:app|version", "{}", foreign_page).error,
            "Command plugin:app|version not allowed by ACL");
  // A page of another origin gets no application command either.
  EXPECT_EQ(t.call("get_app_version", "{}", foreign_page).error,
            "Command get_app_version not allowed by ACL");
}

TEST(PermissionSet, EveryGrantedCommandThatIsRegisteredIsReachable) {
  TestHost t;
  for (auto name : kMainWindowGrants) {
    const bool later = name.starts_with("plugin:printer|") || name.starts_with("plugin:updater|");
    // Compares in both directions: a misspelled grant fails because nothing is registered under
    // it, and a printer or updater command fails as soon as TestHost registers it, until the
    // condition above is changed.
    EXPECT_EQ(t.host.registry.find(name) != nullptr, !later) << name;
  }
}

}  // namespace
}  // namespace quenzo::bridge
