import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useFakeShell } from "../test/fakeShell";
import { PANE_COMMAND_RETRY_MS, sendPaneCommands } from "./paneCommands";

const fx = useFakeShell();
beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("sendPaneCommands", () => {
  it.each([
    // pane "b" starts after this many refusals; attempts; writes to "b" seen
    ["retries the refused panes together until they start", 2, 4, 3],
    ["drops a pane still refusing after the last attempt", 9, 4, 4],
  ])("%s", async (_, refusals, attempts, writesToB) => {
    let refused = 0;
    fx.shell.handle("pty_write", ({ sessionId }) => {
      if (sessionId === "w1-b" && refused++ < refusals) throw "Session not found";
    });
    const done = sendPaneCommands("w1", [{ id: "a", command: "npm run dev" }, { id: "b", command: "make" }], attempts);
    await vi.advanceTimersByTimeAsync(PANE_COMMAND_RETRY_MS * attempts);
    await done;
    const writes = fx.shell.argsOf("pty_write");
    expect(writes.filter((w) => w.sessionId === "w1-a")).toEqual([{ sessionId: "w1-a", data: "npm run dev\n" }]);
    expect(writes.filter((w) => w.sessionId === "w1-b")).toHaveLength(writesToB);
  });
});
