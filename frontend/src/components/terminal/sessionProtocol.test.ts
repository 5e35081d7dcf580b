import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, settle, type FakeShell } from "../../test/fakeShell";

let shell: FakeShell;
let cache: typeof import("./terminalCache");
let protocol: typeof import("./sessionProtocol");
let observers: typeof import("./sessionObservers");
let logs: { error: ReturnType<typeof vi.spyOn>; log: ReturnType<typeof vi.spyOn> };

const SID = "tab-pane";
const OUTPUT = `pty-output-${SID}-main`;
const EXIT = `pty-exit-${SID}`;

beforeEach(async () => {
  vi.resetModules();
  shell = installFakeShell("main");
  cache = await import("./terminalCache");
  protocol = await import("./sessionProtocol");
  observers = await import("./sessionObservers");
  logs = {
    error: vi.spyOn(console, "error").mockImplementation(() => {}),
    log: vi.spyOn(console, "log").mockImplementation(() => {}),
  };
});
afterEach(() => {
  shell.uninstall();
  logs.error.mockRestore();
  logs.log.mockRestore();
});

function entry() {
  return cache.getOrCreateTerminal(SID, "/src/app", undefined);
}

/** Every text written to the terminal, in order. */
function recordWrites(e: ReturnType<typeof entry>, during?: (data: string) => void): string[] {
  const written: string[] = [];
  const write = e.terminal.write.bind(e.terminal);
  vi.spyOn(e.terminal, "write").mockImplementation((data: string | Uint8Array, callback?: () => void) => {
    written.push(String(data));
    during?.(String(data));
    write(data, callback);
  });
  return written;
}

async function screenText(e: ReturnType<typeof entry>): Promise<string> {
  await protocol.writeAndWait(e, "");
  const buffer = e.terminal.buffer.active;
  const lines: string[] = [];
  for (let i = 0; i < buffer.length; i++) lines.push(buffer.getLine(i)!.translateToString(true));
  return lines.join("\n").trim();
}

const start = (e: ReturnType<typeof entry>, cancelled = () => false, onShellError = vi.fn()) =>
  protocol.startSession(e, SID, "/src/app", cancelled, { onShellError });

describe("spawning a session", () => {
  it("subscribes to output and exit before pty_spawn, so the first prompt is not lost", async () => {
    const e = entry();
    const seenAtSpawn: number[] = [];
    shell.handle("pty_session_exists", () => false);
    shell.handle("pty_spawn", () => {
      seenAtSpawn.push(shell.listenerCount(OUTPUT), shell.listenerCount(EXIT));
      // The shell prints its prompt before the spawn is answered.
      shell.deliver(OUTPUT, "user@host:~$ ", "main");
    });
    await start(e);
    expect(seenAtSpawn).toEqual([1, 1]);
    expect(shell.argsOf("pty_spawn")).toEqual([
      { sessionId: SID, cwd: "/src/app", cols: 80, rows: 24, windowLabel: "main", shell: null },
    ]);
    expect(await screenText(e)).toBe("user@host:~$");
    expect(e).toMatchObject({ ptyInitialized: true, lastWindowLabel: "main", ptyDims: { cols: 80, rows: 24 } });
  });

  it("passes the configured shell", async () => {
    const { useSettingsStore } = await import("../../stores/settingsStore");
    useSettingsStore.setState({ shellPath: "/bin/zsh" });
    shell.handle("pty_session_exists", () => false);
    await start(entry());
    expect(shell.argsOf("pty_spawn")[0].shell).toBe("/bin/zsh");
  });

  it.each(["Could not find shell: fish", "Shell does not exist: /no/sh", "Failed to spawn command: EACCES"])(
    "a shell failure (%s) shows the shell-error overlay and leaves no listener behind",
    async (text) => {
      const e = entry();
      const onShellError = vi.fn();
      shell.handle("pty_session_exists", () => false);
      shell.handle("pty_spawn", () => {
        throw text;
      });
      await start(e, () => false, onShellError);
      expect(onShellError).toHaveBeenCalledWith(text);
      expect(shell.listenerCount(OUTPUT) + shell.listenerCount(EXIT)).toBe(0);
      expect(e.ptyInitialized).toBe(false);
      expect(logs.error).toHaveBeenCalledWith("Failed to start PTY session:", text);
    },
  );

  it("any other failure is written in red into the terminal", async () => {
    const e = entry();
    const written = recordWrites(e);
    const onShellError = vi.fn();
    shell.handle("pty_session_exists", () => false);
    shell.handle("pty_spawn", () => {
      throw "Failed to open PTY: out of ptys";
    });
    await start(e, () => false, onShellError);
    expect(onShellError).not.toHaveBeenCalled();
    expect(written).toContain("\x1b[31mFailed to start terminal: Failed to open PTY: out of ptys\x1b[0m\r\n");
  });

  it("a session that ended while attached is not spawned again", async () => {
    const e = entry();
    e.ptyInitialized = true;
    shell.handle("pty_session_exists", () => false);
    await start(e);
    expect(shell.sequence()).not.toContain("pty_spawn");
  });

  it("a cancelled mount stops after the step it was waiting for", async () => {
    const e = entry();
    let cancelled = false;
    shell.handle("pty_session_exists", () => {
      cancelled = true;
      return false;
    });
    await start(e, () => cancelled);
    expect(shell.sequence().filter((c) => c !== "js_log")).toEqual(["pty_session_exists"]);
  });
});

