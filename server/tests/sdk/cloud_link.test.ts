// Moving the online-ordering link to another address: the host changes it only with a grant a
// member holding settings.manage asked the data server for, used up by the host's superuser.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import PocketBase from "pocketbase";
import { newMember, post, startServer, type TestServer } from "./server";

let server: TestServer;
let root: PocketBase;

beforeAll(async () => {
  server = await startServer();
  root = await server.admin();
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

const GRANT = "/api/settings/cloud-link/grant";
const CONSUME = "/api/settings/cloud-link/grant/consume";

describe("the online link's address grant", () => {
  it("is granted to settings.manage only, and used up once by the superuser", async () => {
    const manager = await newMember(server, root, "linker@quenzo.test", {
      name: "Linker",
      role: "custom",
      role_key: "cashier",
      permission_overrides: { grant: ["settings.manage"], revoke: [] },
    });
    const cashier = await newMember(server, root, "till@quenzo.test", {
      name: "Till",
      role: "custom",
      role_key: "cashier",
      permission_overrides: { grant: [], revoke: ["settings.manage"] },
    });

    expect((await post(cashier, GRANT)).status).toBe(403);
    expect(await post(root, CONSUME)).toMatchObject({
      status: 403,
      body: { error: "cloud_link_not_granted" },
    });
    expect((await post(manager, GRANT)).status).toBe(200);
    // Only the host's superuser consumes it, not the member who asked.
    expect((await post(manager, CONSUME)).status).toBe(403);
    expect(await post(root, CONSUME)).toEqual({
      status: 200,
      body: { memberId: manager.authStore.record!.id },
    });
    expect((await post(root, CONSUME)).status).toBe(403);
  });
});
