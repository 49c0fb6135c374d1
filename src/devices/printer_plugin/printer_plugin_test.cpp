/*
 * Tests printing of PDF files, HTML and downloaded PDFs, together with the helpers beneath them
 * for temporary files, converter arguments, PowerShell text and listing records. Nothing reaches a
 * real printer: FakePrintSystem stores each job it is handed and answers success or a chosen
 * failure. TempDir gives a test its own folder, and FakeConverter places a shell script named
 * wkhtmltopdf in one, to be found through the search path passed in. Most tests run a table of
 * cases through one function and then check both its answer and what is left on disk.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "src/devices/printer_plugin/html_print.h"
#include "src/devices/printer_plugin/pdf_print.h"
#include "src/devices/printer_plugin/powershell_quote.h"
#include "src/devices/printer_plugin/print_system.h"
#include "src/devices/printer_plugin/temp_files.h"

namespace quenzo::devices {
namespace {

namespace fs = std::filesystem;
using Options = std::vector<std::pair<std::string, std::string>>;

// A new folder per instance, deleted with its content when the instance goes out of scope. The
// process id keeps parallel test processes apart and the counter keeps apart several instances in
// one process, such as dir and temp in the HTML tests.
class TempDir {
 public:
  TempDir() {
    static int counter = 0;
    path_ = fs::temp_directory_path() /
            ("quenzo-printer-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::create_directories(path_);
  }
  // remove_all deletes a symbolic link itself and does not follow it, so a link into another
  // TempDir leaves that folder's files alone.
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }
  fs::path file(const std::string& name, const std::string& content = "%PDF-1.4") const {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is returned. A name such as "sub/print_2.pdf" needs its subfolder to
    // exist already.
    std::ofstream(path_ / name) << content;
    return path_ / name;
  }

 private:
  fs::path path_;
};

// Records the jobs it is given; fails them when told to.
struct FakePrintSystem : PrintSystem {
  std::vector<PrintFileJob> printed;
  std::optional<std::string> print_error;
  std::vector<PrinterFacts> installed;
  // The leading control character keeps this default from matching a destination used in the
  // tests, so no queue refuses until a test names one.
  std::string refused_destination = "\x01none";  // a queue that refuses every job
  std::variant<std::vector<PrinterFacts>, std::string> printers() override { return installed; }
  std::variant<std::vector<JobFacts>, std::string> jobs(const std::string&, bool) override {
    return {};
  }
  std::optional<std::string> control_job(const std::string&, int, JobAction) override {
    return std::nullopt;
  }
  std::variant<int, std::string> print_file(const PrintFileJob& job) override {
    // Stored before a failure is decided, so refused attempts are counted too and tests can check
    // the order in which printers were tried.
    printed.push_back(job);
    // print_error fails every job whatever its destination and is looked at before
    // refused_destination. Either failure is a string and so lands in index 1; the job id 7 lands
    // in index 0.
    if (print_error) return *print_error;
    if (job.destination == refused_destination) return "The printer or class does not exist.";
    return 7;
  }
};

// A print_html record with the required fields.
PrintHtmlOptions html_options(std::string id, std::string html, std::string printer = "",
                              std::string settings = "", bool remove = false) {
  PrintHtmlOptions options;
  options.id = std::move(id);
  options.html = std::move(html);
  options.printer = std::move(printer);
  options.print_settings = std::move(settings);
  // Touched only when removal is wanted, so otherwise the options keep their own default.
  if (remove) options.remove_after_print = true;
  return options;
}

TEST(PdfPrintJob, PrinterAndSettingsRules) {
  struct Case {
    std::string printer, settings;
    std::string destination;
    Options options;
  };
  // The default printer drops the settings, and only the exact lower-case "default" means it:
  // "Default" is taken as a queue name. In the long case spaces around words are trimmed and
  // "bin=2" is skipped as unknown. "1-3" and "5" are gathered into one page-ranges option placed
  // last, after "odd", although they come earlier in the text.
  const std::vector<Case> cases = {
      {"", "2x", "", {}},
      {"default", "2x,duplex", "", {}},
      {"Default", "", "Default", {}},
      {"Bar", "", "Bar", {}},
      {"Bar",
       "2x, duplexshort,paper=A4 ,landscape,1-3,5,monochrome,odd,bin=2",
       "Bar",
       {{"copies", "2"},
        {"sides", "two-sided-short-edge"},
        {"media", "A4"},
        {"orientation-requested", "4"},
        {"print-color-mode", "monochrome"},
        {"page-set", "odd"},
        {"page-ranges", "1-3,5"}}},
      {"Bar",
       "fit,simplex,color",
       "Bar",
       {{"fit-to-page", "true"}, {"sides", "one-sided"}, {"print-color-mode", "color"}}},
  };
  for (const auto& c : cases) {
    const auto job = pdf_print_job({"receipt-1", "/tmp/print_1.pdf", c.printer, c.settings, false});
    EXPECT_EQ(job.destination, c.destination) << c.printer;
    EXPECT_EQ(job.options, c.options) << c.settings;
    EXPECT_EQ(job.path, "/tmp/print_1.pdf");
    EXPECT_EQ(job.title, "receipt-1");
  }
}

// Removal is asked for in every case, but only a file directly in the temporary folder with a
// fitting name goes. A refused removal is no failure: the job is still submitted and the answer
// stays empty.
TEST(PrintPdfFile, RemovesOnlyItsOwnTemporaryFiles) {
  TempDir temp;
  TempDir elsewhere;
  const auto own = temp.file("print_123.pdf");
  const auto other_name = temp.file("invoice.pdf");
  const auto other_folder = elsewhere.file("print_9.pdf");
  fs::create_directories(temp.path() / "sub");
  const auto nested = temp.file("sub/print_2.pdf");
  // The link has a fitting name and sits in the right folder, so only its being a link can keep it
  // from being removed.
  fs::create_symlink(other_folder, temp.path() / "print_link.pdf");
  struct Case {
    fs::path path;
    bool removed;
  };
  const std::vector<Case> cases = {{own, true},
                                   {other_name, false},
                                   {other_folder, false},
                                   {nested, false},
                                   {temp.path() / "print_link.pdf", false}};
  for (const auto& c : cases) {
    FakePrintSystem system;
    EXPECT_EQ(print_pdf_file(system, temp.path(), {"id", c.path.string(), "", "", true}),
              std::nullopt);
    EXPECT_EQ(system.printed.size(), 1u);
    // symlink_status looks at the link itself. A plain exists would follow it and report on the
    // target instead.
    EXPECT_EQ(!fs::exists(fs::symlink_status(c.path)), c.removed) << c.path;
  }
  // Shows that the file was not deleted through the link either.
  EXPECT_TRUE(fs::exists(other_folder));
}

TEST(PrintPdfOrChoose, ARefusedPdfGoesToThePrinterChosenAndNowhereElse) {
  struct Case {
    std::string name;
    std::vector<std::string> installed;
    std::optional<std::string> choice;
    // Both alternatives are strings, so a plain string could not select one. The cases name the
    // index: 0 for the printer that took the job, 1 for the failure text.
    std::variant<std::string, std::string> answer;
    std::vector<std::string> destinations;  // of the jobs submitted, in order
    std::vector<std::string> offered;       // the printers the chooser saw; none when not asked
  };
  const std::string refused = "The printer or class does not exist.";
  // With Gone, Bar and Office installed and Gone refusing, the chooser is offered only Bar and
  // Office. Choosing Gone again counts as declining, so no second job is submitted. With Gone
  // alone installed the chooser is not called at all, which is why offered stays empty although
  // the case holds a choice.
  const std::vector<Case> cases = {
      {"its own printer takes it",
       {"Gone", "Bar"},
       "Bar",
       std::variant<std::string, std::string>(std::in_place_index<0>, "Bar"),
       {"Bar"},
       {}},
      {"the chosen one takes it",
       {"Gone", "Bar", "Office"},
       "Office",
       std::variant<std::string, std::string>(std::in_place_index<0>, "Office"),
       {"Gone", "Office"},
       {"Bar", "Office"}},
      {"the person declines",
       {"Gone", "Bar"},
       std::nullopt,
       std::variant<std::string, std::string>(std::in_place_index<1>,
                                              refused + "; no other printer was chosen"),
       {"Gone"},
       {"Bar"}},
      {"a name not offered",
       {"Gone", "Bar"},
       "Gone",
       std::variant<std::string, std::string>(std::in_place_index<1>,
                                              refused + "; no other printer was chosen"),
       {"Gone"},
       {"Bar"}},
      {"no other printer",
       {"Gone"},
       "Bar",
       std::variant<std::string, std::string>(std::in_place_index<1>,
                                              refused + "; no other printer is installed"),
       {"Gone"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir temp;
    const auto pdf = temp.file("print_7.pdf");
    FakePrintSystem system;
    system.refused_destination = "Gone";
    for (const auto& name : c.installed) {
      PrinterFacts printer;
      printer.name = name;
      system.installed.push_back(printer);
    }
    std::vector<std::string> offered;
    std::string told;
    // The case's name selects the printer asked for, so renaming the first case would send its job
    // to Gone first and break its expected destinations.
    const std::string asked_for = c.name == "its own printer takes it" ? "Bar" : "Gone";
    const auto answer = print_pdf_or_choose(
        system, temp.path(), {"ticket", pdf.string(), asked_for, "", true},
        [&](const std::string& failure, const std::vector<std::string>& printers) {
          told = failure;
          offered = printers;
          return c.choice;
        });
    // Variants compare the index before the value, so a failure text can never pass for a printer
    // name.
    EXPECT_EQ(answer, c.answer);
    std::vector<std::string> destinations;
    for (const auto& job : system.printed) {
      destinations.push_back(job.destination);
      EXPECT_EQ(job.path, pdf.string());
    }
    EXPECT_EQ(destinations, c.destinations);
    EXPECT_EQ(offered, c.offered);
    // told is set only when the chooser runs. It must receive the print system's bare text,
    // without the ending added to the final answer.
    if (!offered.empty()) {
      EXPECT_EQ(told, refused);
    }
    // Removal was asked for, so the file must be gone after every outcome, including a declined
    // choice.
    EXPECT_FALSE(fs::exists(pdf));
  }
}

// Removal does not depend on success: a failed job still deletes the file when asked, and keeps it
// when not.
TEST(PrintPdfFile, AFailedJobIsAFailureAndTheFileIsStillRemoved) {
  TempDir temp;
  const auto own = temp.file("print_5.pdf");
  FakePrintSystem system;
  system.print_error = "no default printer is set";
  EXPECT_EQ(print_pdf_file(system, temp.path(), {"id", own.string(), "", "", true}),
            "no default printer is set");
  EXPECT_FALSE(fs::exists(own));
  const auto kept = temp.file("print_6.pdf");
  // The optional counts as true when it holds a failure text, so this expects the second job to
  // fail as well.
  EXPECT_TRUE(print_pdf_file(system, temp.path(), {"id", kept.string(), "", "", false}));
  EXPECT_TRUE(fs::exists(kept));
}

TEST(TempFiles, PlainNamesOnly) {
  TempDir temp;
  // "SGVsbG8=" is Base64 for "Hello", as the read below confirms.
  const auto path = create_temp_file(temp.path(), "SGVsbG8=", "ticket.pdf");
  EXPECT_EQ(path, (temp.path() / "ticket.pdf").string());
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Hello");
  EXPECT_EQ(create_temp_file(temp.path(), "", "ticket.pdf"), path);  // replaced, now empty
  EXPECT_EQ(fs::file_size(path), 0u);
  // Each name is empty, a dot entry, or holds a slash, backslash or drive colon. Creating answers
  // an empty path and removing answers false.
  for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "C:x"}) {
    EXPECT_EQ(create_temp_file(temp.path(), "SGVsbG8=", bad), "") << bad;
    EXPECT_FALSE(remove_temp_file(temp.path(), bad)) << bad;
  }
  // Here the name is fine and the content is not: text that does not decode also gives the empty
  // path.
  EXPECT_EQ(create_temp_file(temp.path(), "not base64!", "x.bin"), "");
  EXPECT_TRUE(remove_temp_file(temp.path(), "ticket.pdf"));
  // The file went with the call before, so a missing file answers false.
  EXPECT_FALSE(remove_temp_file(temp.path(), "ticket.pdf"));
}

TEST(TempFiles, Base64FollowsTheStandard) {
  // "TQ==" carries 010011 010000: the first eight bits are 0x4D, "M", and the four left over are
  // zero. "TR==" ends in 010001, whose leftover bits are not zero, so it is refused. Also refused
  // are missing padding, padding before the end and the URL alphabet's "-" and "_". Empty text is
  // valid and decodes to an empty string, which differs from the failure value.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"", std::string()},
      {"TQ==", std::string("M")},
      {"TWE=", std::string("Ma")},
      {"TWFu", std::string("Man")},
      {"+/8=", std::string("\xfb\xff")},
      {"TQ", std::nullopt},
      {"TQ=A", std::nullopt},
      {"T===", std::nullopt},
      {"TR==", std::nullopt},
      {"-_8=", std::nullopt},
      {"TQ==TQ==", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(decode_base64(text), want) << text;
}

// Ties two rules together: a generated name must also be one that refuse_removal lets go, or the
// printed files would stay behind.
TEST(TempFiles, GeneratedNamesAreUniqueAndFallUnderTheDeletionRule) {
  TempDir temp;
  const auto first = std::get<fs::path>(temp_file_path(temp.path(), "pdf"));
  const auto second = std::get<fs::path>(temp_file_path(temp.path(), "pdf"));
  EXPECT_NE(first, second);
  EXPECT_EQ(first.parent_path(), temp.path());
  EXPECT_TRUE(
      first.filename().string().starts_with("print_quenzo_" + std::to_string(::getpid()) + "_"));
  EXPECT_EQ(first.extension(), ".pdf");
  std::ofstream(first) << "x";
  // An empty optional means there is no reason to refuse, so removal is allowed.
  EXPECT_EQ(refuse_removal(temp.path(), first), std::nullopt);
}

TEST(NumberText, ShortestWithoutExponent) {
  // 1e21 and 0.0001 are values that shortest formatting tends to write with an exponent, which
  // must not show up here. Whole numbers carry no decimal point: 80 gives "80", so a width becomes
  // "80mm".
  const std::vector<std::pair<double, std::string>> cases = {{80, "80"},
                                                             {72.5, "72.5"},
                                                             {0.5, "0.5"},
                                                             {0, "0"},
                                                             {1e21, "1000000000000000000000"},
                                                             {0.0001, "0.0001"},
                                                             {297, "297"},
                                                             {-3.25, "-3.25"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(number_text(value), text);
}

TEST(WkhtmltopdfArgs, PageSizeAndMargins) {
  // These arguments open every command line, the 10mm margins included. A margin set in the
  // options is appended later instead of replacing its default, so --margin-top then appears
  // twice, with the chosen value last.
  const std::vector<std::string> head = {"--encoding",
                                         "UTF-8",
                                         "--disable-smart-shrinking",
                                         "--print-media-type",
                                         "--no-pdf-compression",
                                         "--load-error-handling",
                                         "ignore",
                                         "--load-media-error-handling",
                                         "ignore",
                                         "--margin-top",
                                         "10mm",
                                         "--margin-right",
                                         "10mm",
                                         "--margin-bottom",
                                         "10mm",
                                         "--margin-left",
                                         "10mm"};
  // Puts a case's own arguments between the fixed head and the two file paths, which must stay
  // last: input, then output.
  const auto with = [&](std::vector<std::string> tail) {
    auto all = head;
    all.insert(all.end(), tail.begin(), tail.end());
    all.insert(all.end(), {"in.html", "out.pdf"});
    return all;
  };
  auto base = html_options("id", "<p>x</p>");
  struct Case {
    const char* name;
    std::function<void(PrintHtmlOptions&)> set;
    std::vector<std::string> want;
  };
  // Width and height count only as a pair: width alone falls back to A4, while both together win
  // over a named size. A margin without a unit is in millimetres, so 5 becomes "5mm".
  const std::vector<Case> cases = {
      {"defaults", [](PrintHtmlOptions&) {}, with({"--page-size", "A4"})},
      {"named size", [](PrintHtmlOptions& o) { o.page_size = "Letter"; },
       with({"--page-size", "Letter"})},
      {"width alone", [](PrintHtmlOptions& o) { o.page_width = 80; }, with({"--page-size", "A4"})},
      {"width and height",
       [](PrintHtmlOptions& o) {
         o.page_width = 80;
         o.page_height = 297;
         // Set as well to show that the pair of dimensions suppresses it.
         o.page_size = "A5";
       },
       with({"--page-width", "80mm", "--page-height", "297mm"})},
      {"top margin",
       [](PrintHtmlOptions& o) {
         // The first value is the top margin, the fourth the left one and the fifth the unit;
         // empty braces leave a value unset.
         o.margin = PrintMargin{5, {}, {}, {}, {}};
       },
       with({"--page-size", "A4", "--margin-top", "5mm"})},
      {"left margin in inches",
       [](PrintHtmlOptions& o) {
         o.margin = PrintMargin{{}, {}, {}, 0.5, "in"};
       },
       with({"--page-size", "A4", "--margin-left", "0.5in"})},
      {"no effect",
       [](PrintHtmlOptions& o) {
         // These four settings are accepted but leave the arguments exactly as for the defaults.
         o.orientation = "Landscape";
         o.grayscale = true;
         o.copies = 3;
         o.quality = 100;
       },
       with({"--page-size", "A4"})},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so one case's settings do not carry into the next.
    auto options = base;
    c.set(options);
    const auto args = wkhtmltopdf_args(options, "in.html", "out.pdf");
    EXPECT_EQ(args, c.want) << c.name;
    // The page must not be given access to local files, so this switch may not appear in any case.
    EXPECT_EQ(std::count(args.begin(), args.end(), "--enable-local-file-access"), 0) << c.name;
  }
}

TEST(PowershellLiteral, QuotesEveryQuotePowershellHonours) {
  // The strings are split after each escape because b, c and d are hex digits: "\x98b" would be
  // read as one longer escape. In the last case $, the backtick and the double quote stay as they
  // are, since PowerShell expands nothing inside single quotes.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"EPSON TM", "'EPSON TM'"},
      {"Bob's", "'Bob''s'"},
      {"a\xE2\x80\x98"
       "b\xE2\x80\x99"
       "c\xE2\x80\x9A"
       "d\xE2\x80\x9B",
       "'a\xE2\x80\x98\xE2\x80\x98"
       "b\xE2\x80\x99\xE2\x80\x99"
       "c\xE2\x80\x9A\xE2\x80\x9A"
       "d\xE2\x80\x9B\xE2\x80\x9B'"},
      {"$x `y\" ; rm", "'$x `y\" ; rm'"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(powershell_literal(text), want);
  EXPECT_EQ(job_script("Remove-PrintJob", "O'Neil", "3", true, false),
            "Remove-PrintJob -PrinterName 'O''Neil' -ID '3'");
  // X' becomes 'X''': the opening quote, X, the doubled quote and the closing one. The text is
  // searched for, not compared whole, because the output-encoding switch comes first.
  EXPECT_TRUE(
      get_printers_script("X'", true).find("Get-Printer -Name 'X''' | Select-Object Name,") !=
      std::string::npos);
}

TEST(PrinterRecords, ListingShapes) {
  PrinterFacts bar{"Bar", "Local Raw Printer", 2, "socket://10.0.0.9:9100", true, false, 4, 1};
  const auto record = printer_record(bar);
  std::vector<std::string> keys;
  // The keys are read in stored order, so this checks the order of the fields as well as their
  // names.
  for (const auto& item : record.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"Name", "DriverName", "JobCount", "PrintProcessor",
                                            "PortName", "ShareName", "ComputerName",
                                            "PrinterStatus", "Shared", "Type", "Priority"}));
  EXPECT_EQ(record["PortName"], "socket://10.0.0.9:9100");
  // State 4, processing, is written as the Windows number 11.
  EXPECT_EQ(record["PrinterStatus"], 11);
  EXPECT_EQ(listing_text({}), "");
  EXPECT_TRUE(nlohmann::json::parse(listing_text({record})).is_object());
  // Two elements mean an array was written; a single record would count its eleven fields instead.
  EXPECT_EQ(nlohmann::json::parse(listing_text({record, record})).size(), 2u);
}

// A stand-in converter that records its arguments and writes the PDF it is asked for.
class FakeConverter {
 public:
  // exit_code and write_pdf are set apart, so a test can have a converter that claims success yet
  // leaves no PDF.
  explicit FakeConverter(const TempDir& dir, int exit_code = 0, bool write_pdf = true)
      : bin_(dir.path() / "bin"), log_(dir.path() / "args.txt") {
    fs::create_directories(bin_);
    std::ofstream script(bin_ / "wkhtmltopdf");
    // A --version call answers at once and is not logged. Otherwise the script appends each
    // argument to the log on its own line, then the QT line, and writes the PDF to its last
    // argument. The warning goes to stderr on success too, so output there alone must not count as
    // failure.
    script << "#!/bin/sh\n"
           << "[ \"$1\" = --version ] && { echo 'wkhtmltopdf 0.12.6'; exit 0; }\n"
           << "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log_.string() << "'; done\n"
           << "echo \"QT=$QT_QPA_PLATFORM\" >> '" << log_.string() << "'\n"
           << (write_pdf ? "for a in \"$@\"; do last=\"$a\"; done; echo '%PDF' > \"$last\"\n" : "")
           << "echo 'some warning' >&2\n"
           << "exit " << exit_code << "\n";
    // Closed so that the whole script is on disk before it runs; Linux also refuses to execute a
    // file that is open for writing.
    script.close();
    // A newly written file has no execute permission, so it could not be started without this.
    fs::permissions(bin_ / "wkhtmltopdf", fs::perms::owner_all);
  }
  // The fake's folder comes first, so it is found ahead of an installed wkhtmltopdf.
  std::string search_path() const { return bin_.string() + ":/usr/bin:/bin"; }
  // One entry per log line, ending with the QT line. If the converter never ran, the log does not
  // exist and the result is empty.
  std::vector<std::string> args() const {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  fs::path bin_;
  fs::path log_;
};

// Looks at the folder itself, not its subfolders. The extension includes the dot, as in ".pdf",
// and each comparison adds 0 or 1.
size_t files_with_extension(const fs::path& dir, const std::string& extension) {
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(dir))
    count += entry.path().extension() == extension;
  return count;
}

TEST(PrintHtml, ConvertsWithTheArgumentsThenPrintsThePdf) {
  TempDir dir;
  TempDir temp;
  FakeConverter converter(dir);
  FakePrintSystem system;
  auto options = html_options("inv-9", "<h1>Facture</h1>", "Bar", "2x");
  options.page_width = 80;
  options.page_height = 297;
  options.margin = PrintMargin{5, {}, {}, 0.5, "in"};
  auto printed = print_html(system, {temp.path(), converter.search_path()}, options);
  ASSERT_EQ(printed.index(), 0u) << std::get<1>(printed);
  auto args = converter.args();
  // At least the HTML path, the PDF path and the QT line must be there, or the indexing below
  // would run past the start.
  ASSERT_GE(args.size(), 3u);
  // Qt's offscreen platform lets the converter run without a display.
  EXPECT_EQ(args.back(), "QT=offscreen");
  args.pop_back();
  const auto pdf = args.back();
  const auto html = args[args.size() - 2];
  // The file names are generated, so they are taken from the log and used to rebuild the full
  // argument list that is expected.
  EXPECT_EQ(wkhtmltopdf_args(options, html, pdf), args);
  ASSERT_EQ(system.printed.size(), 1u);
  EXPECT_EQ(system.printed[0].path, pdf);
  EXPECT_EQ(system.printed[0].destination, "Bar");
  EXPECT_FALSE(fs::exists(html));
  EXPECT_TRUE(fs::exists(pdf));  // kept: remove_after_print not asked
}

TEST(PrintHtml, FailuresAndTheHtmlFileIsAlwaysDeleted) {
  struct Case {
    const char* name;
    std::string html;
    int exit_code;
    bool write_pdf;
    bool converter_present;
    std::string error_prefix;
  };
  // Each case stops at a later step: blank content, finding the converter, its exit code, then the
  // PDF it should have left. Exit code 0 is not enough, as the last case shows. The failing case
  // also fixes the layout of the message, with the captured stderr before an empty stdout.
  const std::vector<Case> cases = {
      {"blank html", " \n\t ", 0, true, true, "Print failed: HTML content cannot be empty"},
      {"no converter", "<p>x</p>", 0, true, false,
       "Print failed: wkhtmltopdf is not installed or not in PATH. Please install wkhtmltopdf "
       "first."},
      {"converter fails", "<p>x</p>", 3, false, true,
       "Print failed: wkhtmltopdf failed (exit code: 3)\nstderr: some warning\n\nstdout: "},
      {"no pdf", "<p>x</p>", 0, false, true, "Print failed: PDF file generation failed"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    TempDir temp;
    FakeConverter converter(dir, c.exit_code, c.write_pdf);
    FakePrintSystem system;
    // The script lies in the bin subfolder, so searching the folder above it finds nothing. No
    // system folder is listed, so an installed converter cannot turn up either.
    const auto path = c.converter_present ? converter.search_path() : dir.path().string();
    auto printed = print_html(system, {temp.path(), path}, html_options("id", c.html));
    ASSERT_EQ(printed.index(), 1u) << c.name;
    // Despite the field's name, the whole message is compared, not only its start.
    EXPECT_EQ(std::get<1>(printed), c.error_prefix) << c.name;
    EXPECT_TRUE(system.printed.empty()) << c.name;
    EXPECT_EQ(files_with_extension(temp.path(), ".html"), 0u) << c.name;
  }
}

// Conversion succeeds here and the print system refuses the job. Its text comes back behind "Print
// failed: ", and the PDF is still deleted because removal was asked for.
TEST(PrintHtml, APrintFailureIsAFailure) {
  TempDir dir;
  TempDir temp;
  FakeConverter converter(dir);
  FakePrintSystem system;
  system.print_error = "no default printer is set";
  auto printed = print_html(system, {temp.path(), converter.search_path()},
                            html_options("id", "<p>x</p>", "", "", true));
  ASSERT_EQ(printed.index(), 1u);
  EXPECT_EQ(std::get<1>(printed), "Print failed: no default printer is set");
  EXPECT_EQ(files_with_extension(temp.path(), ".pdf"), 0u);  // removed as asked
}

// Runs the installed converter on a small page and is skipped where there is none, so a pass
// elsewhere does not depend on it.
TEST(PrintHtml, RealConverterMakesAPdf) {
  const char* path_env = std::getenv("PATH");
  // getenv answers null when PATH is unset, and a string cannot be built from null. The same text
  // serves the check below and print_html, so both look in the same folders.
  const std::string search = path_env ? path_env : "/usr/bin:/bin";
  if (!find_on_path("wkhtmltopdf", search)) GTEST_SKIP() << "wkhtmltopdf is not installed";
  TempDir temp;
  FakePrintSystem system;
  auto printed =
      print_html(system, {temp.path(), search},
                 html_options("id", "<html><body><h1>Quenzo</h1><p>Table 4</p></body></html>"));
  ASSERT_EQ(printed.index(), 0u) << std::get<1>(printed);
  ASSERT_EQ(system.printed.size(), 1u);
  std::ifstream pdf(system.printed[0].path);
  // Filled with four zero bytes, so an empty or missing PDF leaves a value that differs from
  // "%PDF".
  std::string magic(4, '\0');
  pdf.read(magic.data(), 4);
  EXPECT_EQ(magic, "%PDF");
}

TEST(PrintPdfFromUrl, OnlyHttpAndHttps) {
  TempDir temp;
  FakePrintSystem system;
  struct Case {
    std::string url, error;
  };
  // No case needs a network: a blank address has its own message, and other schemes are turned
  // down with the download's error behind the common prefix.
  const std::vector<Case> cases = {
      {"  ", "Print failed: PDF URL cannot be empty"},
      {"file:///etc/passwd",
       "Print failed: Download failed: only http and https addresses are fetched"},
      {"ftp://host/x.pdf",
       "Print failed: Download failed: only http and https addresses are fetched"},
  };
  for (const auto& c : cases) {
    auto printed = print_pdf_from_url(system, temp.path(), {"id", c.url, "", "", false, 1});
    ASSERT_EQ(printed.index(), 1u) << c.url;
    EXPECT_EQ(std::get<1>(printed), c.error);
  }
  // Checked once after the loop, since the cases share one print system: none of them may have
  // submitted a job.
  EXPECT_TRUE(system.printed.empty());
}

}  // namespace
}  // namespace quenzo::devices
