import { FitAddon } from "@xterm/addon-fit";
import { SearchAddon } from "@xterm/addon-search";
import { UnicodeGraphemesAddon } from "@xterm/addon-unicode-graphemes";
import { WebLinksAddon } from "@xterm/addon-web-links";
import type { WebglAddon } from "@xterm/addon-webgl";
import { type ITheme, Terminal } from "@xterm/xterm";
import { logFailure, ownLabel } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import { invoke } from "../../lib/shell/core";
import { openUrl } from "../../lib/shell/opener";
import { renderingMode, terminalRendererFor } from "../../lib/shell/rendering";
import { useSettingsStore } from "../../stores/settingsStore";
import { resolveTerminalTheme } from "../../themes/applyTheme";
import { CursorIdleAddon } from "./cursorIdle";
import { notifyDisposed } from "./sessionObservers";
import { TerminalWriteQueue } from "./writeQueue";

// Terminals outlive the panes that show them: a pane that re-mounts (moved
// within its layout, re-created by a re-render) finds its terminal, buffer and
// shell here. Each window has its own cache, keyed by session id.

export const TERMINAL_DISPOSE_DELAY = 200;
export const RESIZE_THROTTLE = 100;
export const SETTLE_FALLBACK = 200;
export const OUTPUT_BATCH_DELAY = 500;
export const ATLAS_REFRESH_AFTER_BLUR = 300_000;

export interface TerminalConfig {
  workingDir: string;
  command: string | undefined;
}

