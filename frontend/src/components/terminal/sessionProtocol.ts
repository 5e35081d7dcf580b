import { logFailure, ownLabel } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import { invoke } from "../../lib/shell/core";
import { listen } from "../../lib/shell/event";
import { useSettingsStore } from "../../stores/settingsStore";
import type { TerminalCacheEntry } from "./terminalCache";
import { replyGuardOf, type ReplyGuard } from "./replyGuard";
import { READY_SHARE, budgetWorthStating } from "./writeQueue";
import { notifyExit, notifyOutput, notifyOutputBatch, wantsOutputBatches } from "./sessionObservers";

// Binds a cached terminal to its native session: re-attaches to a session
// that exists (replaying its scrollback when it comes from elsewhere) or
// spawns one, then streams output, exit and input. Resizing and ending a
// session go through here too.

export const OUTPUT_BATCH_DELAY = 500;

const SHELL_ERRORS = ["Could not find shell", "Shell does not exist", "Failed to spawn command"];
const CLEAR_SCREEN_AND_SCROLLBACK = "\x1b[2J\x1b[3J\x1b[H";
const FOCUS_IN = "\x1b[I";
const FOCUS_OUT = "\x1b[O";
// Output kept for the server-address parser is handed over at this size at
// the latest, so a session that never pauses cannot grow it without bound.
const OUTPUT_BATCH_LIMIT = 64 * 1024;

/** Undoes the current session subscriptions (output, exit, input). */
export function runDisposables(entry: Pick<TerminalCacheEntry, "disposables">): void {
  const undo = entry.disposables;
  entry.disposables = [];
  for (const fn of undo) {
    try {
      fn();
    } catch {
      // A subscription that is already gone.
    }
  }
}

/** Ends a session; with a window label only while that window owns it. */
export function killSession(sessionId: string, windowLabel?: string): Promise<void> {
  if (!isInShell()) return Promise.resolve();
  return invoke("pty_kill", { sessionId, windowLabel: windowLabel ?? null }).then(
    () => undefined,
    (error) => logFailure("Failed to kill PTY:", error),
  );
}

export function resizeSession(sessionId: string, cols: number, rows: number): Promise<void> {
  if (!isInShell()) return Promise.resolve();
  return invoke("pty_resize", { sessionId, cols, rows }).then(
    () => undefined,
    (error) => logFailure("Failed to resize PTY:", error),
  );
}

export function isShellError(text: string): boolean {
  return SHELL_ERRORS.some((t) => text.includes(t));
}

function trace(message: string): void {
  void invoke("js_log", { message: `initPty: ${message}` }).catch(() => {});
}

export function writeAndWait(entry: TerminalCacheEntry, data: string): Promise<void> {
  return entry.writer.write(data);
}

/**
 * Where a session's output goes while its scrollback is replayed: chunks are
 * held until the replay is written and then follow it in order.
 */
export class OutputGate {
  private held: string[] | null;

  constructor(
    private readonly write: (chunk: string) => void,
    closed: boolean,
  ) {
    this.held = closed ? [] : null;
  }

  push(chunk: string): void {
    if (this.held) this.held.push(chunk);
    else this.write(chunk);
  }

  /** Chunks that arrived before the scrollback was read are part of it. */
  dropHeld(): void {
    if (this.held) this.held = [];
  }

  open(): void {
    const held = this.held;
    this.held = null;
    held?.forEach((chunk) => this.write(chunk));
  }
}

export interface SessionCallbacks {
  /** The spawn failed because the shell cannot be found or started. */
  onShellError(text: string): void;
  /** The shell ended with this status, or (null) a new one was started. */
  onEnded?(status: number | null): void;
}

// Exit statuses of shells that ended while their terminal was attached. The
// terminal keeps its content; Enter (or the pane's button) starts a new shell.
const endedShells = new WeakMap<TerminalCacheEntry, number>();
/** The status of a shell whose end was not seen here. */
export const UNKNOWN_STATUS = -1;
const restarters = new WeakMap<TerminalCacheEntry, () => void>();

export function endedStatusOf(entry: TerminalCacheEntry): number | undefined {
  return endedShells.get(entry);
}

/** Starts a new shell in the pane of a shell that ended; nothing otherwise. */
export function restartShell(entry: TerminalCacheEntry): void {
  if (endedShells.has(entry)) restarters.get(entry)?.();
}

interface Attachment {
  sessionId: string;
  label: string;
  gate: OutputGate;
  guard: ReplyGuard;
  callbacks: SessionCallbacks;
}

