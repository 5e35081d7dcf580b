import { useEffect, useRef } from "react";
import type { ISearchOptions, SearchAddon } from "@xterm/addon-search";

// The find bar of one terminal. Its query and toggles live in the pane, so
// that closing the bar by moving the focus away keeps them.

export interface SearchState {
  query: string;
  caseSensitive: boolean;
  regex: boolean;
  wholeWord: boolean;
  /** -1 when there is no active match. */
  resultIndex: number;
  resultCount: number;
  regexError: boolean;
}

export const EMPTY_SEARCH: SearchState = {
  query: "",
  caseSensitive: false,
  regex: false,
  wholeWord: false,
  resultIndex: -1,
  resultCount: 0,
  regexError: false,
};

function themeColor(variable: string, fallback: string): string {
  const value = getComputedStyle(document.documentElement).getPropertyValue(variable).trim();
  return /^#[0-9a-fA-F]{6}$/.test(value) ? value : fallback;
}

function searchOptions(state: SearchState, incremental: boolean): ISearchOptions {
  const match = themeColor("--warning", "#d29922");
  const active = themeColor("--accent", "#58a6ff");
  return {
    caseSensitive: state.caseSensitive,
    regex: state.regex,
    wholeWord: state.wholeWord,
    incremental,
    decorations: {
      matchBackground: match,
      matchOverviewRuler: match,
      activeMatchBackground: active,
      activeMatchColorOverviewRuler: active,
    },
  };
}

/** Runs one search; false when the query is not a valid expression. */
export function runSearch(
  addon: SearchAddon,
  state: SearchState,
  direction: "next" | "previous",
  incremental = false,
): boolean {
  if (!state.query) {
    addon.clearDecorations();
    return true;
  }
  try {
    const options = searchOptions(state, incremental);
    if (direction === "next") addon.findNext(state.query, options);
    else addon.findPrevious(state.query, options);
    return true;
  } catch {
    return false;
  }
}

export function resultText(state: SearchState): string {
  if (state.regexError) return "Invalid regex";
  if (!state.query) return "";
  if (state.resultCount === 0) return "No results";
  return `${state.resultIndex + 1} of ${state.resultCount}`;
}

interface Props {
  addon: SearchAddon;
  state: SearchState;
  /** Applies a change to the search state; the result count comes from the add-on's reports. */
  onChange(patch: Partial<SearchState>): void;
  /** Escape or the close button: closes and clears. */
  onClose(): void;
  /** The focus left the bar: closes, keeping the query. */
  onBlur(): void;
}

export function TerminalSearchBar({ addon, state, onChange, onClose, onBlur }: Props) {
  const inputRef = useRef<HTMLInputElement>(null);
  const barRef = useRef<HTMLDivElement>(null);
  const stateRef = useRef(state);
  stateRef.current = state;

  // Opening focuses and selects the query and searches for it again.
  useEffect(() => {
    inputRef.current?.focus();
    inputRef.current?.select();
    const ok = runSearch(addon, stateRef.current, "next");
    if (!ok) onChange({ regexError: true });
  }, [addon]);

  const search = (next: SearchState, direction: "next" | "previous", incremental: boolean) => {
    const { query, caseSensitive, regex, wholeWord } = next;
    // The options first: the add-on reports the new count while it searches.
    onChange({ query, caseSensitive, regex, wholeWord });
    const ok = runSearch(addon, next, direction, incremental);
    onChange({ regexError: query ? !ok : false, ...(query ? {} : { resultIndex: -1, resultCount: 0 }) });
  };

  const toggle = (key: "caseSensitive" | "regex" | "wholeWord") => {
    search({ ...state, [key]: !state[key] }, "next", false);
  };

  return (
    <div
      ref={barRef}
      className="terminal-search-bar"
      onBlur={(e) => {
        if (!barRef.current?.contains(e.relatedTarget as Node | null)) onBlur();
      }}
      onMouseDown={(e) => e.stopPropagation()}
      onClick={(e) => e.stopPropagation()}
    >
      <input
        ref={inputRef}
        className={`terminal-search-input${state.regexError ? " regex-error" : ""}`}
        placeholder="Find..."
        value={state.query}
        onChange={(e) => search({ ...state, query: e.target.value }, "next", true)}
        onKeyDown={(e) => {
          e.stopPropagation();
          if (e.key === "Escape") {
            e.preventDefault();
            onClose();
          } else if (e.key === "Enter") {
            e.preventDefault();
            search(state, e.shiftKey ? "previous" : "next", false);
          } else if (e.altKey && !e.ctrlKey && !e.metaKey) {
            const key = e.code === "KeyC" ? "caseSensitive" : e.code === "KeyR" ? "regex" : e.code === "KeyW" ? "wholeWord" : null;
            if (key) {
              e.preventDefault();
              toggle(key);
            }
          }
        }}
      />
      <span className="terminal-search-count">{resultText(state)}</span>
      <button
        className={`terminal-search-toggle${state.caseSensitive ? " active" : ""}`}
        title="Match Case (Alt+C)"
        onClick={() => toggle("caseSensitive")}
      >
        Aa
      </button>
      <button
        className={`terminal-search-toggle${state.regex ? " active" : ""}`}
        title="Use Regular Expression (Alt+R)"
        onClick={() => toggle("regex")}
      >
        .*
      </button>
      <button
        className={`terminal-search-toggle${state.wholeWord ? " active" : ""}`}
        title="Match Whole Word (Alt+W)"
        onClick={() => toggle("wholeWord")}
      >
        W
      </button>
      <button className="terminal-search-nav" title="Previous Match (Shift+Enter)" onClick={() => search(state, "previous", false)}>
        ↑
      </button>
      <button className="terminal-search-nav" title="Next Match (Enter)" onClick={() => search(state, "next", false)}>
        ↓
      </button>
      <button className="terminal-search-close" title="Close (Escape)" onClick={onClose}>
        ×
      </button>
    </div>
  );
}
