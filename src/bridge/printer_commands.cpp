/*
 * Registers the printer commands and turns the pages' JSON into calls on the print system and the
 * temporary-file helpers. Simple arguments are checked by the bridge's kinds; nested structs,
 * optional booleans and 32-bit numbers go through the readers here, which return an error text or
 * nothing and are worded like the bridge's own refusals. Handlers then call the device code, whose
 * variant or optional result becomes a success or failure reply. A last group of commands checks
 * its arguments and then always answers that it is unsupported.
 */
#include "src/bridge/printer_commands.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <limits>

#include "src/core/log.h"
#include "src/devices/printer_plugin/temp_files.h"

namespace quenzo::bridge {
namespace {

using devices::JobAction;
using devices::PrintSystem;

constexpr const char* kLogTarget = "printer";

// --- reading fields the bridge's kinds do not cover ------------------------------------------

using FieldError = std::optional<std::string>;

// Readers return nothing on success and the reason on a mismatch, in which case out keeps its
// former value.
FieldError read_text(const json& v, std::string& out) {
  if (!v.is_string()) return describe_mismatch(v, "a string");
  out = v.get<std::string>();
  return std::nullopt;
}

FieldError read_optional_text(const json& v, std::optional<std::string>& out) {
  // Null counts as not given: out is left as it was and no error is reported. The other optional
  // readers do the same.
  if (v.is_null()) return std::nullopt;
  std::string text;
  if (auto error = read_text(v, text)) return error;
  out = std::move(text);
  return std::nullopt;
}

FieldError read_optional_bool(const json& v, std::optional<bool>& out) {
  if (v.is_null()) return std::nullopt;
  if (!v.is_boolean()) return describe_mismatch(v, "a boolean");
  out = v.get<bool>();
  return std::nullopt;
}

FieldError read_optional_u32(const json& v, std::optional<std::uint32_t>& out) {
  if (v.is_null()) return std::nullopt;
  // The JSON library parses non-negative integers as unsigned, so 300 passes here. -1 and
  // 4294967296 are integers out of range and get the "invalid value" text below, while 1.5 or
  // "300" gets the type mismatch.
  if (v.is_number_unsigned() &&
      v.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
    out = static_cast<std::uint32_t>(v.get<std::uint64_t>());
    return std::nullopt;
  }
  if (v.is_number_integer()) {
    return fmt::format("invalid value: integer `{}`, expected u32", v.dump());
  }
  return describe_mismatch(v, "u32");
}

FieldError read_optional_f64(const json& v, std::optional<double>& out) {
  if (v.is_null()) return std::nullopt;
  // Integers are accepted too, so 10 is read as 10.0.
  if (!v.is_number()) return describe_mismatch(v, "f64");
  out = v.get<double>();
  return std::nullopt;
}

// Fields by name from an object, or by position from an array; reader(i, value) for each given
// field, then required fields checked.
template <std::size_t N, typename Reader>
FieldError read_struct(const json& value, const std::array<const char*, N>& names,
                       std::size_t required, std::string_view struct_name, Reader reader) {
  // Marks which fields were read, so that the final loop can name the first missing one. Required
  // fields must come first in names, because that loop checks only the leading entries.
  std::array<bool, N> given{};
  if (value.is_array()) {
    if (value.size() > N) {
      return fmt::format("invalid length {}, expected fewer elements in array", value.size());
    }
    // An array may stop anywhere after the required fields. With 13 names and 4 required, 3
    // elements are refused, while 5 fill the first five fields and leave the rest unset.
    if (value.size() < required) {
      return fmt::format("invalid length {}, expected struct {} with {} elements", value.size(),
                         struct_name, N);
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (auto error = reader(i, value[i])) return error;
      given[i] = true;
    }
  } else if (value.is_object()) {
    // Walks the known names rather than the object's keys, so unknown keys are ignored and, of
    // several bad fields, the one earliest in names is reported.
    for (std::size_t i = 0; i < N; ++i) {
      const auto it = value.find(names[i]);
      if (it == value.end()) continue;
      if (auto error = reader(i, *it)) return error;
      given[i] = true;
    }
  } else {
    return describe_mismatch(value, fmt::format("struct {}", struct_name));
  }
  for (std::size_t i = 0; i < required; ++i) {
    if (!given[i]) return fmt::format("missing field `{}`", names[i]);
  }
  return std::nullopt;
}

FieldError read_margin(const json& v, std::optional<devices::PrintMargin>& out) {
  if (v.is_null()) return std::nullopt;
  // Filled apart from out, so a bad field leaves out unset instead of half read. No field is
  // required, so an empty object gives a margin with none of its sides or its unit set.
  devices::PrintMargin margin;
  static constexpr std::array<const char*, 5> names = {"top", "right", "bottom", "left", "unit"};
  auto error = read_struct(v, names, 0, "PrintMargin", [&](std::size_t i, const json& field) {
    // The cases follow the order of names above; the default is index 4, the unit.
    switch (i) {
      case 0:
        return read_optional_f64(field, margin.top);
      case 1:
        return read_optional_f64(field, margin.right);
      case 2:
        return read_optional_f64(field, margin.bottom);
      case 3:
        return read_optional_f64(field, margin.left);
      default:
        return read_optional_text(field, margin.unit);
    }
  });
  if (error) return error;
  out = margin;
  return std::nullopt;
}

// "invalid args `{key}` for command `{command}`: {reason}", as the bridge refuses its own kinds.
Reply refuse(std::string_view command, std::string_view key, const std::string& reason) {
  return Reply::failure(
      fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason));
}

// The whole text must be a positive number that fits an int: "12" gives 12, while "12a", " 12",
// "0", "-3" and an overflowing number give nothing. from_chars skips no white space and stops at
// the first other character, hence the check that it reached the end.
std::optional<int> job_id_number(const std::string& text) {
  int id = 0;
  const auto end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, id);
  if (result.ec != std::errc() || result.ptr != end || id <= 0) return std::nullopt;
  return id;
}

