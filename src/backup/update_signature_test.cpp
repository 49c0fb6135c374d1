/*
 * Checks signature verification against real minisign output: each test run makes two key pairs,
 * signs a small package and alters one ingredient at a time. An empty answer from verify_minisign
 * means acceptance, so EXPECT_FALSE on the result is the success case. The steps share one package
 * file on disk, so the step that overwrites it has to come after those that need it intact.
 */
#include "src/backup/update_signature.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>

#include "src/backup/test_support.h"

namespace quenzo::backup {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

// Key pairs made for the test by Debian's minisign; no secret key lives in the repository.
class MinisignKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v minisign >/dev/null 2>&1") != 0) GTEST_SKIP() << "no minisign";
    for (const char* name : {"test", "other"}) {
      run("minisign -G -W -p " + key(name, "pub") + " -s " + key(name, "key") + " >/dev/null");
    }
    write_text(dir_.path() / "package.tar.gz", "the 2.0.2 package bytes");
  }

  std::string key(const std::string& name, const std::string& ext) const {
    return (dir_.path() / (name + "." + ext)).string();
  }
  void run(const std::string& command) const {
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  std::string pubkey(const std::string& name) const {
    const std::string text = read_text(key(name, "pub"));
    // The encoded length includes a terminating zero, which the resize below removes so that it
    // does not become part of the key text.
    std::string out(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()),
                      text.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);
    return out;
  }

  // Signs whatever the package file holds at that moment and overwrites the previous signature
  // file. Callers keep the returned text, which later calls do not change.
  std::string sign(const std::string& name, bool legacy = false) const {
    const std::string sig = (dir_.path() / "package.tar.gz.minisig").string();
    // -l selects the legacy form, which signs the package bytes directly; without it the hashed
    // form is expected.
    run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + key(name, "key") + " -m " +
        (dir_.path() / "package.tar.gz").string() + " -x " + sig + " -t 'quenzo 2.0.2' >/dev/null");
    return read_text(sig);
  }

  fs::path package() const { return dir_.path() / "package.tar.gz"; }
  TempDir dir_;
};

TEST_F(MinisignKeys, AcceptsTheTrustedKeyInBothFormsAndRefusesOthers) {
  const std::string trusted = pubkey("test");
  EXPECT_FALSE(verify_minisign(package(), sign("test"), trusted));
  EXPECT_FALSE(verify_minisign(package(), sign("test", /*legacy=*/true), trusted));

  // As update feeds carry it: the signature file's text in base64.
  const std::string text = sign("test");
  std::string encoded(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(),
                    reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  encoded.resize(encoded.size() - 1);
  EXPECT_FALSE(verify_minisign(package(), encoded, trusted));

  // The package is unchanged and the signature is well formed, so only the key id differs.
  EXPECT_EQ(verify_minisign(package(), sign("other"), trusted),
            "the update was signed with another key");

  std::string altered_comment = text;
  // Both texts are 12 characters long and the signature lines stay as they were. The package check
  // therefore still passes, and only the global signature, which covers the comment, can notice
  // the change.
  altered_comment.replace(altered_comment.find("quenzo 2.0.2"), 12, "quenzo 9.9.9");
  EXPECT_EQ(verify_minisign(package(), altered_comment, trusted),
            "the update signature's trusted comment was altered");

  // The signature in text was made before this overwrite, so it belongs to the old bytes. Signing
  // again here would make the package valid.
  write_text(package(), "a tampered package");
  EXPECT_EQ(verify_minisign(package(), text, trusted),
            "the update package does not match its signature");
  // This lacks the untrusted comment prefix, so it is taken for base64. Its 7 characters without
  // padding do not decode, and it is refused as malformed.
  EXPECT_TRUE(verify_minisign(package(), "garbage", trusted));
  EXPECT_TRUE(verify_minisign(package(), text, ""));
}

}  // namespace
}  // namespace quenzo::backup
