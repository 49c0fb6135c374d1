#include "server/access/permissions.h"

namespace qz::access {

bool holds(db::Connection&, const nlohmann::json& auth, std::string_view) {
  return auth.is_object() && auth.value("collectionName", "") == "_superusers";
}

}  // namespace qz::access