// Takes either the printers or the reason they could not be listed. When keep accepts none of
// them, the reply is a successful empty listing, not a failure.
Reply listing_or_failure(
    const std::variant<std::vector<devices::PrinterFacts>, std::string>& listed,
    const std::function<bool(const devices::PrinterFacts&)>& keep) {
  if (auto* error = std::get_if<std::string>(&listed)) {
    return Reply::failure(fmt::format("Failed to list printers: {}", *error));
  }
  std::vector<devices::ordered_json> records;
  for (const auto& printer : std::get<std::vector<devices::PrinterFacts>>(listed)) {
    if (keep(printer)) records.push_back(devices::printer_record(printer));
  }
  return Reply::success(devices::listing_text(records));
}

Reply jobs_listing(PrintSystem& system, const std::string& printer,
                   const std::optional<std::string>& job_id) {
  // The flag tells the print system whether one particular job is wanted; picking that job out
  // still happens in the loop below.
  auto listed = system.jobs(printer, job_id.has_value());
  if (auto* error = std::get_if<std::string>(&listed)) {
    return Reply::failure(fmt::format("Failed to list the jobs of '{}': {}", printer, *error));
  }
  std::vector<devices::ordered_json> records;
  int position = 0;
  for (const auto& job : std::get<std::vector<devices::JobFacts>>(listed)) {
    // Counted before the filter, so a job asked for by its id keeps its place in the full listing:
    // the third one reports position 3 even when it is the only record returned.
    ++position;
    // Ids are compared as text, so "007" does not find job 7 here, although job_id_number reads it
    // as 7 for the control commands. An id that matches nothing gives an empty listing.
    if (job_id && std::to_string(job.id) != *job_id) continue;
    records.push_back(devices::job_record(job, position));
  }
  return Reply::success(devices::listing_text(records));
}

std::string search_path() {
  const char* path = std::getenv("PATH");
  // The fallback applies only when PATH is unset; an empty PATH is returned as it is.
  return path ? path : "/usr/local/bin:/usr/bin:/bin";
}

}  // namespace

