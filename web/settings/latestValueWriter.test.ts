import { describe, expect, it, vi } from "vitest";
import { createLatestValueWriter } from "./latestValueWriter";

describe("latest-value writer", () => {
  it("keeps one write in flight and stores the last of 30 keystrokes", async () => {
    const stored: string[] = [];
    let inFlight = 0;
    let most = 0;
    const send = async (value: string) => {
      inFlight += 1;
      most = Math.max(most, inFlight);
      await new Promise((r) => setTimeout(r, 5));
      stored.push(value);
      inFlight -= 1;
    };
    const write = createLatestValueWriter(send, () => {});
    const text = "12 Harbour Road, Old Town, 7";
    const calls = [...text].map((_, i) => write(text.slice(0, i + 1)));
    await Promise.all(calls);
    expect(most).toBe(1);
    expect(stored.at(-1)).toBe(text);
    // The first keystroke goes at once, the rest collapse into the newest.
    expect(stored).toEqual([text[0], text]);
  });

  it("reports a failure and still sends the newer value", async () => {
    const onError = vi.fn();
    const sent: number[] = [];
    const write = createLatestValueWriter(async (v: number) => {
      sent.push(v);
      if (v === 1) throw new Error("offline");
    }, onError);
    expect(await Promise.all([write(1), write(2)])).toEqual([false, true]);
    expect(sent).toEqual([1, 2]);
    expect(onError).toHaveBeenCalledTimes(1);
    expect(onError.mock.calls[0][1]).toBe(1);
  });
});
