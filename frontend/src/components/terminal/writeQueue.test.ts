import { describe, expect, it } from "vitest";
import {
  BACKLOG_KEEP,
  BACKLOG_LIMIT,
  BUDGET_CEILING,
  BUDGET_FLOOR,
  PACE_MS,
  TerminalWriteQueue,
  budgetWorthStating,
} from "./writeQueue";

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
  it("hands output over in order, keeping no more than the budget in flight", () => {
    const t = slowTerminal();
    const big = "x".repeat(t.queue.budget / 2);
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

  it("asks the sender to wait while the terminal is past its budget, until it parsed half of it", async () => {
    const t = slowTerminal();
    t.queue.push("z".repeat(t.queue.budget - 1));
    expect(t.queue.room()).toBeUndefined();
    t.queue.push("w".repeat(t.queue.budget / 4));
    let roomy = false;
    const room = t.queue.room()?.then(() => (roomy = true));
    expect(room).toBeDefined();
    await Promise.resolve();
    expect(roomy).toBe(false);
    t.parseAll(); // the waiting output goes in flight: a quarter of the budget is left
    await room;
    expect(roomy).toBe(true);
    expect(t.queue.room()).toBeUndefined();
  });

  it("resolves a write once it and everything before it was parsed", async () => {
    const t = slowTerminal();
    t.queue.push("a".repeat(t.queue.budget));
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
    t.queue.push("z".repeat(t.queue.budget));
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
    expect(total).toBeLessThanOrEqual(BUDGET_CEILING + BACKLOG_KEEP + chunk.length + "newest".length);
  });

  describe("paces by parse time", () => {
    /** A terminal parsing `rate` characters per ms on a clock of its own. */
    function timedTerminal(rate: number) {
      let clock = 0;
      const pending: { data: string; parsed: () => void }[] = [];
      const queue = new TerminalWriteQueue(
        (data, parsed) => pending.push({ data, parsed }),
        () => clock,
      );
      const parseNext = () => {
        const item = pending.shift()!;
        clock += item.data.length / rate;
        item.parsed();
      };
      // A sender that waits for room, as the native side does.
      const flood = async (chars: number, chunk = 8192) => {
        for (let sent = 0; sent < chars; sent += chunk) {
          queue.push("y\n".repeat(chunk / 2));
          const room = queue.room();
          if (!room) continue;
          let free = false;
          void room.then(() => (free = true));
          while (!free) {
            expect(queue.budget).toBeLessThanOrEqual(BUDGET_CEILING);
            parseNext();
            await Promise.resolve();
          }
        }
        while (pending.length) parseNext();
      };
      return {
        queue,
        pending,
        flood,
        parseNext,
        tick: (ms: number) => (clock += ms),
        unparsed: () => pending.reduce((n, item) => n + item.data.length, 0),
      };
    }

    it.each([
      ["a slow terminal keeps the floor", 20, BUDGET_FLOOR],
      ["a middling one keeps its pace's worth", 2000, 2000 * PACE_MS],
      ["a fast one stops at the ceiling", 100_000, BUDGET_CEILING],
    ])("%s", async (_name, rate, budget) => {
      const t = timedTerminal(rate);
      await t.flood(8 * 1024 * 1024);
      expect(t.queue.budget).toBeGreaterThanOrEqual(budget * 0.9);
      expect(t.queue.budget).toBeLessThanOrEqual(budget * 1.1);
    });

    it("never lets the terminal have more than its budget unparsed while the sender waits for room", async () => {
      const t = timedTerminal(300); // `yes` on a slow machine
      const flood = t.flood(4 * 1024 * 1024);
      let most = 0;
      for (let i = 0; i < 200; i++) {
        most = Math.max(most, t.unparsed());
        await Promise.resolve();
      }
      await flood;
      // Everything handed over parses within the pace and one chunk's time.
      expect(most / 300).toBeLessThanOrEqual(PACE_MS + 8192 / 300);
    });

    it("tells the sender its budget each time it is measured, never for idle echoes, and not once unsubscribed", async () => {
      const t = timedTerminal(2000);
      const told: number[] = [];
      const stop = t.queue.onBudget((budget) => told.push(budget));
      await t.flood(1024 * 1024);
      expect(told.length).toBeGreaterThan(0);
      expect(told.at(-1)).toBe(t.queue.budget);
      told.length = 0;
      for (let i = 0; i < 50; i++) {
        t.queue.push("k");
        t.tick(40);
        t.parseNext();
      }
      expect(told).toEqual([]);
      stop();
      await t.flood(1024 * 1024);
      expect(told).toEqual([]);
    });

    it("keeps the measured rate through idle echoes", async () => {
      const t = timedTerminal(2000);
      await t.flood(8 * 1024 * 1024);
      const budget = t.queue.budget;
      for (let i = 0; i < 50; i++) {
        t.queue.push("k");
        t.tick(40); // an echo waits for the next frame while the terminal is idle
        t.parseNext();
      }
      expect(t.queue.budget).toBe(budget);
    });
  });

  it.each([
    ["nothing stated yet", undefined, 16_384, true],
    ["within a quarter above", 40_000, 50_000, false],
    ["within a quarter below", 40_000, 30_000, false],
    ["more than a quarter above", 40_000, 50_001, true],
    ["more than a quarter below", 40_000, 29_999, true],
  ])("a budget is worth stating: %s", (_name, stated, budget, worth) => {
    expect(budgetWorthStating(stated, budget)).toBe(worth);
  });
});
