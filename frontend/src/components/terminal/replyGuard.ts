import type { Terminal } from "@xterm/xterm";

// The terminal answers queries it parses (device attributes, cursor position,
// colours) through the same data event that carries typed keys. Output that
// is parsed a second time (a replayed scrollback) or before the terminal was
// attached would have those answers typed into the session long after the
// program that asked is gone. While such output is being parsed the guard
// lets only user input through; the terminal marks user input by firing its
// user-input event right before the data event of the same input.
// That event is xterm.js 6.0.0's own (pinned); re-check it when upgrading.

interface UserInputSource {
  onUserInput(listener: () => void): { dispose(): void };
}

function userInputOf(terminal: Terminal): UserInputSource | undefined {
  return (terminal as unknown as { _core?: { coreService?: UserInputSource } })._core?.coreService;
}

export class ReplyGuard {
  private muted = 0;
  private userInputPending = false;
  private currentIsUserInput = false;

  /** Create before any other data listener of the terminal: it reads each event first. */
  constructor(terminal: Terminal) {
    userInputOf(terminal)?.onUserInput(() => {
      this.userInputPending = true;
    });
    terminal.onData(() => {
      this.currentIsUserInput = this.userInputPending;
      this.userInputPending = false;
    });
  }

  /** Drops the terminal's replies until `parsed` settles (the muted output was parsed). */
  mute(parsed: Promise<void>): Promise<void> {
    this.muted++;
    return parsed.finally(() => {
      this.muted--;
    });
  }

  /** Whether the data event being handled may reach the session. */
  accepts(): boolean {
    return this.currentIsUserInput || this.muted === 0;
  }
}

const guards = new WeakMap<Terminal, ReplyGuard>();

export function replyGuardOf(terminal: Terminal): ReplyGuard {
  let guard = guards.get(terminal);
  if (!guard) {
    guard = new ReplyGuard(terminal);
    guards.set(terminal, guard);
  }
  return guard;
}
