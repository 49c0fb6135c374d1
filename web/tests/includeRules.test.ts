import { describe, expect, it } from "vitest";
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { dirname, join } from "node:path";
import {
  domainHeaders,
  includedFiles,
  includeOffences,
  readIncludeGraph,
  type IncludeGraph,
} from "./includeRules";

const repoRoot = dirname(dirname(dirname(fileURLToPath(import.meta.url))));

describe("include rules of the server and the host", () => {
  it("reads quoted includes only", () => {
    const text = [
      '#include "server/api/fields.h"',
      "#include <nlohmann/json.hpp>",
      '  #  include "server/core/money.h"',
      '// #include "server/cash/ledger.h" is only named here',
    ].join("\n");
    expect(includedFiles(text)).toEqual(["server/api/fields.h", "server/core/money.h"]);
  });

  it("names each include that breaks a rule, and lets the allowed ones through", () => {
    const graph: IncludeGraph = new Map([
      ["server/pos/checkout.cpp", ["server/orders/route_answers.h", "server/cash/tenders.h"]],
      ["server/orders/order_cash.cpp", ["server/orders/fields.h", "server/cash/ledger.h"]],
      ["server/db/store.h", ["server/schema/collection.h", "server/records/records.h"]],
      ["server/schema/ddl.h", ["server/db/sqlite.h"]],
      ["server/records/records.h", ["server/db/store.h", "server/schema/collection.h"]],
      ["src/cloud/poller.h", ["src/app/state.h"]],
      ["src/devices/serial_port_test.cpp", ["src/app/setup.h"]],
      ["src/backup/restore.cpp", ["src/app/state.h", "src/app/setup.h"]],
      ["src/bridge/bridge_host.h", ["src/app/state.h"]],
    ]);
    expect(includeOffences(graph)).toEqual([
      "server/db/store.h -> server/records/records.h: schema, db and records include one way only",
      "server/pos/checkout.cpp -> server/orders/route_answers.h: a shared helper kept in a domain's room",
      "server/schema/ddl.h -> server/db/sqlite.h: schema, db and records include one way only",
      "src/backup/restore.cpp -> src/app/state.h: the shared state is used by app, bridge and shell only",
      "src/cloud/poller.h -> src/app/state.h: the shared state is used by app, bridge and shell only",
      "src/devices/serial_port_test.cpp -> src/app/setup.h: an area below app reaches up into it",
    ]);
  });

  it("none in the server and the host", () => {
    const graph = readIncludeGraph(repoRoot, ["server", "src"]);
    expect(graph.get("server/main.cpp")?.length ?? 0).toBeGreaterThan(0);
    expect(graph.has("src/app/state.h")).toBe(true);
    expect([...domainHeaders].filter((header) => !existsSync(join(repoRoot, header)))).toEqual([]);
    expect(includeOffences(graph)).toEqual([]);
  });
});