// Reads the options of print_html from an object or a positional array, giving the filled struct
// or the reason for refusing it.
std::variant<devices::PrintHtmlOptions, std::string> decode_print_html_options(const json& value) {
  devices::PrintHtmlOptions options;
  // The order matters three times over: it is the order of the positional form, the first four are
  // the required fields, and the switch below goes by these indices. A name added in the middle
  // would shift all three.
  static constexpr std::array<const char*, 13> names = {
      "id",        "html",        "printer",    "print_settings", "remove_after_print",
      "page_size", "orientation", "margin",     "quality",        "grayscale",
      "copies",    "page_width",  "page_height"};
  auto error = read_struct(value, names, 4, "PrintHtmlOptions", [&](std::size_t i, const json& v) {
    switch (i) {
      case 0:
        return read_text(v, options.id);
      case 1:
        return read_text(v, options.html);
      case 2:
        return read_text(v, options.printer);
      case 3:
        return read_text(v, options.print_settings);
      case 4:
        return read_optional_bool(v, options.remove_after_print);
      case 5:
        return read_optional_text(v, options.page_size);
      case 6:
        return read_optional_text(v, options.orientation);
      case 7:
        return read_margin(v, options.margin);
      case 8:
        return read_optional_u32(v, options.quality);
      case 9:
        return read_optional_bool(v, options.grayscale);
      case 10:
        return read_optional_u32(v, options.copies);
      case 11:
        return read_optional_f64(v, options.page_width);
      // Index 12, page_height, is the one left for the default.
      default:
        return read_optional_f64(v, options.page_height);
    }
  });
  if (error) return *error;
  return options;
}

