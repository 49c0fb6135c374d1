/*
 * Checks the ledger's arithmetic and rules on JSON movements built in memory, with no database. An
 * expected Move reads as register, balance change, total in and total out, in cents, so an amount
 * of 12.5 appears as 1250. The first tests cover single movements and edits, the later ones view
 * direction, member rights and server-only movements.
 */
#include "server/cash/ledger.h"

#include <gtest/gtest.h>

namespace qz::cash {
namespace {

// Sets no payment_method, so the movement counts as cash until a test adds one.
json movement(const std::string& type, double amount, const std::string& source = "A",
              const std::string& destination = "") {
  return {{"type", type},
          {"amount", amount},
          {"register_id", source},
          {"transfer_register_id", destination}};
}

TEST(Effects, MoveBalanceAndTheTotalOfTheDirection) {
  EXPECT_EQ(effects(movement("encaissement", 12.5)), (std::vector<Move>{{"A", 1250, 1250, 0}}));
  // Both types go out because effects treats whatever is neither kIn nor kTransfer as outgoing.
  for (const char* out : {"decaissement", "sortie"})
    EXPECT_EQ(effects(movement(out, 12.5)), (std::vector<Move>{{"A", -1250, 0, 1250}})) << out;
  // Vectors compare in order, so the source's Move has to come before the destination's.
  EXPECT_EQ(effects(movement("transfert", 60, "A", "B")),
            (std::vector<Move>{{"A", -6000, 0, 6000}, {"B", 6000, 6000, 0}}));
  // This early return for a non-object is what lets net_moves take null as the missing side of a
  // create or a delete.
  EXPECT_TRUE(effects(nullptr).empty());
}

TEST(Effects, CardAndAppMoneyLeavesTheDrawersFiguresAlone) {
  json card = movement("encaissement", 20.35);
  card["payment_method"] = "card";
  json app_refund = movement("decaissement", 8);
  app_refund["payment_method"] = "ewallet";
  // The register is still listed, with zero figures; dropping unmoved registers is left to
  // net_moves.
  EXPECT_EQ(effects(app_refund), (std::vector<Move>{{"A", 0, 0, 0}}));
  // A card sale moved to cash on an edit comes into the drawer's figures.
  EXPECT_EQ(net_moves(card,
                      [&] {
                        // A copy, so that card keeps its method and still serves as the old
                        // version, here and in the check below.
                        json now = card;
                        now["payment_method"] = "cash";
                        return now;
                      }()),
            (std::vector<Move>{{"A", 2035, 2035, 0}}));
  // A card sale's effect is a Move of zeros, which net_moves erases, so deleting the sale moves no
  // register.
  EXPECT_TRUE(net_moves(card, nullptr).empty());
}

TEST(NetMoves, AnEditUndoesTheOldEffectAndAppliesTheNew) {
  // An expense mirrored at 40 and edited to 55 on the same register.
  EXPECT_EQ(net_moves(movement("decaissement", 40), movement("decaissement", 55)),
            (std::vector<Move>{{"A", -1500, 0, 1500}}));
  // A transfer of 30 edited to 50 between the same registers.
  EXPECT_EQ(net_moves(movement("transfert", 30, "A", "B"), movement("transfert", 50, "A", "B")),
            (std::vector<Move>{{"A", -2000, 0, 2000}, {"B", 2000, 2000, 0}}));
  // Moved to another register: the old one gets all of it back, the new one takes it.
  EXPECT_EQ(net_moves(movement("encaissement", 10, "A"), movement("encaissement", 10, "B")),
            (std::vector<Move>{{"A", -1000, -1000, 0}, {"B", 1000, 1000, 0}}));
  // A delete restores both sides of a transfer; an edit that changes nothing moves nothing.
  EXPECT_EQ(net_moves(movement("transfert", 25, "A", "B"), nullptr),
            (std::vector<Move>{{"A", 2500, 0, -2500}, {"B", -2500, -2500, 0}}));
  // The old 500 cents out are taken back and the new 500 put on, so the entry sums to zero and is
  // dropped.
  EXPECT_TRUE(net_moves(movement("sortie", 5), movement("sortie", 5)).empty());
}

TEST(ViewDirection, TransferIsInOnlyForItsDestination) {
  EXPECT_TRUE(incoming_for("encaissement", "", "A"));
  EXPECT_TRUE(incoming_for("transfert", "B", "B"));
  EXPECT_FALSE(incoming_for("transfert", "B", "A"));
  EXPECT_FALSE(incoming_for("sortie", "", "A"));
}

TEST(Rights, MembersWriteOnlyTheirOwnCashInOutAndTransfers) {
  using Rights = std::vector<std::string>;
  struct Case {
    json movement;
    Rights rights;
  };
  // The case with only a related_expense_id is matched by that field; the last one, with neither a
  // kind nor a related id, ends as Mirror::Order and so gives no rights.
  const Case cases[] = {
      {{{"type", "transfert"}, {"operation_type", "transfer_out"}},
       {"cash.transaction.create", "cash.transfer"}},
      {{{"type", "sortie"}, {"operation_type", "manual_out"}}, {"cash.transaction.create"}},
      {{{"type", "encaissement"}, {"operation_type", "manual_in"}}, {"cash.transaction.create"}},
      {{{"type", "encaissement"}, {"operation_type", "payment"}, {"category", "CASH_IN"}}, {}},
      {{{"type", "decaissement"}, {"operation_type", "payment"}, {"category", "supplier_payment"}},
       {}},
      {{{"type", "decaissement"}, {"operation_type", "expense"}}, {}},
      {{{"type", "decaissement"}, {"related_expense_id", "e1"}}, {}},
      {{{"type", "encaissement"}, {"operation_type", "sale"}}, {}},
      {{{"type", "sortie"}, {"operation_type", "refund"}}, {}},
      {{{"type", "encaissement"}}, {}},
  };
  // The movement is printed on failure because the failing line is the same for every case.
  for (const auto& c : cases)
    EXPECT_EQ(member_rights(mirror_of(c.movement)), c.rights) << c.movement.dump();
}

TEST(ServerOnly, SystemSalesAndRefundsButNotTransfersOrPayments) {
  // No type is set, since server_only looks at the flag and the kind alone.
  auto system = [](const char* kind) {
    return json{{"is_system_generated", true}, {"operation_type", kind}};
  };
  EXPECT_TRUE(server_only(system("sale")));
  EXPECT_TRUE(server_only(system("refund")));
  // An empty kind is neither a transfer nor a payment, so the movement stays with the server.
  EXPECT_TRUE(server_only(system("")));
  EXPECT_FALSE(server_only(system("payment")));
  EXPECT_FALSE(server_only(system("transfer_out")));
  EXPECT_FALSE(server_only(system("transfer")));
  EXPECT_FALSE(server_only({{"is_system_generated", false}, {"operation_type", "sale"}}));
}

}  // namespace
}  // namespace qz::cash