describe("re-attaching to a session", () => {
  // A live shell has a working folder.
  beforeEach(() => shell.handle("pty_get_cwd", () => "/src/app"));

  it("takes the session, replays its scrollback once, and keeps output that arrives meanwhile", async () => {
    const e = entry();
    shell.handle("pty_session_exists", () => true);
    shell.handle("pty_get_scrollback", () => {
      // Printed before the scrollback was read: already part of it.
      shell.deliver(OUTPUT, "early", "main");
      return "old output\r\n";
    });
    const written = recordWrites(e, (data) => {
      // Printed while the replay is being written: must follow it.
      if (data.includes("old output")) shell.deliver(OUTPUT, "late", "main");
    });
    await start(e);
    expect(shell.sequence().filter((c) => c !== "js_log")).toEqual([
      "pty_session_exists",
      "pty_set_session_window",
      "pty_get_scrollback",
      "pty_get_cwd",
    ]);
    expect(shell.argsOf("pty_set_session_window")).toEqual([{ sessionId: SID, windowLabel: "main" }]);
    expect(written).toEqual(["\x1b[2J\x1b[3J\x1b[Hold output\r\n", "late"]);
    shell.deliver(OUTPUT, " next", "main");
    expect(written.at(-1)).toBe(" next");
    expect(e).toMatchObject({ ptyInitialized: true, lastWindowLabel: "main" });
  });

  it("names the pane's tab in the take, so that a window the tab has left is refused it", async () => {
    const e = entry();
    shell.handle("pty_session_exists", () => true);
    shell.handle("pty_get_scrollback", () => "");
    await protocol.startSession(e, SID, "/src/app", () => false, { onShellError: vi.fn() }, "p-gamma");
    expect(shell.argsOf("pty_set_session_window")).toEqual([{ sessionId: SID, windowLabel: "main", tabKey: "p-gamma" }]);
  });

  it("drops the terminal's answers to queries in the replayed scrollback, but not typed keys or live queries", async () => {
    const e = entry();
    shell.handle("pty_session_exists", () => true);
    // Device attributes, cursor position and colour queries a program made earlier.
    const queries = "\x1b[c\x1b[>c\x1b[6n\x1b]10;?\x07\x1b]11;?\x07";
    shell.handle("pty_get_scrollback", () => `vim was here${queries}\r\n`.repeat(400));
    // A key typed while the replay is being parsed (the parser works in chunks across timers).
    let typed = false;
    e.terminal.onWriteParsed(() => {
      if (typed) return;
      typed = true;
      e.terminal.input("k");
    });
    await start(e);
    await settle();
    expect(shell.argsOf("pty_write").map((a) => a.data)).toEqual(["k"]);
    // The same queries asked live are answered.
    shell.deliver(OUTPUT, "\x1b[c\x1b[6n", "main");
    await protocol.writeAndWait(e, "");
    await settle();
    const answers = shell.argsOf("pty_write").map((a) => a.data).slice(1);
    expect(answers.join("")).toMatch(/^\x1b\[\?1;2c\x1b\[\d+;\d+R$/);
  });

  it("an empty scrollback clears nothing and the held output is written in order", async () => {
    const e = entry();
    shell.handle("pty_session_exists", () => true);
    shell.handle("pty_get_scrollback", () => {
      shell.deliver(OUTPUT, "a", "main");
      shell.deliver(OUTPUT, "b", "main");
      return "";
    });
    const written = recordWrites(e);
    await start(e);
    expect(written).toEqual(["a", "b"]);
  });

  it.each([
    { take: "answered", refused: false },
    { take: "refused", refused: true },
  ])("asks for the scrollback before the take is answered ($take)", async ({ refused }) => {
    const e = entry();
    let asked!: () => void;
    const scrollbackAsked = new Promise<void>((resolve) => (asked = resolve));
    shell.handle("pty_session_exists", () => true);
    shell.handle("pty_set_session_window", async () => {
      // Answered only once the scrollback is asked for: a page that waits
      // for this answer first never gets there.
      await scrollbackAsked;
      if (refused) throw "Session not found";
    });
    shell.handle("pty_get_scrollback", () => {
      asked();
      return "old output\r\n";
    });
    const written = recordWrites(e);
    await start(e);
    await protocol.writeAndWait(e, "");
    // A refused take replays nothing and keeps no listener.
    expect(written.some((w) => w.includes("old output"))).toBe(!refused);
    expect(written.some((w) => w.includes("Session not found"))).toBe(refused);
    expect(shell.listenerCount(OUTPUT)).toBe(refused ? 0 : 1);
  });

  it("no replay when this window was already attached", async () => {
    const e = entry();
    e.lastWindowLabel = "main";
    shell.handle("pty_session_exists", () => true);
    const written = recordWrites(e);
    await start(e);
    expect(shell.sequence()).not.toContain("pty_get_scrollback");
    shell.deliver(OUTPUT, "x", "main");
    expect(written).toEqual(["x"]);
  });
});

describe("listeners", () => {
  async function attached() {
    const e = entry();
    shell.handle("pty_session_exists", () => false);
    await start(e);
    return e;
  }

  it("sends typed input to the session, swallowing the report the terminal makes when focus reporting switches on", async () => {
    const e = await attached();
    e.terminal.input("ls\r");
    // Switching the mode on makes the terminal report its focus at once.
    await protocol.writeAndWait(e, "\x1b[?1004h");
    e.terminal.input("\x1b[I");
    e.terminal.input("\x1b[O");
    await settle();
    expect(shell.argsOf("pty_write").map((a) => a.data)).toEqual(["ls\r", "\x1b[I", "\x1b[O"]);
  });

  it("an exit counts only when this window owns the session", async () => {
    const exits: string[] = [];
    observers.addSessionObserver({ onExit: (id) => exits.push(id) });
    await attached();
    shell.handle("pty_get_session_window", () => "project-abc");
    shell.deliver(EXIT, 0);
    await settle();
    expect(exits).toEqual([]);
    expect(logs.log).toHaveBeenCalledWith("Ignoring exit event - not owner:", SID, "project-abc");
    shell.handle("pty_get_session_window", () => "main");
    shell.deliver(EXIT, 130);
    await settle();
    expect(exits).toEqual([SID]);
    expect(logs.log).toHaveBeenCalledWith("PTY exit:", 130);
  });

  it("output for the address parser is batched, and handed over early when it grows large", async () => {
    vi.useFakeTimers();
    try {
      const batches: string[] = [];
      observers.addSessionObserver({ onOutputBatch: (_id, text) => batches.push(text) });
      await attached();
      shell.deliver(OUTPUT, "Local: http://localhost:5173/", "main");
      await vi.advanceTimersByTimeAsync(499);
      expect(batches).toEqual([]);
      await vi.advanceTimersByTimeAsync(1);
      expect(batches).toEqual(["Local: http://localhost:5173/"]);

      // A session that never pauses (`yes`) cannot grow the batch without bound.
      const chunk = "y\n".repeat(4096);
      for (let i = 0; i < 20; i++) shell.deliver(OUTPUT, chunk, "main");
      expect(batches.slice(1).map((b) => b.length)).toEqual([8 * chunk.length, 8 * chunk.length]);
    } finally {
      vi.useRealTimers();
    }
  });

  it("states the terminal's budget once measured and again when it moved, a new attachment afresh", async () => {
    const e = entry();
    const budgetListeners: ((budget: number) => void)[] = [];
    const onBudget = e.writer.onBudget.bind(e.writer);
    vi.spyOn(e.writer, "onBudget").mockImplementation((listener) => {
      budgetListeners.push(listener);
      return onBudget(listener);
    });
    shell.handle("pty_session_exists", () => false);
    await start(e);
    const measured = (budget: number) => budgetListeners.at(-1)!(budget);
    [40_000, 45_000, 60_000, 58_000].forEach(measured);
    await settle();
    // Half a budget waits at the source.
    expect(shell.argsOf("pty_set_output_budget")).toEqual([
      { sessionId: SID, bytes: 20_000 },
      { sessionId: SID, bytes: 30_000 },
    ]);
    // Shown again (another window, say): the native side starts untold.
    shell.handle("pty_session_exists", () => true);
    shell.handle("pty_get_scrollback", () => "");
    await start(e);
    expect(budgetListeners).toHaveLength(2);
    measured(58_000);
    await settle();
    expect(shell.argsOf("pty_set_output_budget").at(-1)).toEqual({ sessionId: SID, bytes: 29_000 });
  });

  it("disposing the entry removes every listener", async () => {
    const e = await attached();
    protocol.runDisposables(e);
    expect(shell.listenerCount(OUTPUT) + shell.listenerCount(EXIT)).toBe(0);
    e.terminal.input("x");
    await settle();
    expect(shell.argsOf("pty_write")).toEqual([]);
  });
});

describe("a shell that ends", () => {
  it("reports its status, sends no typing anywhere, and starts a new shell in the same session on Enter", async () => {
    const e = entry();
    const onEnded = vi.fn();
    shell.handle("pty_session_exists", () => false);
    shell.handle("pty_get_session_window", () => "main");
    await protocol.startSession(e, SID, "/src/app", () => false, { onShellError: vi.fn(), onEnded });
    shell.deliver(EXIT, 3);
    await settle();
    expect(onEnded).toHaveBeenLastCalledWith(3);
    expect(protocol.endedStatusOf(e)).toBe(3);

    e.terminal.input("ls");
    e.terminal.input("\x1b[A");
    await settle();
    expect(shell.argsOf("pty_write")).toEqual([]);
    expect(shell.argsOf("pty_spawn")).toHaveLength(1);

    // The native session still exists after its shell ended: Enter spawns, it does not re-attach.
    shell.handle("pty_session_exists", () => true);
    e.terminal.input("\r");
    await settle();
    expect(onEnded).toHaveBeenLastCalledWith(null);
    expect(protocol.endedStatusOf(e)).toBeUndefined();
    expect(shell.argsOf("pty_spawn")).toHaveLength(2);
    expect(shell.argsOf("pty_spawn")[1]).toMatchObject({ sessionId: SID, cwd: "/src/app", windowLabel: "main" });
    expect(shell.listenerCount(OUTPUT)).toBe(1);
    e.terminal.input("pwd\r");
    await settle();
    expect(shell.argsOf("pty_write").map((a) => a.data)).toEqual(["pwd\r"]);
  });

  it("a session that comes from another window with its shell already ended shows it ended, status unknown", async () => {
    const e = entry();
    const onEnded = vi.fn();
    shell.handle("pty_session_exists", () => true);
    shell.handle("pty_get_scrollback", () => "logout\r\n");
    shell.handle("pty_get_cwd", () => null);
    await protocol.startSession(e, SID, "/src/app", () => false, { onShellError: vi.fn(), onEnded });
    expect(onEnded).toHaveBeenCalledWith(protocol.UNKNOWN_STATUS);
    e.terminal.input("ls");
    await settle();
    expect(shell.argsOf("pty_write")).toEqual([]);
    e.terminal.input("\r");
    await settle();
    expect(shell.argsOf("pty_spawn")).toHaveLength(1);
  });

  it("shown again it still waits for Enter; a new working folder starts a shell there at once", async () => {
    const e = entry();
    shell.handle("pty_session_exists", () => false);
    shell.handle("pty_get_session_window", () => "main");
    await start(e);
    shell.deliver(EXIT, 0);
    await settle();

    const onEnded = vi.fn();
    shell.handle("pty_session_exists", () => true);
    await protocol.startSession(e, SID, "/src/app", () => false, { onShellError: vi.fn(), onEnded });
    expect(onEnded).toHaveBeenCalledWith(0);
    expect(shell.sequence()).not.toContain("pty_get_scrollback");
    expect(shell.argsOf("pty_spawn")).toHaveLength(1);

    const moved = cache.getOrCreateTerminal(SID, "/src/other", undefined);
    shell.handle("pty_session_exists", () => false);
    await protocol.startSession(moved, SID, "/src/other", () => false, { onShellError: vi.fn() });
    expect(protocol.endedStatusOf(moved)).toBeUndefined();
    expect(shell.argsOf("pty_spawn").at(-1)).toMatchObject({ cwd: "/src/other" });
  });
});

describe("OutputGate", () => {
  it("passes chunks through when open, holds them while closed, and can drop what it held", () => {
    const out: string[] = [];
    const gate = new protocol.OutputGate((c) => out.push(c), true);
    gate.push("1");
    gate.dropHeld();
    gate.push("2");
    gate.push("3");
    expect(out).toEqual([]);
    gate.open();
    gate.push("4");
    expect(out).toEqual(["2", "3", "4"]);
  });
});