async function attachSessionListeners(entry: TerminalCacheEntry, attachment: Attachment): Promise<void> {
  const { sessionId, label, gate, guard, callbacks } = attachment;
  let pending = "";
  let batchTimer: ReturnType<typeof setTimeout> | null = null;
  const flushBatch = () => {
    if (batchTimer) clearTimeout(batchTimer);
    batchTimer = null;
    if (pending) notifyOutputBatch(sessionId, pending);
    pending = "";
  };

  // Returns the terminal's `room`: while it is behind, the native side holds
  // this session's next output back (and no other event).
  const stopOutput = await listen<string>(`pty-output-${sessionId}-${label}`, (event) => {
    const chunk = event.payload;
    if (typeof chunk !== "string") return undefined;
    gate.push(chunk);
    notifyOutput(sessionId, chunk);
    if (wantsOutputBatches()) {
      pending += chunk;
      if (pending.length >= OUTPUT_BATCH_LIMIT) {
        flushBatch();
      } else {
        if (batchTimer) clearTimeout(batchTimer);
        batchTimer = setTimeout(flushBatch, OUTPUT_BATCH_DELAY);
      }
    }
    return entry.writer.room();
  });
  entry.disposables.push(() => {
    stopOutput();
    flushBatch();
  });

  // The native side keeps no more of this session's output ready than it is
  // told (READY_SHARE of the terminal's budget); a window that takes the
  // session up starts untold.
  let statedBudget: number | undefined;
  const stopBudget = entry.writer.onBudget((budget) => {
    if (!budgetWorthStating(statedBudget, budget)) return;
    statedBudget = budget;
    invoke("pty_set_output_budget", { sessionId, bytes: Math.round(budget * READY_SHARE) }).catch(() => {
      // A session that ended meanwhile needs no pace.
    });
  });
  entry.disposables.push(stopBudget);

  const stopExit = await listen<number>(`pty-exit-${sessionId}`, (event) => {
    void (async () => {
      try {
        const owner = await invoke<string | null>("pty_get_session_window", { sessionId });
        if (owner !== label) {
          console.log("Ignoring exit event - not owner:", sessionId, owner);
          return;
        }
      } catch {
        // Without an answer the exit is taken as this window's.
      }
      console.log("PTY exit:", event.payload);
      notifyExit(sessionId);
      const status = typeof event.payload === "number" ? event.payload : UNKNOWN_STATUS;
      endedShells.set(entry, status);
      callbacks.onEnded?.(status);
    })();
  });
  entry.disposables.push(stopExit);

  let focusReporting = entry.terminal.modes.sendFocusMode;
  let swallowFocusReport = false;
  const input = entry.terminal.onData((data) => {
    if (!guard.accepts()) return;
    if (endedShells.has(entry)) {
      if (data === "\r") restartShell(entry);
      return;
    }
    const reporting = entry.terminal.modes.sendFocusMode;
    if (reporting && !focusReporting) swallowFocusReport = true;
    focusReporting = reporting;
    if (swallowFocusReport && (data === FOCUS_IN || data === FOCUS_OUT)) {
      swallowFocusReport = false;
      return;
    }
    invoke("pty_write", { sessionId, data }).catch((error) => logFailure("Failed to write to PTY:", error));
  });
  entry.disposables.push(() => input.dispose());
}

function startBrowserSimulation(entry: TerminalCacheEntry): void {
  const { terminal } = entry;
  terminal.write("The desktop runtime is not available.\r\n");
  terminal.write("Running in browser mode - terminal simulation only\r\n$ ");
  let line = "";
  const input = terminal.onData((data) => {
    for (const ch of data) {
      if (ch === "\r") {
        terminal.write(`\r\necho: ${line}\r\n$ `);
        line = "";
      } else if (ch === "\x7f") {
        if (line.length > 0) {
          line = line.slice(0, -1);
          terminal.write("\b \b");
        }
      } else {
        line += ch;
        terminal.write(ch);
      }
    }
  });
  entry.disposables.push(() => input.dispose());
}

/** Spawns the session's shell at the terminal's size and attaches to it. */
async function spawnShell(
  entry: TerminalCacheEntry,
  attachment: Attachment,
  workingDir: string,
  stopped: (where: string) => boolean,
): Promise<void> {
  const { sessionId, label } = attachment;
  try {
    entry.fit.fit();
  } catch {
    // Spawned at the terminal's current size.
  }
  const { cols, rows } = entry.terminal;
  // Subscribed before the spawn, so that the first prompt is not missed.
  await attachSessionListeners(entry, attachment);
  if (stopped("before spawning")) return;
  try {
    await invoke("pty_spawn", {
      sessionId,
      cwd: workingDir,
      cols,
      rows,
      windowLabel: label,
      shell: useSettingsStore.getState().shellPath || null,
    });
  } catch (error) {
    runDisposables(entry);
    throw error;
  }
  if (stopped("after spawning")) return;
  entry.ptyDims = { cols, rows };
  entry.lastWindowLabel = label;
  entry.ptyInitialized = true;
  trace(`spawned ${sessionId}`);
}

