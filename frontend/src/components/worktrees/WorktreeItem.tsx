import { useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { Code, GitFork, GitMerge, Pencil, Play, Star, Trash2, ExternalLink, Zap, FolderOpen } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { ContextMenuFrame } from "../ContextMenuFrame";
import { useContextMenu } from "../../hooks/useContextMenu";
import { runCommand } from "../../lib/commands";
import { getAllPanes } from "../../lib/layoutTree";
import { sendPaneCommands } from "../../lib/paneCommands";
import { useProjectStore } from "../../stores/projectStore";
import { useSettingsStore } from "../../stores/settingsStore";
import { useWorktreeStore, type WorktreeConfig } from "../../stores/worktreeStore";
import { checkBranchName, failureText } from "./branchName";
import { DeleteWorktreeDialog } from "./DeleteWorktreeDialog";

/** Attempts of "Run all commands" while the new tab's terminals start. */
const RUN_ATTEMPTS = 4;

export interface WorktreeItemProps {
  worktree: WorktreeConfig;
  projectId: string;
  rootPath: string;
  isOpen: boolean;
  isActive: boolean;
  hasAnyCommands: boolean;
  isStarred: boolean;
  onToggleStar?(): void;
  onOpen(): Promise<void> | void;
  /** Resolves once deleted; rejects when git kept the folder. */
  onDelete(deleteBranch: boolean): Promise<void>;
  onMerge(): void;
}

/** One worktree of the section: opens it, runs its commands, renames, merges and deletes it. */
export function WorktreeItem(props: WorktreeItemProps) {
  const { worktree, projectId, rootPath, isOpen, isActive, hasAnyCommands, isStarred, onToggleStar, onOpen } = props;
  const detached = useWorktreeStore((s) => s.detachedStates[worktree.id] ?? null);
  const hasEditor = useSettingsStore((s) => s.preferredEditor !== null);
  const menu = useContextMenu();
  const [renaming, setRenaming] = useState(false);
  const [renameError, setRenameError] = useState<string | null>(null);
  const [deleting, setDeleting] = useState(false);
  const { attributes, listeners, setNodeRef, transform, transition, isDragging } = useSortable({ id: worktree.id });

  const runAll = async () => {
    await onOpen();
    const project = useProjectStore.getState().projects.find((p) => p.id === projectId);
    const layout = worktree.layout ?? project?.layout;
    if (!layout) return;
    const panes = getAllPanes(layout.root)
      .filter((p) => p.command)
      .map((p) => ({ id: p.id, command: p.command! }));
    await sendPaneCommands(worktree.id, panes, RUN_ATTEMPTS);
  };

  const openInNewWindow = () => {
    const project = useProjectStore.getState().projects.find((p) => p.id === projectId);
    void runCommand("Failed to open worktree window:", "create_window", {
      projectId,
      projectName: project?.name ?? "Project",
      worktreeId: worktree.id,
    });
  };

  const classes = ["worktree-item", isActive ? "active" : isOpen ? "open" : "", isDragging ? "dragging" : ""];
  const menuItem = (label: string, icon: React.ReactNode, action: () => void, className = "") => (
    <button
      className={`context-menu-item ${className}`}
      onClick={() => {
        menu.close();
        action();
      }}
    >
      <span className="context-menu-icon">{icon}</span>
      <span className="context-menu-text">{label}</span>
    </button>
  );

  return (
    <>
      <div
        ref={setNodeRef}
        style={{ transform: CSS.Transform.toString(transform), transition }}
        className={classes.filter(Boolean).join(" ")}
        title={worktree.path}
        data-worktree-id={worktree.id}
        onClick={() => !renaming && void onOpen()}
        onContextMenu={menu.open}
      >
        <span className="worktree-drag-handle" {...attributes} {...listeners} onClick={(e) => e.stopPropagation()}>
          <GitFork size={13} />
        </span>
        {renaming ? (
          <RenameField
            initial={worktree.branchName}
            onDone={() => setRenaming(false)}
            onError={setRenameError}
            worktreeId={worktree.id}
          />
        ) : (
          <span className="worktree-name">
            {worktree.branchName}
            {detached && <span className="worktree-detached">{` (${detached})`}</span>}
          </span>
        )}
        {!renaming && (
          <span className="worktree-actions" onClick={(e) => e.stopPropagation()}>
            {onToggleStar && (
              <button
                className={`worktree-action-btn${isStarred ? " starred" : ""}`}
                title={isStarred ? "Unstar worktree" : "Star worktree"}
                onClick={onToggleStar}
              >
                <Star size={12} fill={isStarred ? "currentColor" : "none"} />
              </button>
            )}
            {hasAnyCommands && (
              <button className="worktree-action-btn" title="Run all commands" onClick={() => void runAll()}>
                <Play size={12} />
              </button>
            )}
            {hasEditor && (
              <button
                className="worktree-action-btn"
                title="Open in editor"
                onClick={() => void useSettingsStore.getState().openInEditor(worktree.path)}
              >
                <Code size={12} />
              </button>
            )}
          </span>
        )}
      </div>
      {renameError && <div className="worktree-add-error">{renameError}</div>}
      {menu.position && (
        <ContextMenuFrame position={menu.position} menuRef={menu.menuRef} className="project-context-menu">
          {menuItem("Open", <FolderOpen size={13} />, () => void onOpen())}
          {menuItem("Open in New Window", <ExternalLink size={13} />, openInNewWindow)}
          {hasAnyCommands &&
            (isOpen
              ? menuItem("Run Commands", <Play size={13} />, () => void runAll())
              : menuItem("Quick Launch", <Zap size={13} />, () => void runAll()))}
          <div className="context-menu-separator" />
          {menuItem(isStarred ? "Unstar" : "Star", <Star size={13} />, () =>
            void useWorktreeStore.getState().toggleStarWorktree(worktree.id),
          )}
          {menuItem("Rename Branch", <Pencil size={13} />, () => {
            setRenameError(null);
            setRenaming(true);
          })}
          {menuItem("Merge Into...", <GitMerge size={13} />, props.onMerge)}
          <div className="context-menu-separator" />
          {menuItem("Delete Worktree", <Trash2 size={13} />, () => setDeleting(true), "danger")}
        </ContextMenuFrame>
      )}
      {deleting && (
        <DeleteWorktreeDialog
          branchName={worktree.branchName}
          rootPath={rootPath}
          onDelete={props.onDelete}
          onClose={() => setDeleting(false)}
        />
      )}
    </>
  );
}

function RenameField({
  initial,
  worktreeId,
  onDone,
  onError,
}: {
  initial: string;
  worktreeId: string;
  onDone(): void;
  onError(text: string | null): void;
}) {
  const [value, setValue] = useState(initial);
  const ref = useRef<HTMLInputElement>(null);
  useEffect(() => {
    ref.current?.focus();
    ref.current?.select();
  }, []);

  const commit = async () => {
    const checked = checkBranchName(value);
    if ("error" in checked) {
      onError(checked.error);
      return;
    }
    if (checked.name === initial) {
      onError(null);
      onDone();
      return;
    }
    try {
      await useWorktreeStore.getState().renameWorktree(worktreeId, checked.name);
      onError(null);
      onDone();
    } catch (failure) {
      onError(failureText(failure, "Failed to rename"));
    }
  };

  return (
    <input
      ref={ref}
      className="worktree-rename-input"
      value={value}
      onClick={(e) => e.stopPropagation()}
      onChange={(e) => {
        setValue(e.target.value);
        onError(null);
      }}
      onKeyDown={(e) => {
        e.stopPropagation();
        if (e.key === "Enter") void commit();
        else if (e.key === "Escape") {
          onError(null);
          onDone();
        }
      }}
    />
  );
}
