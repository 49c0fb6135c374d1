// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeFetch, listPage, type SentRequest } from "../shell/access/testing/fakeFetch";
import { useRolesStore } from "../shell/access/rolesStore";
import { PREDEFINED_ROLES } from "../shell/access/catalogue";
import { useToastStore } from "../shell/providers/toast";
import { RolesManagerDialog } from "./RolesManagerDialog";

let server: ReturnType<typeof installFakeFetch>;
let stored: Record<string, unknown>[] = [];

function answer(req: SentRequest) {
  if (req.path === "/api/collections/roles/records" && req.method === "GET")
    return { status: 200, body: listPage(stored) };
  if (req.path === "/api/collections/roles/records" && req.method === "POST") {
    const record = { id: `r${stored.length}`, ...(req.body as object) };
    stored.push(record);
    return { status: 200, body: record };
  }
  return { status: 200, body: {} };
}

const posted = () =>
  server.sent
    .filter((r) => r.method === "POST" && r.path === "/api/collections/roles/records")
    .map((r) => r.body as Record<string, unknown>);

beforeEach(() => {
  stored = PREDEFINED_ROLES.map((role, i) => ({
    id: `p${i}`,
    key: role.id,
    name: role.name,
    grants: role.grants,
    inherits: role.inherits ?? [],
    default_scope: role.defaultScope,
    scopes: role.scopes ?? {},
    system: true,
  }));
  server = installFakeFetch();
  server.answerWith(answer);
  useRolesStore.setState({ roles: [...PREDEFINED_ROLES], loaded: false, loading: false });
});
afterEach(() => cleanup());

async function saveNewRole(name: string) {
  fireEvent.click(await screen.findByRole("button", { name: /New Role/ }));
  fireEvent.change(await screen.findByDisplayValue("New Role"), { target: { value: name } });
  fireEvent.click(screen.getByRole("button", { name: /Save Role/ }));
  await screen.findByRole("button", { name: /New Role/ });
}

describe("RolesManagerDialog", () => {
  it("a new Shift Lead! is saved as shift_lead, a second one as shift_lead_2", async () => {
    render(<RolesManagerDialog open onClose={() => {}} />);
    await saveNewRole("Shift Lead!");
    await waitFor(() =>
      expect(useRolesStore.getState().roles.some((r) => r.id === "shift_lead")).toBe(true),
    );
    await saveNewRole("Shift Lead!");
    expect(posted().map((b) => b.key)).toEqual(["shift_lead", "shift_lead_2"]);
    expect(posted()[0]).toMatchObject({ name: "Shift Lead!", system: false, default_scope: "all" });
  });

  it("a clone of manager saved at once is Manager (Copy), manager_copy, inheriting cashier", async () => {
    render(<RolesManagerDialog open onClose={() => {}} />);
    fireEvent.click(await screen.findByRole("button", { name: "Clone Manager" }));
    fireEvent.click(await screen.findByRole("button", { name: /Save Role/ }));
    await waitFor(() => expect(posted()).toHaveLength(1));
    expect(posted()[0]).toMatchObject({
      key: "manager_copy",
      name: "Manager (Copy)",
      inherits: ["cashier"],
      system: false,
    });
  });

  it("a one-letter name is refused and nothing is sent", async () => {
    render(<RolesManagerDialog open onClose={() => {}} />);
    fireEvent.click(await screen.findByRole("button", { name: /New Role/ }));
    fireEvent.change(await screen.findByDisplayValue("New Role"), { target: { value: " x " } });
    fireEvent.click(screen.getByRole("button", { name: /Save Role/ }));
    await waitFor(() =>
      expect(useToastStore.getState().toasts.map((t) => t.title)).toEqual(["Enter a role name"]),
    );
    expect(posted()).toEqual([]);
  });

  it("predefined roles offer clone only", async () => {
    render(<RolesManagerDialog open onClose={() => {}} />);
    await screen.findByRole("button", { name: "Clone Cashier" });
    expect(screen.queryByRole("button", { name: "Edit Cashier" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Delete Cashier" })).toBeNull();
  });
});
