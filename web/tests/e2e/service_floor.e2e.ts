// The service floor in a plain browser against our own data server: waiters added with a photo
// and viewed, a delivery assigned, sent out and collected through the server, and the floor
// plan laid out (floor, table, drag, save) and a free table seated, which ends on the till.
// Each screen also in Arabic, right to left.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { browserSuite } from "./browserSuite";
import { switchLanguage } from "./harness";

const BOSS = { name: "boss", password: "boss-password-1" };
// The smallest PNG: one transparent pixel.
const PIXEL = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=",
  "base64",
);

let registerId: string;

const suite = browserSuite({
  admin: BOSS,
  seed: async (root) => {
    registerId = (
      await root
        .collection("cash_registers")
        .create({ name: "Front", initial_balance: 0, accept: "cash,card", is_active: true })
    ).id;
  },
});

const WIDE = { width: 1400, height: 900 };
// At most 767 px wide: the floor's list, the move sheet and the delivery line cards.
const PHONE = { width: 390, height: 844 };

// The drag library swallows every click for 50 ms after a drop, against the drop's own click; a
// hand is never that quick, a test is.
const afterDrop = (page: Page) => page.waitForTimeout(100);

async function open(path: string, ready: string, viewport = WIDE): Promise<Page> {
  const page = await suite.open(path, ready, { viewport });
  page.setDefaultTimeout(15_000);
  return page;
}

describe("waiters", () => {
  it("adds a waiter with a photo and opens the waiter's page, right to left in Arabic", async () => {
    const page = await open("/waiters", "text=Waiter Management");
    await page.getByRole("button", { name: "Add Waiter" }).click();
    const dialog = page.getByRole("dialog");
    await dialog
      .getByTestId("photo-input")
      .setInputFiles({ name: "nour.png", mimeType: "image/png", buffer: PIXEL });
    await dialog.getByPlaceholder("e.g. Sarah Benali").fill("Nour Haddad");
    await dialog.getByRole("button", { name: "Create Waiter" }).click();
    await page.getByTestId("waiter-card").filter({ hasText: "Nour Haddad" }).waitFor();
    const [stored] = await suite.root.collection("waiters").getFullList();
    expect([stored!.name, stored!.is_active, Boolean(stored!.avatar)]).toEqual([
      "Nour Haddad",
      true,
      true,
    ]);

    await page.getByRole("button", { name: "View Waiter Details" }).click();
    await page.getByText("Staff Profile & Session History").waitFor();
    expect(await page.getByTestId("waiter-figure").first().textContent()).toBe("0");

    await switchLanguage(page, "ar");
    await page.getByText("الملف الشخصي وسجل الخدمة").waitFor();
    expect(await page.evaluate(() => document.documentElement.dir)).toBe("rtl");
  });
});