export interface TerminalCacheEntry {
  terminal: Terminal;
  fitAddon: FitAddon;
  searchAddon: SearchAddon;
  /** Every write to the terminal goes through here, in order, at the pace it parses. */
  writer: TerminalWriteQueue;
  config: TerminalConfig;
  /** Undo the current session subscriptions (output, exit, input). */
  disposables: (() => void)[];
  /** Attached to a live session (spawned or re-attached). */
  ptyInitialized: boolean;
  webglLoaded: boolean;
  webglAddon: WebglAddon | null;
  /** Size last sent to the session. */
  ptyDims: { cols: number; rows: number };
  settlingTimer: ReturnType<typeof setTimeout> | null;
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

export function runDisposables(entry: TerminalCacheEntry): void {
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

/** The theme's terminal colours; xterm.js would draw the overview ruler's edge in white. */
function terminalTheme(themeId: string): ITheme {
  const colours = resolveTerminalTheme(themeId);
  return { ...colours, overviewRulerBorder: colours.background };
}

function createEntry(config: TerminalConfig): TerminalCacheEntry {
  installSettingsFollower();
  const settings = useSettingsStore.getState();
  const terminal = new Terminal({
    cursorBlink: true,
    fontSize: settings.terminalFontSize,
    fontFamily: settings.terminalFontFamily,
    theme: terminalTheme(settings.theme),
    minimumContrastRatio: 4.5,
    drawBoldTextInBrightColors: false,
    allowProposedApi: true,
    scrollback: 5000,
    overviewRuler: { width: 10 },
  });
  const fitAddon = new FitAddon();
  terminal.loadAddon(fitAddon);
  terminal.loadAddon(new WebLinksAddon(openLink));
  terminal.loadAddon(new UnicodeGraphemesAddon());
  terminal.unicode.activeVersion = "15-graphemes";
  const searchAddon = new SearchAddon();
  terminal.loadAddon(searchAddon);
  terminal.loadAddon(new CursorIdleAddon());
  return {
    terminal,
    fitAddon,
    searchAddon,
    writer: new TerminalWriteQueue((data, parsed) => terminal.write(data, parsed)),
    config,
    disposables: [],
    ptyInitialized: false,
    webglLoaded: false,
    webglAddon: null,
    ptyDims: { cols: 80, rows: 24 },
    settlingTimer: null,
  };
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
    const entry = createEntry({ workingDir, command });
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

interface ViewportInternals {
  _sync?: (...args: unknown[]) => void;
  _latestYDisp?: number;
}

function viewportOf(terminal: Terminal): ViewportInternals | undefined {
  return (terminal as unknown as { _core?: { _viewport?: ViewportInternals } })._core?._viewport;
}

/**
 * Fits the terminal to its container without letting the viewport jump: the
 * viewport's scroll synchronisation is held off during the fit and its
 * remembered position is forgotten afterwards.
 */
export function fitTerminal(entry: TerminalCacheEntry): void {
  const viewport = viewportOf(entry.terminal);
  const sync = viewport?._sync;
  if (viewport && sync) viewport._sync = () => {};
  try {
    entry.fitAddon.fit();
  } finally {
    if (viewport && sync) {
      viewport._sync = sync;
      viewport._latestYDisp = undefined;
    }
  }
}

/**
 * Loads the WebGL renderer where the web view composites on a hardware GL,
 * its code fetched on first use (the first screen does not wait for it);
 * elsewhere, and on a lost context, the DOM renderer draws.
 */
export function loadWebglRenderer(entry: TerminalCacheEntry): void {
  if (entry.webglLoaded || terminalRendererFor(renderingMode()) !== "webgl") return;
  entry.webglLoaded = true;
  const failed = () => {
    entry.webglLoaded = false;
    entry.webglAddon = null;
  };
  import("@xterm/addon-webgl").then(({ WebglAddon }) => {
    // A terminal disposed meanwhile (gone from the cache) gets no renderer.
    if (!entry.webglLoaded || ![...terminalCache.values()].includes(entry)) return failed();
    try {
      const addon = new WebglAddon();
      addon.onContextLoss(() => {
        addon.dispose();
        failed();
      });
      entry.terminal.loadAddon(addon);
      entry.webglAddon = addon;
    } catch {
      // No WebGL2 here: the default renderer draws.
      failed();
    }
  }, failed);
}

function afterTwoFrames(fn: () => void): void {
  requestAnimationFrame(() => requestAnimationFrame(fn));
}

function refitAll(): void {
  for (const [sessionId, entry] of terminalCache) {
    try {
      entry.terminal.clearTextureAtlas();
    } catch {
      // ignored
    }
    afterTwoFrames(() => {
      try {
        fitTerminal(entry);
        const { cols, rows } = entry.terminal;
        if (entry.ptyInitialized && (cols !== entry.ptyDims.cols || rows !== entry.ptyDims.rows)) {
          entry.ptyDims = { cols, rows };
          void resizeSession(sessionId, cols, rows);
        }
        entry.terminal.refresh(0, entry.terminal.rows - 1);
      } catch {
        // A terminal that is not shown cannot be fitted.
      }
    });
  }
}

let settingsFollowerInstalled = false;
let blurredAt: number | null = null;

/** Cached terminals follow the font and theme settings and refresh after a long blur. */
function installSettingsFollower(): void {
  if (settingsFollowerInstalled) return;
  settingsFollowerInstalled = true;
  useSettingsStore.subscribe((state, previous) => {
    const sizeChanged = state.terminalFontSize !== previous.terminalFontSize;
    const familyChanged = state.terminalFontFamily !== previous.terminalFontFamily;
    const themeChanged = state.theme !== previous.theme;
    if (!sizeChanged && !familyChanged && !themeChanged) return;
    for (const entry of terminalCache.values()) {
      if (sizeChanged) entry.terminal.options.fontSize = state.terminalFontSize;
      if (familyChanged) entry.terminal.options.fontFamily = state.terminalFontFamily;
      if (themeChanged) entry.terminal.options.theme = terminalTheme(state.theme);
    }
    if (sizeChanged || familyChanged) refitAll();
  });
  window.addEventListener("blur", () => {
    blurredAt = Date.now();
  });
  window.addEventListener("focus", () => {
    const since = blurredAt;
    blurredAt = null;
    if (since === null || Date.now() - since < ATLAS_REFRESH_AFTER_BLUR) return;
    for (const entry of terminalCache.values()) {
      if (!entry.webglLoaded || !entry.webglAddon) continue;
      try {
        entry.webglAddon.clearTextureAtlas();
        entry.terminal.refresh(0, entry.terminal.rows - 1);
      } catch {
        // ignored
      }
    }
  });
}
