/*
 * Looks the name up by binary search, which relies on kMainWindowGrants being sorted, after
 * checking the caller.
 */
#include "src/bridge/permission_set.h"

#include <algorithm>

namespace quenzo::bridge {

bool main_window_allows(std::string_view name, const CallContext& caller) {
  if (caller.window_label != "main" || !caller.app_origin) return false;
  return std::binary_search(kMainWindowGrants.begin(), kMainWindowGrants.end(), name);
}

}  // namespace quenzo::bridge