describe("delivery board", () => {
  it("assigns a driver, sends the order out and collects it once through the server", async () => {
    await suite.root
      .collection("livreurs")
      .create({ name: "Ali", phone: "213555123456", status: "active" });
    const order = await suite.root.collection("orders").create({
      order_type: "delivery",
      status: "ready",
      payment_status: "unpaid",
      customer_name: "Sam",
      items: [{ id: "p", name: "Tagine", quantity: 1, basePrice: 25, totalPrice: 25 }],
      subtotal: 25,
      total: 25,
      timestamp: new Date().toISOString(),
    });
    const page = await open("/livreurs", "text=Delivery Dashboard");
    const card = page.getByTestId("delivery-card").filter({ hasText: order.order_number });
    await card.getByRole("button", { name: "Assign Driver" }).click();
    await page.getByRole("dialog").getByText("Ali").click();
    await card.getByRole("button", { name: "Out for Delivery" }).click();
    await card.getByText("Out for Delivery").first().waitFor();
    await expect
      .poll(async () => (await suite.root.collection("orders").getOne(order.id)).status)
      .toBe("out_for_delivery");

    await card.getByRole("button", { name: /^Complete/ }).click();
    const dialog = page.getByRole("dialog");
    for (const key of ["2", "5"])
      await dialog.getByRole("button", { name: key, exact: true }).click();
    await dialog.getByRole("button", { name: /^Finalize/ }).click();
    await card.waitFor({ state: "detached" });

    const stored = await suite.root.collection("orders").getOne(order.id);
    expect([stored.status, stored.payment_status, stored.amount_paid, stored.livreur_name]).toEqual(
      ["completed", "paid", 25, "Ali"],
    );
    const movements = await suite.root
      .collection("cash_transactions")
      .getFullList({ filter: `related_order_id = "${order.id}"` });
    expect(movements.map((m) => [m.category, m.amount, m.register_id])).toEqual([
      ["Vente Delivery", 25, registerId],
    ]);

    await switchLanguage(page, "ar");
    await page.getByText("لوحة التوصيل").waitFor();
    expect(await page.evaluate(() => document.documentElement.dir)).toBe("rtl");
  });

  it("shows a guest delivery's lines as a table, offers keeping the guest, and saves an edit", async () => {
    const order = await suite.root.collection("orders").create({
      order_type: "delivery",
      status: "ready",
      payment_status: "unpaid",
      customer_name: "Yara",
      customer_phone: "0550112233",
      items: [{ id: "p", name: "Couscous", quantity: 1, basePrice: 18, totalPrice: 18 }],
      subtotal: 18,
      total: 18,
      timestamp: new Date().toISOString(),
    });
    const page = await open("/livreurs", "text=Delivery Dashboard");
    const card = page.getByTestId("delivery-card").filter({ hasText: order.order_number });
    await card.getByRole("button", { name: "View Details" }).click();
    const dialog = page.getByTestId("delivery-order-dialog");
    await dialog.getByRole("columnheader", { name: "Price" }).waitFor();
    await dialog.getByRole("button", { name: "Save as Customer" }).waitFor();

    await dialog.getByRole("button", { name: "Edit" }).click();
    await dialog.getByRole("button", { name: "plus" }).click();
    expect(await dialog.getByTestId("line-quantity").textContent()).toBe("2");
    await dialog.getByRole("button", { name: "Save Changes" }).click();
    await expect
      .poll(async () => {
        const stored = await suite.root.collection("orders").getOne(order.id);
        return [stored.items[0].quantity, stored.total];
      })
      .toEqual([2, 36]);
  });

  it("on a narrow screen shows each line as a card with its variant, add-ons and note", async () => {
    const order = await suite.root.collection("orders").create({
      order_type: "delivery",
      status: "ready",
      payment_status: "unpaid",
      customer_name: "Nour",
      items: [
        {
          id: "p",
          name: "Burger",
          quantity: 2,
          basePrice: 9,
          totalPrice: 20,
          selectedVariant: { name: "Large", price: 9 },
          selectedAddons: [{ id: "c", name: "Cheese", price: 1 }],
          note: "no onions",
        },
      ],
      subtotal: 20,
      total: 20,
      timestamp: new Date().toISOString(),
    });
    const page = await open("/livreurs", "text=Delivery Dashboard", PHONE);
    const card = page.getByTestId("delivery-card").filter({ hasText: order.order_number });
    await card.getByRole("button", { name: "View Details" }).click();
    const dialog = page.getByTestId("delivery-order-dialog");
    const line = dialog.getByTestId("delivery-line");
    await line.waitFor();
    expect(await dialog.getByRole("columnheader").count()).toBe(0);
    for (const text of ["Burger", "Variant: Large", "Add-on: Cheese", "Note: no onions"])
      await line.getByText(text, { exact: true }).waitFor();
    expect(await line.getByText(/^Qty: 2 × /).count()).toBe(1);

    await dialog.getByRole("button", { name: "Edit" }).click();
    await line.getByRole("button", { name: "plus" }).click();
    expect(await line.getByTestId("line-quantity").textContent()).toBe("3");
  });
});

