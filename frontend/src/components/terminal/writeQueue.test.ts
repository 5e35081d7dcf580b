import { describe, expect, it } from "vitest";
import { BACKLOG_KEEP, BACKLOG_LIMIT, IN_FLIGHT_LIMIT, ROOM_LIMIT, TerminalWriteQueue } from "./writeQueue";

/** A terminal that parses only when told to. */
function slowTerminal() {
  const written: string[] = [];
  const pending: (() => void)[] = [];
  const queue = new TerminalWriteQueue((data, parsed) => {
    written.push(data);
    pending.push(parsed);
  });
  const parseAll = () => {
    while (pending.length) pending.shift()!();
  };
  return { queue, written, pending, parseAll };
}

describe("TerminalWriteQueue", () => {
  it("hands output over in order, keeping no more than the limit in flight", () => {
    const t = slowTerminal();
    const big = "x".repeat(IN_FLIGHT_LIMIT / 2);
    t.queue.push(big + "1");
    t.queue.push(big + "2");
    t.queue.push("3");
    t.queue.push("4");
    expect(t.written.map((w) => w.at(-1))).toEqual(["1", "2"]);
    t.parseAll();
    t.parseAll();
    expect(t.written.map((w) => w.at(-1))).toEqual(["1", "2", "3", "4"]);
    expect(t.queue.dropped).toBe(0);
  });

  it("asks the sender to wait while the backlog is past the room limit, until it drains", async () => {
    const t = slowTerminal();
    t.queue.push("z".repeat(IN_FLIGHT_LIMIT));
    expect(t.queue.room()).toBeUndefined();
    t.queue.push("w".repeat(ROOM_LIMIT));
    let roomy = false;
    const room = t.queue.room()?.then(() => (roomy = true));
    expect(room).toBeDefined();
    await Promise.resolve();
    expect(roomy).toBe(false);
    t.parseAll(); // the waiting output goes in flight: the backlog is empty
    await room;
    expect(roomy).toBe(true);
    expect(t.queue.room()).toBeUndefined();
  });

  it("resolves a write once it and everything before it was parsed", async () => {
    const t = slowTerminal();
    t.queue.push("a".repeat(IN_FLIGHT_LIMIT));
    let done = false;
    const written = t.queue.write("replay").then(() => (done = true));
    await Promise.resolve();
    expect(done).toBe(false);
    t.parseAll();
    t.parseAll();
    await written;
    expect(t.written.at(-1)).toBe("replay");
  });

  it("under a flood drops the oldest waiting output, never the newest, and keeps waiters", async () => {
    const t = slowTerminal();
    const chunk = "y\n".repeat(4096);
    t.queue.push("z".repeat(IN_FLIGHT_LIMIT));
    let waited = false;
    const waiter = t.queue.write("").then(() => (waited = true));
    const count = Math.ceil(BACKLOG_LIMIT / chunk.length) + 1;
    for (let i = 0; i < count; i++) t.queue.push(i === count - 1 ? "newest" : chunk);
    expect(t.queue.dropped).toBeGreaterThanOrEqual(BACKLOG_LIMIT - BACKLOG_KEEP);
    t.parseAll();
    while (t.pending.length) t.parseAll();
    await waiter;
    expect(waited).toBe(true);
    expect(t.written.at(-1)).toBe("newest");
    const total = t.written.reduce((n, w) => n + w.length, 0);
    expect(total).toBeLessThanOrEqual(IN_FLIGHT_LIMIT + BACKLOG_KEEP + chunk.length + "newest".length);
  });
});