function reportStartFailure(error: unknown, callbacks: SessionCallbacks, entry: TerminalCacheEntry): void {
  logFailure("Failed to start PTY session:", error);
  const text = typeof error === "string" ? error : String((error as Error)?.message ?? error);
  if (isShellError(text)) callbacks.onShellError(text);
  else entry.writer.push(`\x1b[31mFailed to start terminal: ${text}\x1b[0m\r\n`);
}

/**
 * Attaches the terminal to its session, spawning one when none exists. After
 * every awaited step a cancelled mount stops here. With the key of the tab the
 * session belongs to, the native side refuses the take once another window
 * holds that tab (this window's page is then late: the tab has moved on).
 */
export async function startSession(
  entry: TerminalCacheEntry,
  sessionId: string,
  workingDir: string,
  isCancelled: () => boolean,
  callbacks: SessionCallbacks,
  tabKey?: string,
): Promise<void> {
  runDisposables(entry);
  if (!isInShell()) {
    startBrowserSimulation(entry);
    return;
  }
  const label = ownLabel();
  trace(`starting ${sessionId} in window ${label}`);
  const stopped = (where: string) => {
    if (!isCancelled()) return false;
    trace(`cancelled ${sessionId} ${where}`);
    return true;
  };
  const guard = replyGuardOf(entry.terminal);
  const attachment = (gate: OutputGate): Attachment => ({ sessionId, label, gate, guard, callbacks });
  const liveGate = () => new OutputGate((chunk) => entry.writer.push(chunk), false);

  restarters.set(entry, () => {
    if (isCancelled()) return;
    endedShells.delete(entry);
    callbacks.onEnded?.(null);
    runDisposables(entry);
    // The new shell's prompt starts on a line of its own, below the old output.
    entry.writer.push("\r\n");
    spawnShell(entry, attachment(liveGate()), workingDir, stopped).catch((error) => {
      if (!isCancelled()) reportStartFailure(error, callbacks, entry);
    });
  });

  const ended = endedShells.get(entry);
  if (ended !== undefined) {
    if (entry.ptyInitialized) {
      // Shown again (moved, re-rendered): still ended, still waiting for Enter.
      callbacks.onEnded?.(ended);
      const input = entry.terminal.onData((data) => {
        if (data === "\r") restartShell(entry);
      });
      entry.disposables.push(() => input.dispose());
      return;
    }
    // A new working folder: its shell starts below.
    endedShells.delete(entry);
  }

  try {
    const exists = await invoke<boolean>("pty_session_exists", { sessionId });
    if (stopped("after the existence check")) return;

    if (exists) {
      const replay = entry.lastWindowLabel !== label;
      const replayGate = new OutputGate((chunk) => entry.writer.push(chunk), replay);
      try {
        await attachSessionListeners(entry, attachment(replayGate));
        // The core answers a page's calls in the order sent: the scrollback is
        // read after the session is taken, without a round trip between.
        const taken = invoke("pty_set_session_window", { sessionId, windowLabel: label, ...(tabKey ? { tabKey } : {}) });
        const reading = replay ? invoke<string>("pty_get_scrollback", { sessionId }) : undefined;
        reading?.catch(() => {});
        try {
          await taken;
        } catch (error) {
          runDisposables(entry);
          throw error;
        }
        if (stopped("after taking the session")) return;
        if (reading) {
          const scrollback = await reading;
          if (stopped("after reading the scrollback")) return;
          if (scrollback) {
            replayGate.dropHeld();
            // Its queries were answered when they were live.
            await guard.mute(writeAndWait(entry, CLEAR_SCREEN_AND_SCROLLBACK + scrollback));
            entry.terminal.scrollToBottom();
            try {
              entry.fit.fit();
            } catch {
              // Not visible yet; the settle step fits later.
            }
          }
        }
      } finally {
        replayGate.open();
      }
      entry.lastWindowLabel = label;
      entry.ptyInitialized = true;
      trace(`re-attached ${sessionId}`);
      // A session whose shell ended before it came here (its exit went to
      // the window it came from) has no working folder any more.
      if (replay && (await invoke<string | null>("pty_get_cwd", { sessionId }).catch(() => "")) === null) {
        if (stopped("after the shell check")) return;
        endedShells.set(entry, UNKNOWN_STATUS);
        callbacks.onEnded?.(UNKNOWN_STATUS);
      }
      return;
    }

    if (entry.ptyInitialized) {
      // The session was ended while shown: keep its last output, start nothing.
      return;
    }

    await spawnShell(entry, attachment(liveGate()), workingDir, stopped);
  } catch (error) {
    if (isCancelled()) return;
    reportStartFailure(error, callbacks, entry);
  }
}
