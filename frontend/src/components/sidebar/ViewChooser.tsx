import { ChevronDown, GitFork, LayoutPanelTop, List } from "lucide-react";
import { useRef, useState } from "react";
import { useClickOutside } from "../../hooks/useClickOutside";
import { useSettingsStore, type ExpandedDetailMode } from "../../stores/settingsStore";

interface Props {
  /** The detail mode in force (panes while worktrees are off). */
  detailMode: ExpandedDetailMode;
  offerWorktrees: boolean;
}

/** Compact view, detail view and the caret that chooses the detail view. */
export function ViewChooser({ detailMode, offerWorktrees }: Props) {
  const mode = useSettingsStore((s) => s.projectViewMode);
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  useClickOutside([box], () => setOpen(false), open);
  const choose = (next: ExpandedDetailMode) => {
    useSettingsStore.getState().setExpandedDetailMode(next);
    setOpen(false);
  };
  return (
    <div className="view-chooser" ref={box}>
      <button
        type="button"
        className={`section-action-btn${mode === "compact" ? " active" : ""}`}
        title="Compact view"
        onClick={() => useSettingsStore.getState().setProjectViewMode("compact")}
      >
        <List size={13} />
      </button>
      <button
        type="button"
        className={`section-action-btn${mode === "expanded" ? " active" : ""}`}
        title={detailMode === "worktrees" ? "Detail view (Worktrees)" : "Detail view (Panes)"}
        onClick={() => useSettingsStore.getState().setProjectViewMode("expanded")}
      >
        {detailMode === "worktrees" ? <GitFork size={13} /> : <LayoutPanelTop size={13} />}
      </button>
      <button type="button" className="section-action-btn view-caret" title="Choose detail view" onClick={() => setOpen((v) => !v)}>
        <ChevronDown size={11} />
      </button>
      {open && (
        <div className="view-chooser-menu">
          <button type="button" className={`context-menu-item${detailMode === "panes" ? " selected" : ""}`} onClick={() => choose("panes")}>
            Panes
          </button>
          {offerWorktrees && (
            <button
              type="button"
              className={`context-menu-item${detailMode === "worktrees" ? " selected" : ""}`}
              onClick={() => choose("worktrees")}
            >
              Worktrees
            </button>
          )}
        </div>
      )}
    </div>
  );
}
