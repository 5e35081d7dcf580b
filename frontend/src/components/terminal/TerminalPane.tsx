import { useCallback, useEffect, useRef, useState } from "react";
import { logFailure } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import { findBridge } from "../../lib/shell/bridge";
import { invoke } from "../../lib/shell/core";
import { onDragDropEvent } from "../../lib/shell/webview";
import { holdListener } from "../../lib/listeners";
import { matchesKeybinding } from "../../stores/keybindings";
import { useSettingsStore } from "../../stores/settingsStore";
import { isNoteDropActive, isPaneDragActive } from "./dropFlags";
import { PasteAddon } from "./terminalPaste";
import { restartShell, startSession } from "./sessionProtocol";
import { skipEmptySelectionRepaints } from "./selectionRepaint";
import { syncTextareaOnRender } from "./textareaSync";
import { syncViewportOnRender } from "./viewportSync";
import { formatDroppedPaths } from "./shellText";
import {
  cancelTerminalDisposal,
  getOrCreateTerminal,
  registerSearchToggle,
  scheduleTerminalDisposal,
  type TerminalCacheEntry,
} from "./terminalCache";
import { decideTerminalKey } from "./terminalKeys";
import { EMPTY_SEARCH, TerminalSearchBar, type SearchState } from "./TerminalSearchBar";
import "./terminalPane.css";
import { isInsideElement } from "../../lib/dropPosition";

export interface TerminalPaneProps {
  sessionId: string;
  /** The tab the session belongs to, when it belongs to one. */
  tabKey?: string;
  /** Absolute folder the shell is spawned in. */
  workingDir: string;
  command?: string;
  isFocused: boolean;
  onFocus?: () => void;
}