describe("floor plan", () => {
  it("adds a floor and a table, drags and saves it, then seats it and lands on the till", async () => {
    const page = await open("/tables", '[data-testid="floor-canvas"]');
    await page.getByRole("button", { name: "Add Floor" }).click();
    await page.getByRole("dialog").getByRole("textbox").fill("Terrace");
    await page.getByRole("button", { name: "Create Floor" }).click();
    await page.getByRole("button", { name: "Table", exact: true }).click();
    const edit = page.getByTestId("table-edit");
    await edit.waitFor();
    await edit.getByRole("button", { name: "Save" }).click();
    await edit.waitFor({ state: "detached" });

    const card = page.locator('[data-testid="table-card"][data-table="T-1"]');
    const box = (await card.boundingBox())!;
    await page.mouse.move(box.x + 20, box.y + 40);
    await page.mouse.down();
    for (let i = 1; i <= 10; i++) await page.mouse.move(box.x + 20 + i * 15, box.y + 40 + i * 6);
    await page.mouse.up();
    await afterDrop(page);
    await page.getByRole("button", { name: "Save", exact: true }).click();
    await expect
      .poll(async () => {
        const [stored] = await suite.root.collection("tables").getFullList();
        return stored!.position_x > 100 && stored!.position_y > 50;
      })
      .toBe(true);
    const [table] = await suite.root.collection("tables").getFullList();

    await page.getByRole("button", { name: "Layout mode" }).click();
    await page.getByRole("button", { name: "Order mode" }).waitFor();
    await card.click();
    const panel = page.getByTestId("table-panel");
    await panel.getByRole("button", { name: "plus" }).click();
    await panel.getByTestId("assign-start").click();
    await page.waitForURL(/\/pos$/);
    expect((await suite.root.collection("tables").getOne(table!.id)).status).toBe("occupied");
  });

  it("a drag let go before the plan has drawn it lands where it was let go", async () => {
    const page = await open("/tables", '[data-testid="floor-canvas"]');
    const selector = '[data-testid="table-card"][data-table="T-1"]';
    const card = page.locator(selector);
    const [before] = await suite.root.collection("tables").getFullList();
    const box = (await card.boundingBox())!;
    // Press, move and release in one task, as a busy terminal hands over a quick drag: the plan
    // draws nothing of it before the release.
    await page.evaluate(
      ({ selector, x, y }) => {
        const pointer = (type: string, dx: number, dy: number) =>
          new PointerEvent(type, {
            bubbles: true,
            cancelable: true,
            isPrimary: true,
            pointerId: 1,
            pointerType: "mouse",
            buttons: type === "pointerup" ? 0 : 1,
            clientX: x + dx,
            clientY: y + dy,
          });
        document.querySelector(selector)!.dispatchEvent(pointer("pointerdown", 0, 0));
        for (let i = 1; i <= 10; i++) document.dispatchEvent(pointer("pointermove", i * 15, i * 6));
        document.dispatchEvent(pointer("pointerup", 150, 60));
      },
      { selector, x: box.x + 20, y: box.y + 40 },
    );
    await afterDrop(page);
    await page.getByRole("button", { name: "Save", exact: true }).click();
    await expect
      .poll(async () => {
        const stored = await suite.root.collection("tables").getOne(before!.id);
        return (
          stored.position_x > before!.position_x + 50 && stored.position_y > before!.position_y + 20
        );
      })
      .toBe(true);

    // The drag is over: a tap opens the table again.
    await card.click();
    await page.getByTestId("table-edit").waitFor();
  });

  it("a table another terminal seated meanwhile answers Table Taken", async () => {
    const page = await open("/tables?mode=order", '[data-testid="floor-canvas"]');
    const [table] = await suite.root.collection("tables").getFullList();
    await suite.root.collection("tables").update(table!.id, { status: "available", order_id: "" });
    await page.reload();
    const card = page.locator('[data-testid="table-card"][data-table="T-1"]');
    await card.waitFor();
    await card.click();
    await suite.root.collection("tables").update(table!.id, { status: "occupied" });
    await page.getByTestId("table-panel").getByTestId("assign-start").click();
    await page.getByText("Another waiter just seated this table!").first().waitFor();
    expect(page.url()).toMatch(/\/tables/);

    await switchLanguage(page, "ar");
    expect(await page.evaluate(() => document.documentElement.dir)).toBe("rtl");
  });
});

