import type { ITerminalAddon, Terminal } from "@xterm/xterm";

// The terminal repaints its changed rows at every animation frame. While a
// program floods its output (`cat` of a large file), each of those pictures
// costs the web view a buffer filled, drawn and copied into the window for
// rows that scroll away at once, and that time comes out of parsing. So while
// the terminal takes in a lot of output, its rows repaint at most every
// FLOOD_FRAME_MS, as native terminals do. A key's echo or a full-screen
// program's redraw are far below that rate, and a picture is held only while
// output goes on: once the terminal has parsed all it was given and nothing
// more came for FLOOD_QUIET_MS, what it shows may be the flood's end (the
// prompt after Ctrl+C), and it paints at the next frame. A stream that only
// pauses between its chunks stays paced: painting in each pause would take
// every frame. The render debouncer is xterm.js 6.0.0's own (pinned);
// re-check it when upgrading.

/** Least time between repaints while output floods, in ms. */
export const FLOOD_FRAME_MS = 100;
/** Output is a flood while the terminal parsed this many characters ... */
export const FLOOD_CHARS = 128 * 1024;
/** ... within the last one to two of these spans, in ms. */
export const FLOOD_SPAN_MS = 100;
/** Output has ended once all of it is parsed and none came for this long, in ms. */
export const FLOOD_QUIET_MS = 30;

/** Whether a repaint due at `now` waits for a later frame. */
export function defersRender(now: number, lastRender: number, recentChars: number, outputGoesOn: boolean): boolean {
  return outputGoesOn && recentChars >= FLOOD_CHARS && now - lastRender < FLOOD_FRAME_MS;
}

/** Characters parsed lately, counted in spans of FLOOD_SPAN_MS: the current one and the one before. */
export class ParseRate {
  private spanStart = -Infinity;
  private current = 0;
  private previous = 0;

  constructor(private readonly now: () => number) {}

  parsed(chars: number): void {
    this.roll();
    this.current += chars;
  }

  recent(): number {
    this.roll();
    return this.current + this.previous;
  }

  private roll(): void {
    const now = this.now();
    const spans = Math.floor((now - this.spanStart) / FLOOD_SPAN_MS);
    if (spans < 1) return;
    this.previous = spans === 1 ? this.current : 0;
    this.current = 0;
    this.spanStart = spans === 1 ? this.spanStart + FLOOD_SPAN_MS : now;
  }
}

interface RenderDebouncer {
  _innerRefresh(): void;
  _animationFrame: number | undefined;
}

function debouncerOf(terminal: Terminal): RenderDebouncer | undefined {
  const core = (terminal as unknown as { _core?: { _renderService?: { _renderDebouncer?: Partial<RenderDebouncer> } } })
    ._core;
  const debouncer = core?._renderService?._renderDebouncer;
  return typeof debouncer?._innerRefresh === "function" ? (debouncer as RenderDebouncer) : undefined;
}

/**
 * Paces the terminal's repaints by the output it parses; tell it each parsed
 * write through `parsed`, and let `outputWaiting` say whether the terminal
 * has output left to parse. It hooks into the repaints once the terminal is
 * open; a terminal without the hook paints every frame.
 */
export class FloodPaceAddon implements ITerminalAddon {
  private readonly rate: ParseRate;
  private terminal: Terminal | null = null;
  private hooked = false;
  private lastParsed = -Infinity;
  private restore: (() => void) | null = null;

  constructor(
    private readonly outputWaiting: () => boolean,
    private readonly now: () => number = () => performance.now(),
  ) {
    this.rate = new ParseRate(now);
  }

  activate(terminal: Terminal): void {
    this.terminal = terminal;
  }

  parsed(chars: number): void {
    this.rate.parsed(chars);
    this.lastParsed = this.now();
    if (!this.hooked && this.terminal?.element) this.hook(this.terminal);
  }

  dispose(): void {
    this.restore?.();
    this.restore = null;
    this.terminal = null;
  }

  private hook(terminal: Terminal): void {
    this.hooked = true;
    const debouncer = debouncerOf(terminal);
    if (!debouncer) return;
    const render = debouncer._innerRefresh;
    let lastRender = -Infinity;
    debouncer._innerRefresh = () => {
      const at = this.now();
      const goesOn = this.outputWaiting() || at - this.lastParsed < FLOOD_QUIET_MS;
      if (defersRender(at, lastRender, this.rate.recent(), goesOn)) {
        // The rows stay marked; the next frame looks again.
        debouncer._animationFrame = requestAnimationFrame(() => debouncer._innerRefresh());
        return;
      }
      lastRender = at;
      render.call(debouncer);
    };
    this.restore = () => {
      debouncer._innerRefresh = render;
    };
  }
}