export function TerminalPane({ sessionId, tabKey, workingDir, command, isFocused, onFocus }: TerminalPaneProps) {
  const containerRef = useRef<HTMLDivElement>(null);
  const entryRef = useRef<TerminalCacheEntry | null>(null);
  const [shellError, setShellError] = useState<string | null>(null);
  /** Exit status of a shell that ended here, while the pane waits for a new one. */
  const [ended, setEnded] = useState<number | null>(null);
  const [atBottom, setAtBottom] = useState(true);
  const [dropOverlay, setDropOverlay] = useState(false);
  const [searchOpen, setSearchOpen] = useState(false);
  const [search, setSearch] = useState<SearchState>(EMPTY_SEARCH);
  const [entry, setEntry] = useState<TerminalCacheEntry | null>(null);

  // The mount protocol: reuse or create the terminal, put it in this pane,
  // settle, attach to the session, follow the container's size.
  useEffect(() => {
    const container = containerRef.current;
    if (!container) return;
    let cancelled = false;
    let initialising = true;
    setShellError(null);
    setEnded(null);

    const wasPendingDisposal = cancelTerminalDisposal(sessionId);
    const current = getOrCreateTerminal(sessionId, workingDir, command);
    // Re-mounted within the disposal delay: repaint from the session.
    if (wasPendingDisposal) delete current.lastWindowLabel;
    entryRef.current = current;
    setEntry(current);
    const { terminal } = current;

    if (terminal.element) {
      if (terminal.element.parentElement !== container) container.appendChild(terminal.element);
    } else {
      terminal.open(container);
      skipEmptySelectionRepaints(terminal);
      syncViewportOnRender(terminal);
      syncTextareaOnRender(terminal);
      const bridge = findBridge();
      terminal.loadAddon(new PasteAddon(bridge?.readPrimarySelection?.bind(bridge)));
    }

    terminal.attachCustomKeyEventHandler((event) => {
      const decision = decideTerminalKey(event, useSettingsStore.getState(), isInShell());
      if (decision.kind === "selectAll") {
        // Taken here: the web view's own select-all would only select the input field.
        event.preventDefault();
        if (event.type === "keydown") terminal.selectAll();
      }
      if (decision.kind === "swallow" && decision.send) {
        // Typed input like any other key: it reaches the session through the terminal.
        event.preventDefault();
        terminal.input(decision.send, true);
      }
      return decision.kind === "terminal";
    });

    const following = current.resize.follow(container);
    current.renderer.load();

    void startSession(
      current,
      sessionId,
      workingDir,
      () => cancelled,
      {
        onShellError: (text) => {
          if (!cancelled) setShellError(text);
        },
        onEnded: (status) => {
          if (!cancelled) setEnded(status);
        },
      },
      tabKey,
    ).finally(() => {
      initialising = false;
      // A size change while the session was starting went nowhere: send it now.
      if (!cancelled) following.sendNow();
    });

    const scrollWatch = current.scroll.watch(setAtBottom);

    return () => {
      cancelled = true;
      if (initialising) current.ptyInitialized = false;
      following.dispose();
      scrollWatch.dispose();
      scheduleTerminalDisposal(sessionId);
    };
  }, [sessionId, tabKey, workingDir, command]);

  // Search results as the search add-on reports them.
  useEffect(() => {
    if (!entry) return;
    const sub = entry.searchAddon.onDidChangeResults(({ resultIndex, resultCount }) =>
      setSearch((s) => ({ ...s, resultIndex, resultCount })),
    );
    return () => sub.dispose();
  }, [entry]);

  const searchOpenRef = useRef(false);
  const closeSearch = useCallback((keepQuery: boolean) => {
    searchOpenRef.current = false;
    setSearchOpen(false);
    if (keepQuery) return;
    const current = entryRef.current;
    setSearch((s) => ({ ...s, query: "", resultIndex: -1, resultCount: 0, regexError: false }));
    current?.searchAddon.clearDecorations();
    current?.terminal.focus();
  }, []);

  const toggleSearch = useCallback(() => {
    if (searchOpenRef.current) {
      closeSearch(false);
      return;
    }
    searchOpenRef.current = true;
    setSearchOpen(true);
  }, [closeSearch]);

  useEffect(() => registerSearchToggle(sessionId, toggleSearch), [sessionId, toggleSearch]);

  useEffect(() => {
    if (isFocused) entryRef.current?.terminal.textarea?.focus({ preventScroll: true });
  }, [isFocused, entry]);

  // Files dropped from the desktop are typed into the session as quoted paths.
  useEffect(() => {
    if (!isInShell()) return;
    return holdListener(
      onDragDropEvent((event) => {
        const container = containerRef.current;
        if (!container) return;
        if (event.type === "enter" || event.type === "over") {
          setDropOverlay(!isPaneDragActive() && !isNoteDropActive() && isInsideElement(event.position, container));
          return;
        }
        setDropOverlay(false);
        if (event.type !== "drop" || isNoteDropActive() || !isInsideElement(event.position, container)) return;
        const current = entryRef.current;
        const { text, refused } = formatDroppedPaths(event.paths, current?.terminal.modes.bracketedPasteMode ?? false);
        if (refused.length > 0) console.warn("Refused dropped paths with control characters:", refused);
        if (text === null) return;
        invoke("pty_write", { sessionId, data: text }).catch((error) =>
          logFailure("Failed to write dropped paths to PTY:", error),
        );
      }),
    );
  }, [sessionId]);

  return (
    <div
      className="terminal-pane"
      onKeyDown={(e) => {
        if (matchesKeybinding(e, useSettingsStore.getState().keybindings.terminalSearch)) {
          e.preventDefault();
          toggleSearch();
        }
      }}
    >
      <div
        ref={containerRef}
        className="terminal-container"
        onClick={(e) => {
          e.stopPropagation();
          onFocus?.();
          entryRef.current?.terminal.focus();
        }}
        onMouseDown={(e) => e.stopPropagation()}
      />
      {searchOpen && entry && (
        <TerminalSearchBar
          addon={entry.searchAddon}
          state={search}
          onChange={(patch) => setSearch((s) => ({ ...s, ...patch }))}
          onClose={() => closeSearch(false)}
          onBlur={() => closeSearch(true)}
        />
      )}
      {!atBottom && (
        <button
          className="terminal-scroll-bottom"
          aria-label="Scroll to bottom"
          title="Scroll to bottom"
          onClick={(e) => {
            e.stopPropagation();
            entryRef.current?.terminal.scrollToBottom();
          }}
        >
          ↓
        </button>
      )}
      {dropOverlay && (
        <div className="terminal-drop-overlay">
          <span>Drop to paste path</span>
        </div>
      )}
      {ended !== null && (
        <div className="terminal-ended" role="status">
          <span className="terminal-ended-text">
            {ended >= 0 ? `The shell ended with exit status ${ended}.` : "The shell ended."}
          </span>
          <button
            className="terminal-ended-restart"
            onClick={(e) => {
              e.stopPropagation();
              const current = entryRef.current;
              if (!current) return;
              restartShell(current);
              current.terminal.focus();
            }}
          >
            Start New Shell
          </button>
          <span className="terminal-ended-hint">or press Enter</span>
        </div>
      )}
      {shellError !== null && (
        <div className="terminal-shell-error">
          <h3>Shell not found</h3>
          <p className="terminal-shell-error-text">{shellError}</p>
          <p>Configure a shell in settings to use the terminal.</p>
          <button onClick={() => window.dispatchEvent(new Event("open-settings"))}>Configure Shell</button>
        </div>
      )}
    </div>
  );
}
