// What a member without cash.view reads of a register: its name, the methods it accepts and its
// status (what the payment dialog needs to offer it), never its cash or its totals; nor may
// their filters and sorts name those, which would probe them row by row.
#include "server/access/catalogue.h"
#include "server/access/permissions.h"
#include "server/cash/cash.h"
#include "server/records/records.h"

namespace qz::cash {

namespace {

constexpr const char* kRegisterFigures[] = {"initial_balance", "current_balance", "total_in",
                                            "total_out"};

bool reads_drawer(const records::Requester& who) {
  if (who.superuser()) return true;
  return access::is_member(who.auth) &&
         access::member_access(who.auth, access::last_role_index()).has("cash.view");
}

}  // namespace

void add_register_visibility() {
  records::set_visibility("cash_registers",
                          [](nlohmann::json& record, const records::Requester& who) {
                            if (reads_drawer(who)) return;
                            for (const char* f : kRegisterFigures) record.erase(f);
                          });
  records::set_unfilterable(
      "cash_registers", [](const schema::Collection&, const records::Requester& who) {
        if (reads_drawer(who)) return std::vector<std::string>{};
        return std::vector<std::string>(std::begin(kRegisterFigures), std::end(kRegisterFigures));
      });
}

}  // namespace qz::cash