describe("table move", () => {
  it("moves an open order from its table to a free one of the floor", async () => {
    const [floor] = await suite.root.collection("floors").getFullList();
    const from = await suite.root.collection("tables").create({
      name: "M-1",
      capacity: 4,
      floor_id: floor!.id,
      status: "occupied",
      position_x: 600,
      position_y: 400,
    });
    const to = await suite.root.collection("tables").create({
      name: "M-2",
      capacity: 2,
      floor_id: floor!.id,
      status: "available",
      position_x: 800,
      position_y: 400,
    });
    const order = await suite.root.collection("orders").create({
      table_id: from.id,
      table_name: "M-1",
      order_type: "dine-in",
      status: "pending",
      payment_status: "unpaid",
      items: [{ id: "p", name: "Tea", quantity: 1, basePrice: 3, totalPrice: 3 }],
      total: 3,
      timestamp: new Date().toISOString(),
    });
    const page = await open("/tables?mode=order", '[data-testid="floor-canvas"]');
    await page.locator('[data-testid="table-card"][data-table="M-1"]').click();
    const actions = page.getByTestId("table-actions");
    await actions.getByRole("button", { name: "Change Table" }).click();
    const dialog = page.getByTestId("move-dialog");
    await dialog.getByTestId("move-target").filter({ hasText: "M-2" }).click();
    await dialog.getByRole("button", { name: "Confirm Transfer" }).click();
    await expect
      .poll(async () => (await suite.root.collection("orders").getOne(order.id)).table_id)
      .toBe(to.id);
    expect((await suite.root.collection("tables").getOne(to.id)).status).toBe("occupied");
    expect((await suite.root.collection("tables").getOne(from.id)).status).toBe("available");
  });

  it("on a narrow screen moves in a full-screen sheet: pick, confirm, back and transfer", async () => {
    const floor =
      (await suite.root.collection("floors").getFullList())[0] ??
      (await suite.root.collection("floors").create({ name: "Hall" }));
    const table = (name: string, status: string, x: number) =>
      suite.root.collection("tables").create({
        name,
        capacity: 2,
        floor_id: floor!.id,
        status,
        position_x: x,
        position_y: 600,
      });
    const from = await table("N-1", "occupied", 100);
    const to = await table("N-2", "available", 300);
    const order = await suite.root.collection("orders").create({
      table_id: from.id,
      table_name: "N-1",
      order_type: "dine-in",
      status: "pending",
      payment_status: "unpaid",
      customer_name: "Lina",
      items: [{ id: "p", name: "Mint tea", quantity: 2, basePrice: 2.5, totalPrice: 5 }],
      total: 5,
      timestamp: new Date().toISOString(),
    });
    // Narrow, the floor is a list of cards (no canvas).
    const page = await open("/tables?mode=order", "body", PHONE);
    await page.locator('[data-testid="table-card"][data-table="N-1"]').click();
    await page.getByTestId("table-actions").getByRole("button", { name: "Change Table" }).click();
    const sheet = page.getByTestId("move-sheet");
    await sheet.getByText(`Moving Order #${order.order_number}`).waitFor();
    await sheet.getByText("From: N-1").waitFor();
    const box = await sheet.boundingBox();
    expect([box?.width, box?.height]).toEqual([PHONE.width, PHONE.height]);
    const current = sheet.getByTestId("move-target").filter({ hasText: "N-1" });
    expect(await current.textContent()).toContain("Current");
    expect(await current.isDisabled()).toBe(true);
    await sheet.getByPlaceholder("Search tables...").fill("zz");
    await sheet.getByText("No tables on this floor").waitFor();
    await sheet.getByPlaceholder("Search tables...").fill("n-2");
    await sheet.getByTestId("move-target").filter({ hasText: "N-2" }).click();
    await sheet.getByRole("button", { name: "Confirm Transfer" }).click();

    await page.locator('[data-testid="move-sheet"][data-step="confirm"]').waitFor();
    const info = sheet.getByTestId("move-order");
    for (const text of [order.order_number, "Lina", "1"])
      await info.getByText(text, { exact: true }).waitFor();
    await info.getByText(/5\.00/).waitFor();
    await sheet.getByRole("button", { name: "Back" }).click();
    await page.locator('[data-testid="move-sheet"][data-step="choose"]').waitFor();
    await sheet.getByRole("button", { name: "Confirm Transfer" }).click();
    await sheet.getByRole("button", { name: "Confirm Transfer" }).click();
    await sheet.waitFor({ state: "detached" });
    await expect
      .poll(async () => (await suite.root.collection("orders").getOne(order.id)).table_id)
      .toBe(to.id);
  });
});

