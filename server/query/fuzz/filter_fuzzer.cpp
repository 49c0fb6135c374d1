// libFuzzer entry: every input must keep the property of FilterCheck.
#include <cstdio>
#include <cstdlib>

#include "server/query/fuzz/filter_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qz::query::testing::FilterCheck check;
  std::string broken = check.check({reinterpret_cast<const char*>(data), size});
  if (!broken.empty()) {
    std::fprintf(stderr, "%s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
