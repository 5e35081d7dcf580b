import type { IDisposable, ITerminalAddon, Terminal } from "@xterm/xterm";
import { resizeSession } from "./sessionProtocol";
import type { StableFitAddon } from "./stableFit";
import type { TerminalWriteQueue } from "./writeQueue";

// The terminal follows its container's size and its session follows the
// terminal's: a new mount fits once the layout has come to rest (after two
// frames, or the fallback delay, whichever comes first); later size changes
// fit once per frame and reach the session at most once per interval, and
// only when the size differs from the one the session last got.

export const RESIZE_THROTTLE = 100;
export const SETTLE_FALLBACK = 200;

/** What the terminal knows of its session's size. */
export interface SessionSize {
  sessionId: string;
  /** Attached to a live session (spawned or re-attached). */
  ptyInitialized: boolean;
  /** Size last sent to the session. */
  ptyDims: { cols: number; rows: number };
}

/** A container being followed; dispose when the pane unmounts. */
export interface ContainerFollower extends IDisposable {
  /** Sends a size change that came while the session was starting. */
  sendNow(): void;
}

export class SessionResizeAddon implements ITerminalAddon {
  private terminal: Terminal | null = null;
  /** The settling of the latest mount; while it runs, size changes are not sent. */
  private settlingTimer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private readonly fitter: StableFitAddon,
    private readonly session: SessionSize,
    private readonly writer: Pick<TerminalWriteQueue, "push">,
  ) {}

  activate(terminal: Terminal): void {
    this.terminal = terminal;
  }

  dispose(): void {
    if (this.settlingTimer !== null) clearTimeout(this.settlingTimer);
    this.settlingTimer = null;
    this.terminal = null;
  }

  /**
   * Sends the terminal's size to an attached session when it differs from the
   * size the session last got; `beforeSending` runs only when it is sent.
   */
  sendSize(beforeSending?: () => void): boolean {
    const terminal = this.terminal;
    if (!terminal) return false;
    const { cols, rows } = terminal;
    const { session } = this;
    if (cols < 2 || rows < 1) return false;
    if (cols === session.ptyDims.cols && rows === session.ptyDims.rows) return false;
    if (!session.ptyInitialized) return false;
    beforeSending?.();
    session.ptyDims = { cols, rows };
    void resizeSession(session.sessionId, cols, rows);
    return true;
  }

  /** Fits again once a new font size or family is measured, and tells the session. */
  refit(): void {
    const terminal = this.terminal;
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        if (!terminal || this.terminal !== terminal) return;
        try {
          this.fitter.fit();
          this.sendSize();
          terminal.refresh(0, terminal.rows - 1);
        } catch {
          // A terminal that is not shown cannot be fitted.
        }
      }),
    );
  }

  /** Follows the size of the container the terminal was just put in. */
  follow(container: HTMLElement): ContainerFollower {
    const terminal = this.terminal;
    if (!terminal) return { sendNow() {}, dispose() {} };
    let disposed = false;

    let settleFrame = 0;
    let settleTimer: ReturnType<typeof setTimeout> | null = null;
    const settle = () => {
      if (disposed || settleTimer === null || this.settlingTimer !== settleTimer) return;
      clearTimeout(settleTimer);
      this.settlingTimer = null;
      if (container.clientWidth === 0 || container.clientHeight === 0) return;
      try {
        this.fitter.fit();
        terminal.refresh(0, terminal.rows - 1);
        this.sendSize();
      } catch {
        // Not drawable yet.
      }
    };
    if (this.settlingTimer !== null) clearTimeout(this.settlingTimer);
    settleTimer = setTimeout(settle, SETTLE_FALLBACK);
    this.settlingTimer = settleTimer;
    settleFrame = requestAnimationFrame(() => {
      settleFrame = requestAnimationFrame(settle);
    });

    let resizeFrame = 0;
    let throttleTimer: ReturnType<typeof setTimeout> | null = null;
    let lastResize = 0;
    // Rows the cursor moved while the terminal was fitted and the session not yet told.
    let drift = 0;
    const sendNow = () => {
      throttleTimer = null;
      lastResize = performance.now();
      this.sendSize(() => {
        // Up by the drift, so that the shell's redraw lands on its row.
        if (drift > 0) this.writer.push(`\x1b[${drift}A`);
        drift = 0;
      });
    };
    const observer = new ResizeObserver(() => {
      if (resizeFrame) return;
      resizeFrame = requestAnimationFrame(() => {
        resizeFrame = 0;
        if (container.clientWidth === 0 || container.clientHeight === 0) return;
        const rowBefore = terminal.buffer.active.cursorY;
        try {
          this.fitter.fit();
        } catch {
          return;
        }
        drift += terminal.buffer.active.cursorY - rowBefore;
        if (this.settlingTimer !== null) return;
        const since = performance.now() - lastResize;
        if (throttleTimer) clearTimeout(throttleTimer);
        if (since >= RESIZE_THROTTLE) sendNow();
        else throttleTimer = setTimeout(sendNow, RESIZE_THROTTLE - since);
      });
    });
    observer.observe(container);

    return {
      sendNow: () => {
        if (!disposed) sendNow();
      },
      dispose: () => {
        disposed = true;
        if (settleTimer !== null && this.settlingTimer === settleTimer) {
          clearTimeout(settleTimer);
          this.settlingTimer = null;
        }
        cancelAnimationFrame(settleFrame);
        observer.disconnect();
        if (resizeFrame) cancelAnimationFrame(resizeFrame);
        if (throttleTimer) clearTimeout(throttleTimer);
      },
    };
  }
}