describe("reservations", () => {
  it("adds a booking, assigns a table, seats the guests and cancels another, right to left in Arabic", async () => {
    await suite.root.collection("tables").create({ name: "R1", capacity: 2, status: "available" });
    const settings = (await suite.root.collection("settings").getFullList())[0];
    await suite.root
      .collection("settings")
      .update(settings.id, { enableReservationWhatsapp: true, whatsappAddress: "12 Harbour Road" });
    const page = await open("/reservations", "text=Manage restaurant bookings");
    await page.getByRole("button", { name: "Add New" }).click();
    const form = page.getByTestId("reservation-form");
    await form.getByRole("textbox").first().fill("Lina");
    await form.getByPlaceholder("06XXXXXXXX").fill("06 12 34 56 78");
    await form.getByRole("button", { name: "Register Reservation" }).click();
    const row = page.getByTestId("reservation-row").filter({ hasText: "Lina" });
    await row.waitFor();
    await row.getByText("Lina").click();
    await form.getByRole("button", { name: "Save as Customer" }).waitFor();
    await form.getByRole("button", { name: "Cancel" }).click();
    await form.waitFor({ state: "detached" });

    // The WhatsApp menu, on with a telephone number: the reminder ends with the address.
    await page.evaluate(() => {
      window.open = (url) => {
        (window as unknown as { opened: unknown }).opened = String(url);
        return null;
      };
    });
    await row.getByRole("button", { name: "WhatsApp" }).click();
    await page.getByRole("menuitem", { name: "Reservation Reminder" }).click();
    const link = new URL(
      String(
        await page
          .waitForFunction(() => (window as unknown as { opened?: string }).opened)
          .then((h) => h.jsonValue()),
      ),
    );
    expect(link.origin + link.pathname).toBe("https://wa.me/0612345678");
    expect(link.searchParams.get("text")).toMatch(/Lina[\s\S]*12 Harbour Road$/);

    await row.getByRole("button", { name: "Assign", exact: true }).click();
    await page.getByRole("dialog").getByRole("button", { name: "Table", exact: true }).click();
    await page.getByRole("option", { name: /^R1 ·/ }).click();
    await page.getByRole("dialog").getByRole("button", { name: "Confirm" }).click();
    await row.getByText("Table Assigned").waitFor();
    await row.getByRole("button", { name: "Mark as Seated" }).click();
    await page.getByRole("dialog").getByRole("button", { name: "Confirm" }).click();
    await expect
      .poll(
        async () =>
          (await suite.root.collection("reservations").getFirstListItem('customer_name = "Lina"'))
            .status,
      )
      .toBe("completed");

    await suite.root.collection("reservations").create({
      customer_name: "Omar",
      date: new Date().toISOString().slice(0, 10),
      time: "21:00",
      status: "pending",
    });
    const other = page.getByTestId("reservation-row").filter({ hasText: "Omar" });
    await other.waitFor();
    await other.getByRole("button", { name: "More" }).click();
    await page.getByRole("menuitem", { name: "Cancel Reservation" }).click();
    await page.getByRole("dialog").getByRole("button", { name: "Confirm" }).click();
    await expect
      .poll(async () => {
        const r = await suite.root
          .collection("reservations")
          .getFirstListItem('customer_name = "Omar"');
        return [r.status, r.cancel_reason];
      })
      .toEqual(["cancelled", "No Show"]);

    await suite.root
      .collection("settings")
      .update(settings.id, { enableReservationWhatsapp: false, whatsappAddress: "" });
    await switchLanguage(page, "ar");
    await page.getByText("إدارة حجوزات المطعم").waitFor();
    expect(await page.evaluate(() => document.documentElement.dir)).toBe("rtl");
  });
});
