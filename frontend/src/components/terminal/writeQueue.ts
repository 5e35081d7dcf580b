// Feeds a terminal at the pace it parses. xterm.js throws away (and throws
// on) data once too much waits inside it; a session that floods its pane
// (`yes`, `cat` of a large file) outruns it. Output is handed over in order
// with a bounded amount in flight; the rest waits here. Past ROOM_LIMIT the
// queue asks the sender to wait (`room`), which holds the session's output
// back at its source. Should even that not hold (a sender that does not
// wait), the oldest waiting output past a far larger limit is dropped: it
// would have scrolled out of the terminal's scrollback before being seen.

/**
 * Characters handed to the terminal and not yet parsed, at most. All of it is
 * parsed and drawn before anything that arrives later in the window (a key's
 * echo in another pane, the prompt after Ctrl+C): small enough to keep that
 * wait short, large enough to keep the parser busy between deliveries.
 */
export const IN_FLIGHT_LIMIT = 512 * 1024;
/** Waiting characters past which `room` asks the sender to wait. */
export const ROOM_LIMIT = 256 * 1024;
/** Waiting characters past which the oldest are dropped ... */
export const BACKLOG_LIMIT = 32 * 1024 * 1024;
/** ... down to this many. */
export const BACKLOG_KEEP = 16 * 1024 * 1024;

type Sink = (data: string, parsed: () => void) => void;

interface Item {
  data: string;
  parsed?: () => void;
}

export class TerminalWriteQueue {
  private waiting: Item[] = [];
  private head = 0;
  private waitingSize = 0;
  private inFlight = 0;
  private roomWaiters: (() => void)[] = [];
  /** Characters dropped from the backlog so far. */
  dropped = 0;

  constructor(private readonly sink: Sink) {}

  /** Queues output; `parsed` runs once the terminal has taken it. */
  push(data: string, parsed?: () => void): void {
    const item: Item = { data, parsed };
    if (this.head === this.waiting.length && this.inFlight < IN_FLIGHT_LIMIT) {
      this.send(item);
      return;
    }
    this.waiting.push(item);
    this.waitingSize += data.length;
    if (this.waitingSize > BACKLOG_LIMIT) this.dropOldest();
  }

  /** Nothing while there is room; else resolves once the backlog is under ROOM_LIMIT. */
  room(): Promise<void> | undefined {
    if (this.waitingSize < ROOM_LIMIT) return undefined;
    return new Promise((resolve) => this.roomWaiters.push(resolve));
  }

  /** Resolves once everything queued so far has been parsed. */
  write(data: string): Promise<void> {
    return new Promise((resolve) => this.push(data, resolve));
  }

  private send(item: Item): void {
    this.inFlight += item.data.length;
    this.sink(item.data, () => {
      this.inFlight -= item.data.length;
      item.parsed?.();
      this.drain();
    });
  }

  private drain(): void {
    while (this.head < this.waiting.length && this.inFlight < IN_FLIGHT_LIMIT) {
      const item = this.waiting[this.head++];
      this.waitingSize -= item.data.length;
      this.send(item);
    }
    if (this.head === this.waiting.length) {
      this.waiting = [];
      this.head = 0;
    }
    if (this.waitingSize < ROOM_LIMIT && this.roomWaiters.length > 0) {
      const waiters = this.roomWaiters;
      this.roomWaiters = [];
      waiters.forEach((resolve) => resolve());
    }
  }

  private dropOldest(): void {
    const kept: Item[] = [];
    for (let i = this.head; i < this.waiting.length; i++) {
      const item = this.waiting[i];
      if (this.waitingSize > BACKLOG_KEEP && item.data.length > 0) {
        this.waitingSize -= item.data.length;
        this.dropped += item.data.length;
        // Its waiter still hears when the output before it was parsed.
        if (item.parsed) kept.push({ data: "", parsed: item.parsed });
        continue;
      }
      kept.push(item);
    }
    this.waiting = kept;
    this.head = 0;
  }
}
