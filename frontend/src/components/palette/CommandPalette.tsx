import { useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { useSettingsStore } from "../../stores/settingsStore";
import { useWorkspaceStore } from "../../stores/workspaceStore";
import type { ProjectConfig } from "../../types/projects";
import "./commandPalette.css";
import { buildPaletteEntries, filterEntries, moveSelection } from "./paletteEntries";

const FOCUS_DELAY_MS = 50;

export interface CommandPaletteProps {
  isOpen: boolean;
  onClose: () => void;
  projects: ProjectConfig[];
  onNewProject: () => void;
  onScanFolder?: () => void;
}

export function CommandPalette({ isOpen, onClose, projects, onNewProject, onScanFolder }: CommandPaletteProps) {
  const tabs = useWorkspaceStore((s) => s.workspaces);
  const minimalMode = useSettingsStore((s) => s.minimalMode);
  const presentationMode = useSettingsStore((s) => s.presentationMode);
  const [query, setQuery] = useState("");
  const [selected, setSelected] = useState(0);
  const inputRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLDivElement>(null);

  const entries = useMemo(
    () =>
      buildPaletteEntries(
        { projects, tabs, minimalMode, presentationMode },
        {
          openProject: (id) => void useWorkspaceStore.getState().openProject(id),
          activateTab: (id) => useWorkspaceStore.getState().setActiveWorkspace(id),
          onNewProject,
          onScanFolder,
          toggleMinimalView: () => useSettingsStore.getState().toggleMinimalMode(),
          togglePresentation: () => useSettingsStore.getState().togglePresentationMode(),
          close: onClose,
        },
      ),
    [projects, tabs, minimalMode, presentationMode, onNewProject, onScanFolder, onClose],
  );
  const shown = useMemo(() => filterEntries(entries, query), [entries, query]);

  // Before the palette is drawn, so that it never shows the last query.
  useLayoutEffect(() => {
    if (!isOpen) return;
    setQuery("");
    setSelected(0);
    const timer = setTimeout(() => inputRef.current?.focus(), FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [isOpen]);

  useEffect(() => setSelected(0), [shown.length]);

  useEffect(() => {
    listRef.current?.children[selected]?.scrollIntoView?.({ block: "nearest" });
  }, [selected, shown.length]);

  if (!isOpen) return null;

  const onKeyDown = (event: KeyboardEvent) => {
    switch (event.key) {
      case "ArrowDown":
      case "ArrowUp":
        setSelected((i) => moveSelection(i, shown.length, event.key as "ArrowDown" | "ArrowUp"));
        break;
      case "Enter":
        shown[selected]?.action();
        break;
      case "Escape":
        onClose();
        break;
      default:
        return;
    }
    event.preventDefault();
    event.stopPropagation();
  };

  return (
    <div className="command-palette-overlay" onClick={(event) => event.target === event.currentTarget && onClose()}>
      <div className="command-palette" onKeyDown={onKeyDown}>
        <div className="command-palette-input-row">
          <span className="command-palette-search-icon">🔍</span>
          <input
            ref={inputRef}
            className="command-palette-input"
            placeholder="Search projects or actions..."
            value={query}
            onChange={(event) => setQuery(event.target.value)}
          />
          <kbd className="command-palette-hint">esc</kbd>
        </div>
        <div ref={listRef} className="command-palette-list">
          {shown.map((entry, i) => (
            <div
              key={entry.id}
              data-entry-id={entry.id}
              className={`command-palette-item${i === selected ? " selected" : ""}`}
              onMouseMove={() => i !== selected && setSelected(i)}
              onClick={entry.action}
            >
              <span className="command-palette-item-icon">{entry.icon}</span>
              <span className="command-palette-item-text">
                <span className="command-palette-item-label">{entry.label}</span>
                {entry.description && <span className="command-palette-item-description">{entry.description}</span>}
              </span>
              <span className="command-palette-item-type">{entry.type}</span>
            </div>
          ))}
          {shown.length === 0 && <div className="command-palette-empty">No results found</div>}
        </div>
        <div className="command-palette-footer">
          <span>
            <kbd>↑↓</kbd> navigate
          </span>
          <span>
            <kbd>↵</kbd> select
          </span>
          <span>
            <kbd>esc</kbd> close
          </span>
        </div>
      </div>
    </div>
  );
}
