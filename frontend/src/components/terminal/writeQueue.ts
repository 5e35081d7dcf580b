// Feeds a terminal at the pace it parses. xterm.js throws away (and throws
// on) data once too much waits inside it; a session that floods its pane
// (`yes`, `cat` of a large file) outruns it. Output is handed over in order;
// what the terminal has not parsed yet (in flight and waiting here) is kept
// to about PACE_MS of its parsing, measured as it goes: everything queued is
// drawn before the prompt after Ctrl+C, and how fast that happens depends on
// the output (a `yes` line costs a scroll for two characters), not on its
// size. Past that budget the queue asks the sender to wait (`room`), which
// holds the session's output back at its source. Should even that not hold (a
// sender that does not wait), the oldest waiting output past a far larger
// limit is dropped: it would have scrolled out of the scrollback unseen.
// The budget also tells the sender how much to keep ready for the terminal
// (onBudget): output that parses slowly should not wait at its source by the
// half second.

/** Parse time the terminal may have queued, in ms. */
export const PACE_MS = 100;
/** Characters the budget allows at least and at most, whatever the pace. */
export const BUDGET_FLOOR = 16 * 1024;
export const BUDGET_CEILING = 4 * 1024 * 1024;
/** The parse rate (characters per ms) assumed until one is measured. */
export const INITIAL_RATE = 256;
/** Busy spells with fewer characters are not measured (a key's echo says nothing). */
export const SPELL_CHARS = 1024;
/** A rate is taken over at least this many characters and ms of busy spells. */
export const MEASURE_CHARS = 32 * 1024;
export const MEASURE_MS = 30;
/** A budget is worth telling the sender again once it moved by more than this share. */
export const RESTATE_SHARE = 0.25;
/**
 * Share of the budget the sender keeps ready, besides the delivery on its way:
 * the terminal asks for more once half its budget is left, so that much
 * covers the round trip without adding to what waits before a prompt.
 */
export const READY_SHARE = 0.5;
/** Waiting characters past which the oldest are dropped ... */
export const BACKLOG_LIMIT = 32 * 1024 * 1024;
/** ... down to this many. */
export const BACKLOG_KEEP = 16 * 1024 * 1024;

type Sink = (data: string, parsed: () => void) => void;

/** Whether `budget` should be told to a sender that was last told `stated` (none yet). */
export function budgetWorthStating(stated: number | undefined, budget: number): boolean {
  return stated === undefined || Math.abs(budget - stated) > stated * RESTATE_SHARE;
}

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
  /** Characters parsed per ms, as measured. */
  private rate = INITIAL_RATE;
  /** The current busy spell: since when, and characters parsed in it. */
  private spellSince = 0;
  private spellChars = 0;
  /** Busy spells not yet taken into the rate: characters and ms. */
  private measuredChars = 0;
  private measuredMs = 0;
  private budgetListeners: ((budget: number) => void)[] = [];
  /** Characters dropped from the backlog so far. */
  dropped = 0;

  constructor(
    private readonly sink: Sink,
    private readonly now: () => number = () => performance.now(),
  ) {}

  /** Characters the terminal may have unparsed: PACE_MS of its parsing. */
  get budget(): number {
    return Math.min(BUDGET_CEILING, Math.max(BUDGET_FLOOR, Math.round(this.rate * PACE_MS)));
  }

  /** Calls `listener` with the budget each time the parse rate is measured anew. */
  onBudget(listener: (budget: number) => void): () => void {
    this.budgetListeners = [...this.budgetListeners, listener];
    return () => {
      this.budgetListeners = this.budgetListeners.filter((l) => l !== listener);
    };
  }

  /** Queues output; `parsed` runs once the terminal has taken it. */
  push(data: string, parsed?: () => void): void {
    const item: Item = { data, parsed };
    if (this.head === this.waiting.length && this.inFlight < this.budget) {
      this.send(item);
      return;
    }
    this.waiting.push(item);
    this.waitingSize += data.length;
    if (this.waitingSize > BACKLOG_LIMIT) this.dropOldest();
  }

  /**
   * Nothing while the terminal is within its budget; else resolves once it
   * worked through half of it, so that a sender resumes with a batch to give.
   */
  room(): Promise<void> | undefined {
    if (this.unparsed < this.budget) return undefined;
    return new Promise((resolve) => this.roomWaiters.push(resolve));
  }

  /** Resolves once everything queued so far has been parsed. */
  write(data: string): Promise<void> {
    return new Promise((resolve) => this.push(data, resolve));
  }

  /** Characters handed to the terminal or waiting here, not parsed yet. */
  get unparsed(): number {
    return this.inFlight + this.waitingSize;
  }

  private send(item: Item): void {
    if (this.inFlight === 0) {
      this.spellSince = this.now();
      this.spellChars = 0;
    }
    this.inFlight += item.data.length;
    this.sink(item.data, () => {
      this.inFlight -= item.data.length;
      this.spellChars += item.data.length;
      this.measure();
      item.parsed?.();
      this.drain();
    });
  }

  // The rate is what the terminal got through while it had work (a spell
  // starts when it is handed output while idle), over spells that say so.
  // Time between spells is not counted, so a sender slower than the
  // terminal reads no lower than the terminal parses.
  private measure(): void {
    const now = this.now();
    if (this.spellChars >= SPELL_CHARS) {
      this.measuredChars += this.spellChars;
      this.measuredMs += now - this.spellSince;
      this.spellChars = 0;
      this.spellSince = now;
    } else if (this.inFlight === 0) {
      this.spellChars = 0;
    }
    if (this.measuredChars < MEASURE_CHARS || this.measuredMs < MEASURE_MS) return;
    this.rate = (this.rate + this.measuredChars / this.measuredMs) / 2;
    this.measuredChars = 0;
    this.measuredMs = 0;
    const budget = this.budget;
    this.budgetListeners.forEach((listener) => listener(budget));
  }

  private drain(): void {
    const budget = this.budget;
    while (this.head < this.waiting.length && this.inFlight < budget) {
      const item = this.waiting[this.head++];
      this.waitingSize -= item.data.length;
      this.send(item);
    }
    if (this.head === this.waiting.length) {
      this.waiting = [];
      this.head = 0;
    }
    if (this.unparsed <= budget / 2 && this.roomWaiters.length > 0) {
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