// The print system is shared by the handlers that capture it and lives as long as they do. The
// host is captured by reference, so it must outlive the registered commands.
void register_printer_commands(BridgeHost& host, std::shared_ptr<PrintSystem> system) {
  const auto name = [](std::string_view command) { return plugin_command("printer", command); };

  register_command(
      host.registry, name("ping"), Kind::Task, {{"payload", ArgKind::OptionalJson}},
      [command = name("ping")](const Args& args, const CallContext&) {
        // An absent key gets its own wording, different from that of a payload with the wrong
        // type.
        if (!args.has("payload")) {
          return refuse(command, "payload",
                        fmt::format("command {} missing required key payload", command));
        }
        const json& payload = args.value("payload");
        json value = nullptr;
        // A struct with one field can arrive in two forms: ["hi"] and {"value":"hi"} both answer
        // {"value":"hi"}. An object without the key answers null, and an array of any other length
        // is refused.
        if (payload.is_array() && payload.size() == 1) {
          value = payload[0];
        } else if (payload.is_object()) {
          value = payload.value("value", json(nullptr));
        } else {
          return refuse(command, "payload", describe_mismatch(payload, "struct PingRequest"));
        }
        if (!value.is_null() && !value.is_string()) {
          return refuse(command, "payload", describe_mismatch(value, "a string"));
        }
        return Reply::success(json{{"value", value}});
      });

  // Listings and job control wait on the scheduler, so they run on workers.
  register_command(host.registry, name("get_printers"), Kind::Task, {},
                   [system](const Args&, const CallContext&) {
                     return listing_or_failure(system->printers(),
                                               [](const devices::PrinterFacts&) { return true; });
                   });
  register_command(
      host.registry, name("get_printers_by_name"), Kind::Task, {{"printername", ArgKind::Text}},
      [system](const Args& args, const CallContext&) {
        const auto& wanted = args.text("printername");
        log_info(kLogTarget, fmt::format("get_printers_by_name: {}", wanted));
        // Capturing by reference is enough, because the filter is used only while
        // listing_or_failure runs. The name must match exactly, including its case.
        return listing_or_failure(system->printers(), [&](const devices::PrinterFacts& printer) {
          return printer.name == wanted;
        });
      });
  register_command(host.registry, name("get_jobs"), Kind::Task, {{"printername", ArgKind::Text}},
                   [system](const Args& args, const CallContext&) {
                     return jobs_listing(*system, args.text("printername"), std::nullopt);
                   });
  register_command(host.registry, name("get_jobs_by_id"), Kind::Task,
                   {{"printername", ArgKind::Text}, {"jobid", ArgKind::Text}},
                   [system](const Args& args, const CallContext&) {
                     return jobs_listing(*system, args.text("printername"), args.text("jobid"));
                   });
  // The four commands differ only in the action they pass on, so one handler body serves them all.
  const std::array<std::pair<const char*, JobAction>, 4> controls = {{
      {"resume_job", JobAction::Resume},
      {"restart_job", JobAction::Restart},
      {"pause_job", JobAction::Pause},
      {"remove_job", JobAction::Remove},
  }};
  for (const auto& [command, action] : controls) {
    register_command(
        host.registry, name(command), Kind::Task,
        {{"printername", ArgKind::Text}, {"jobid", ArgKind::Text}},
        [system, action = action](const Args& args, const CallContext&) {
          const auto& printer = args.text("printername");
          const auto& job = args.text("jobid");
          const auto id = job_id_number(job);
          // Refused before the print system is asked, and the message quotes the text as the page
          // sent it.
          if (!id) return Reply::failure(fmt::format("Invalid job id '{}'", job));
          if (auto error = system->control_job(printer, *id, action)) {
            return Reply::failure(fmt::format("Job {} of '{}' failed: {}", job, printer, *error));
          }
          return Reply::success("");
        });
  }

  register_command(host.registry, name("create_temp_file"), Kind::Inline,
                   {{"buffer_data", ArgKind::Text}, {"filename", ArgKind::Text}},
                   [&host](const Args& args, const CallContext&) {
                     // The folder comes from the host at the time of each call; the page supplies
                     // only the content and the name.
                     return Reply::success(devices::create_temp_file(
                         host.folders.temp(), args.text("buffer_data"), args.text("filename")));
                   });
  register_command(host.registry, name("remove_temp_file"), Kind::Inline,
                   {{"filename", ArgKind::Text}}, [&host](const Args& args, const CallContext&) {
                     return Reply::success(
                         devices::remove_temp_file(host.folders.temp(), args.text("filename")));
                   });

  register_command(
      host.registry, name("print_pdf"), Kind::Task,
      {{"id", ArgKind::Text},
       {"path", ArgKind::Text},
       {"printer", ArgKind::Text},
       {"print_settings", ArgKind::Text},
       {"remove_after_print", ArgKind::OptionalJson}},
      [&host, system, command = name("print_pdf")](const Args& args, const CallContext&) {
        std::optional<bool> remove;
        // Registered as plain JSON so that the boolean can be checked here: null leaves it unset
        // and it counts as false, while a text such as "yes" is refused under its own key.
        if (auto error = read_optional_bool(args.value("remove_after_print"), remove)) {
          return refuse(command, "remove_after_print", *error);
        }
        if (auto error =
                devices::print_pdf_file(*system, host.folders.temp(),
                                        {args.text("id"), args.text("path"), args.text("printer"),
                                         args.text("print_settings"), remove.value_or(false)})) {
          return Reply::failure(fmt::format("Print failed: {}", *error));
        }
        return Reply::success("");
      });
  // The pages' way to print a finished PDF: should its printer refuse it (no default queue, a
  // queue since removed), the host asks which printer should take the file and prints it there.
  register_command(
      host.registry, name("print_pdf_or_choose"), Kind::Task,
      {{"id", ArgKind::Text},
       {"path", ArgKind::Text},
       {"printer", ArgKind::Text},
       {"print_settings", ArgKind::Text},
       {"remove_after_print", ArgKind::OptionalJson}},
      [&host, system, command = name("print_pdf_or_choose")](const Args& args, const CallContext&) {
        std::optional<bool> remove;
        if (auto error = read_optional_bool(args.value("remove_after_print"), remove)) {
          return refuse(command, "remove_after_print", *error);
        }
        const devices::PdfPrintRequest request{args.text("id"), args.text("path"),
                                               args.text("printer"), args.text("print_settings"),
                                               remove.value_or(false)};
        // The dialog names only the file, so /tmp/print_1.pdf is shown as print_1.pdf.
        const auto file = std::filesystem::path(request.path).filename().string();
        auto* dialogs = host.dialogs;
        auto printed = devices::print_pdf_or_choose(
            *system, host.folders.temp(), request,
            [dialogs, file](const std::string& failure, const std::vector<std::string>& printers) {
              // Without dialogs there is nobody to ask, so an empty choice is returned.
              if (!dialogs) return std::optional<std::string>();
              return dialogs->pick_printer(
                  "Print",
                  fmt::format("{} was not printed: {}\nChoose the printer for it:", file, failure),
                  printers);
            });
        // The variant holds the answer at index 0 and the failure text at index 1, as it does for
        // the two commands below.
        if (printed.index() == 1) {
          return Reply::failure(fmt::format("Print failed: {}", std::get<1>(printed)));
        }
        return Reply::success(std::get<0>(printed));
      });
  register_command(
      host.registry, name("print_pdf_from_url"), Kind::Task,
      {{"id", ArgKind::Text},
       {"url", ArgKind::Text},
       {"printer", ArgKind::Text},
       {"print_settings", ArgKind::Text},
       {"remove_after_print", ArgKind::OptionalJson},
       {"timeout_seconds", ArgKind::OptionalU64},
       {"temp_dir", ArgKind::OptionalText}},
      [&host, system, command = name("print_pdf_from_url")](const Args& args, const CallContext&) {
        std::optional<bool> remove;
        if (auto error = read_optional_bool(args.value("remove_after_print"), remove)) {
          return refuse(command, "remove_after_print", *error);
        }
        auto printed = devices::print_pdf_from_url(
            *system, host.folders.temp(),
            {args.text("id"), args.text("url"), args.text("printer"), args.text("print_settings"),
             remove.value_or(false), args.optional_u64("timeout_seconds")});
        // The failure text goes out as it came, without the "Print failed:" that the commands
        // above put in front.
        if (printed.index() == 1) return Reply::failure(std::get<1>(printed));
        return Reply::success(std::get<0>(printed));
      });
  register_command(
      host.registry, name("print_html"), Kind::Task, {{"options", ArgKind::OptionalJson}},
      [&host, system, command = name("print_html")](const Args& args, const CallContext&) {
        if (!args.has("options")) {
          return refuse(command, "options",
                        fmt::format("command {} missing required key options", command));
        }
        // Decoding comes first, so options that cannot be read are refused before anything is
        // rendered or printed.
        auto decoded = decode_print_html_options(args.value("options"));
        if (auto* error = std::get_if<std::string>(&decoded))
          return refuse(command, "options", *error);
        // PATH is read again for each call and passed along with the temporary folder.
        auto printed = devices::print_html(*system, {host.folders.temp(), search_path()},
                                           std::get<devices::PrintHtmlOptions>(decoded));
        if (printed.index() == 1) return Reply::failure(std::get<1>(printed));
        return Reply::success(std::get<0>(printed));
      });

  // Describes a command that exists here only to refuse. params holds the arguments that the
  // bridge checks itself, optional_u32 the keys checked in the handler, and message the end of the
  // refusal.
  struct MobileOnly {
    const char* command;
    std::vector<Param> params;
    std::vector<const char*> optional_u32;
    const char* message;
  };
  const std::vector<MobileOnly> mobile_only = {
      {"get_bluetooth_printers", {}, {}, "Bluetooth printers only supported on mobile"},
      {"get_usb_printers", {}, {}, "USB printers discovery only supported on mobile"},
      {"print_escpos",
       {{"base64Image", ArgKind::Text}, {"printerMac", ArgKind::Text}},
       {"printerWidthPx"},
       "ESC/POS printing only supported on mobile"},
      {"print_escpos_network",
       {{"base64Image", ArgKind::Text}, {"host", ArgKind::Text}},
       {"port", "printerWidthPx"},
       "ESC/POS network printing only supported on mobile"},
      {"print_escpos_usb",
       {{"base64Image", ArgKind::Text}, {"devicePath", ArgKind::Text}},
       {"printerWidthPx"},
       "ESC/POS USB printing only supported on mobile"},
      {"print_escpos_raw",
       {{"base64Data", ArgKind::Text}, {"printerMac", ArgKind::Text}},
       {},
       "ESC/POS raw printing only supported on mobile"},
      {"print_escpos_raw_network",
       {{"base64Data", ArgKind::Text}, {"host", ArgKind::Text}},
       {"port"},
       "ESC/POS raw network printing only supported on mobile"},
      {"print_escpos_raw_usb",
       {{"base64Data", ArgKind::Text}, {"devicePath", ArgKind::Text}},
       {},
       "ESC/POS raw USB printing only supported on mobile"},
  };
  for (const auto& entry : mobile_only) {
    auto params = entry.params;
    // These keys are declared as plain JSON, since their u32 check is done by read_optional_u32 in
    // the handler.
    for (const char* key : entry.optional_u32) params.push_back({key, ArgKind::OptionalJson});
    register_command(host.registry, name(entry.command), Kind::Task, std::move(params),
                     [command = name(entry.command), keys = entry.optional_u32,
                      message = std::string(entry.message)](const Args& args, const CallContext&) {
                       for (const char* key : keys) {
                         std::optional<std::uint32_t> ignored;
                         // The number is checked and then dropped. A port of -1 is thus answered
                         // with "invalid args `port`", as a working command would answer it, while
                         // a valid or null one goes on to the "Unsupported" reply.
                         if (auto error = read_optional_u32(args.value(key), ignored)) {
                           return refuse(command, key, *error);
                         }
                       }
                       return Reply::failure(fmt::format("Unsupported: {}", message));
                     });
  }
}

}  // namespace quenzo::bridge
