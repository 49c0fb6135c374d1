// The categories a preview or execute body names, checked against the registry.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "server/api/routes.h"
#include "server/clear_db/categories.h"

namespace qz::clear_db {

struct Selection {
  std::vector<const Category*> categories;  // registry order, each once
  std::string preset;                       // "" when none was sent
  // Decided here, never taken from the page: factory reset, customers, products or staff.
  bool sensitive = false;
};

// The body's `categories` together with its `preset`'s; 400 for anything unknown or malformed.
std::variant<Selection, http::Response> read_selection(const nlohmann::json& body,
                                                       const Registry& registry);

// 403 {error: "admin_only"} unless the caller holds settings.data.clear.
std::optional<http::Response> refuse_non_admin(api::RouteContext& rc);

// Rows each selected category deletes now, by key, and their sum.
nlohmann::json count_selection(db::Connection& conn, const schema::Schema& s,
                               const Selection& selection, long long& total);

}  // namespace qz::clear_db
