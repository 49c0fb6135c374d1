// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { TitledCard } from "./Card";

afterEach(cleanup);

describe("TitledCard", () => {
  it("heads its body with the title, the card's props on the box and the content's class on the body", () => {
    render(
      <TitledCard data-testid="pending-card" title="Pending Payments" contentClassName="grid gap-1">
        <span>Card: 12.00</span>
      </TitledCard>,
    );
    const card = screen.getByTestId("pending-card");
    const title = screen.getByRole("heading", { level: 3, name: "Pending Payments" });
    const body = screen.getByText("Card: 12.00").parentElement!;
    expect(card.contains(title) && card.contains(body)).toBe(true);
    expect(body.className).toContain("grid gap-1");
    expect(title.compareDocumentPosition(body) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
  });

  it("puts a description under the title, above the body", () => {
    render(
      <TitledCard title="Change PIN" description="Your secret keyword.">
        <input aria-label="Current PIN" />
      </TitledCard>,
    );
    const title = screen.getByRole("heading", { name: "Change PIN" });
    const description = screen.getByText("Your secret keyword.");
    expect(description.parentElement).toBe(title.parentElement);
    const body = screen.getByLabelText("Current PIN");
    expect(
      description.compareDocumentPosition(body) & Node.DOCUMENT_POSITION_FOLLOWING,
    ).toBeTruthy();
  });

  it("sets the action at the title's end, in the head above the body", () => {
    render(
      <TitledCard title="Count History" action={<button type="button">Range</button>}>
        <p>No data for this range.</p>
      </TitledCard>,
    );
    const title = screen.getByRole("heading", { name: "Count History" });
    const action = screen.getByRole("button", { name: "Range" });
    expect(action.parentElement).toBe(title.parentElement);
    expect(title.parentElement!.className).toContain("justify-between");
    const body = screen.getByText("No data for this range.");
    expect(action.compareDocumentPosition(body) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
  });
});
