import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "../../test/fakeShell";

let shell: FakeShell;
let cache: typeof import("./terminalCache");

beforeEach(async () => {
  vi.resetModules();
  shell = installFakeShell("main");
  cache = await import("./terminalCache");
});
afterEach(() => shell.uninstall());

describe("sending the terminal's size to its session", () => {
  // The session got 80×24 when it was spawned.
  it.each([
    { case: "not attached", attached: false, cols: 100, rows: 30, sent: false },
    { case: "attached, same size", attached: true, cols: 80, rows: 24, sent: false },
    { case: "attached, new size", attached: true, cols: 100, rows: 30, sent: true },
  ])("$case: sent $sent, and only once", async ({ attached, cols, rows, sent }) => {
    const entry = cache.getOrCreateTerminal("t", "/src", undefined);
    entry.ptyInitialized = attached;
    entry.terminal.resize(cols, rows);
    const beforeSending = vi.fn();
    expect(entry.resize.sendSize(beforeSending)).toBe(sent);
    expect(entry.resize.sendSize(beforeSending)).toBe(false);
    await Promise.resolve();
    expect(shell.argsOf("pty_resize")).toEqual(sent ? [{ sessionId: "t", cols, rows }] : []);
    expect(beforeSending).toHaveBeenCalledTimes(sent ? 1 : 0);
    expect(entry.ptyDims).toEqual(sent ? { cols, rows } : { cols: 80, rows: 24 });
  });

  it("goes to the session the terminal moved to", async () => {
    const entry = cache.getOrCreateTerminal("preview", "/src", undefined);
    cache.rekeyTerminal("preview", "project-pane");
    entry.ptyInitialized = true;
    entry.terminal.resize(90, 20);
    entry.resize.sendSize();
    await Promise.resolve();
    expect(shell.argsOf("pty_resize")).toEqual([{ sessionId: "project-pane", cols: 90, rows: 20 }]);
  });
});
