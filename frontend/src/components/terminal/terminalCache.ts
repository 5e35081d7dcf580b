import { SearchAddon } from "@xterm/addon-search";
import { UnicodeGraphemesAddon } from "@xterm/addon-unicode-graphemes";
import { WebLinksAddon } from "@xterm/addon-web-links";
import { Terminal } from "@xterm/xterm";
import { logFailure, ownLabel } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import { openUrl } from "../../lib/shell/opener";
import { installCountClamp } from "./countClamp";
import { CursorIdleAddon } from "./cursorIdle";
import { FloodPaceAddon } from "./floodPace";
import { notifyDisposed } from "./sessionObservers";
import { killSession, runDisposables } from "./sessionProtocol";
import { SessionResizeAddon, type SessionSize } from "./sessionResize";
import { ScrollStateAddon } from "./scrollState";
import { SettingsFollowerAddon, currentLook } from "./settingsFollower";
import { StableFitAddon } from "./stableFit";
import { RendererAddon } from "./terminalRenderer";
import { TerminalWriteQueue } from "./writeQueue";

// Terminals outlive the panes that show them: a pane that re-mounts (moved
// within its layout, re-created by a re-render) finds its terminal, buffer and
// shell here. Each window has its own cache, keyed by session id. What a
// terminal does besides showing a session lives in its add-ons, which the
// terminal owns and disposes with itself.

export const TERMINAL_DISPOSE_DELAY = 200;

export interface TerminalConfig {
  workingDir: string;
  command: string | undefined;
}

export interface TerminalCacheEntry extends SessionSize {
  terminal: Terminal;
  fit: StableFitAddon;
  searchAddon: SearchAddon;
  renderer: RendererAddon;
  resize: SessionResizeAddon;
  scroll: ScrollStateAddon;
  /** Every write to the terminal goes through here, in order, at the pace it parses. */
  writer: TerminalWriteQueue;
  config: TerminalConfig;
  /** Undo the current session subscriptions (output, exit, input). */
  disposables: (() => void)[];
  /** Window in which this entry last attached to its session. */
  lastWindowLabel?: string;
}

interface PendingDisposal {
  timer: ReturnType<typeof setTimeout>;
  cancelled: boolean;
}

export const terminalCache = new Map<string, TerminalCacheEntry>();
const pendingDisposals = new Map<string, PendingDisposal>();
const searchToggles = new Map<string, () => void>();

function openLink(event: MouseEvent, uri: string): void {
  if (!event.metaKey && !event.ctrlKey) return;
  if (!/^https?:\/\//i.test(uri)) {
    console.warn("Blocked opening non-HTTP URL:", uri);
    return;
  }
  if (isInShell()) {
    openUrl(uri).catch((error) => logFailure("Failed to open URL:", error));
    return;
  }
  try {
    window.open(uri, "_blank");
  } catch (error) {
    logFailure("Failed to open URL:", error);
  }
}

function createEntry(sessionId: string, config: TerminalConfig): TerminalCacheEntry {
  const terminal = new Terminal({
    // Blinks once focused (cursorIdle.ts).
    cursorBlink: false,
    ...currentLook(),
    minimumContrastRatio: 4.5,
    drawBoldTextInBrightColors: false,
    allowProposedApi: true,
    scrollback: 5000,
    overviewRuler: { width: 10 },
  });
  // Before any output is parsed.
  installCountClamp(terminal);
  const pace = new FloodPaceAddon(() => writer.unparsed > 0);
  const writer = new TerminalWriteQueue((data, parsed) =>
    terminal.write(data, () => {
      pace.parsed(data.length);
      parsed();
    }),
  );
  const session: SessionSize = { sessionId, ptyInitialized: false, ptyDims: { cols: 80, rows: 24 } };
  const fit = new StableFitAddon();
  const resize = new SessionResizeAddon(fit, session, writer);
  const searchAddon = new SearchAddon();
  const renderer = new RendererAddon();
  const scroll = new ScrollStateAddon();
  terminal.loadAddon(fit);
  terminal.loadAddon(resize);
  terminal.loadAddon(new SettingsFollowerAddon(() => resize.refit()));
  terminal.loadAddon(new WebLinksAddon(openLink));
  terminal.loadAddon(new UnicodeGraphemesAddon());
  terminal.unicode.activeVersion = "15-graphemes";
  terminal.loadAddon(searchAddon);
  terminal.loadAddon(new CursorIdleAddon());
  terminal.loadAddon(scroll);
  terminal.loadAddon(renderer);
  terminal.loadAddon(pace);
  // The entry is the session record itself: what the protocol records there, the resize add-on reads.
  return Object.assign(session, { terminal, fit, searchAddon, renderer, resize, scroll, writer, config, disposables: [] });
}

/**
 * The cached terminal of a session, created when missing. A new working
 * folder ends the session (without a window label), so that the next attach
 * spawns a shell there.
 */
export function getOrCreateTerminal(
  sessionId: string,
  workingDir: string,
  command: string | undefined,
): TerminalCacheEntry {
  const cached = terminalCache.get(sessionId);
  if (!cached) {
    const entry = createEntry(sessionId, { workingDir, command });
    terminalCache.set(sessionId, entry);
    return entry;
  }
  if (cached.config.workingDir !== workingDir) {
    cached.config = { workingDir, command };
    cached.ptyInitialized = false;
    runDisposables(cached);
    void killSession(sessionId);
  } else if (cached.config.command !== command) {
    cached.config = { ...cached.config, command };
  }
  return cached;
}

export function cancelTerminalDisposal(sessionId: string): boolean {
  const pending = pendingDisposals.get(sessionId);
  if (!pending) return false;
  pending.cancelled = true;
  clearTimeout(pending.timer);
  pendingDisposals.delete(sessionId);
  return true;
}

export function scheduleTerminalDisposal(sessionId: string): void {
  cancelTerminalDisposal(sessionId);
  const pending: PendingDisposal = {
    cancelled: false,
    timer: setTimeout(() => {
      if (pending.cancelled) return;
      const label = isInShell() ? ownLabel() : undefined;
      if (pending.cancelled) return;
      pendingDisposals.delete(sessionId);
      const entry = terminalCache.get(sessionId);
      terminalCache.delete(sessionId);
      if (entry) runDisposables(entry);
      // Also without a cached terminal (a session whose terminal moved away
      // under another id); refused by the native side when another window
      // owns the session now.
      void killSession(sessionId, label);
      notifyDisposed(sessionId);
      try {
        entry?.terminal.dispose();
      } catch {
        // Disposing a terminal that never opened can throw.
      }
    }, TERMINAL_DISPOSE_DELAY),
  };
  pendingDisposals.set(sessionId, pending);
}

/** Moves a terminal and its buffer to a new session id; false without one. */
export function rekeyTerminal(oldId: string, newId: string): boolean {
  cancelTerminalDisposal(oldId);
  const entry = terminalCache.get(oldId);
  if (!entry) return false;
  terminalCache.delete(oldId);
  entry.sessionId = newId;
  runDisposables(entry);
  entry.ptyInitialized = false;
  delete entry.lastWindowLabel;
  terminalCache.set(newId, entry);
  return true;
}

export function clearTerminal(sessionId: string): void {
  terminalCache.get(sessionId)?.terminal.clear();
}

export function registerSearchToggle(sessionId: string, toggle: () => void): () => void {
  searchToggles.set(sessionId, toggle);
  return () => {
    if (searchToggles.get(sessionId) === toggle) searchToggles.delete(sessionId);
  };
}

export function openTerminalSearch(sessionId: string): void {
  searchToggles.get(sessionId)?.();
}
