import { ArrowDown, CircleAlert, CircleCheck, TriangleAlert } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useClickOutside } from "../../hooks/useClickOutside";
import { isInShell } from "../../lib/env";
import { invoke } from "../../lib/shell/core";
import type { WorktreeConfig } from "../../stores/worktreeStore";
import { canMerge, mergeChoices, outcome, readiness, type MergeResult, type MergeStatus } from "./mergeState";
import "./worktrees.css";

interface Props {
  /** The chosen source, or none. */
  worktree: WorktreeConfig | null;
  worktrees: WorktreeConfig[];
  rootPath: string;
  onClose(): void;
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** Merges a worktree's branch into another branch through the main worktree. */
export function MergeDialog({ worktree, worktrees, rootPath, onClose }: Props) {
  const [sourceId, setSourceId] = useState(worktree?.id ?? "");
  const [status, setStatus] = useState<MergeStatus>({ state: "loading", message: "", conflictFiles: [] });
  const [choices, setChoices] = useState<string[]>([]);
  const [allBranches, setAllBranches] = useState<string[]>([]);
  const [mainBranch, setMainBranch] = useState("");
  const [target, setTarget] = useState("");
  const [dropOpen, setDropOpen] = useState(false);
  const fieldRef = useRef<HTMLInputElement>(null);
  const dropRef = useRef<HTMLDivElement>(null);
  const latestSource = useRef(sourceId);
  latestSource.current = sourceId;
  useClickOutside([fieldRef, dropRef], () => setDropOpen(false), dropOpen);

  const source = worktrees.find((w) => w.id === sourceId);
  const merging = status.state === "merging";

  useEffect(() => {
    if (!source || !isInShell()) return;
    const asked = source.id;
    setStatus({ state: "loading", message: "", conflictFiles: [] });
    Promise.all([
      invoke<string[]>("git_list_branches", { rootPath }),
      invoke<string>("git_current_branch", { path: rootPath }),
      invoke<string[]>("git_worktree_status", { worktreePath: source.path }),
      invoke<string[]>("git_worktree_status", { worktreePath: rootPath }),
    ]).then(
      ([branches, current, sourceStatus, mainStatus]) => {
        if (latestSource.current !== asked) return;
        const chosen = mergeChoices(branches, current, source.branchName);
        setAllBranches(branches);
        setChoices(chosen.choices);
        setMainBranch(current);
        setTarget(chosen.target);
        setStatus(readiness(source.branchName, sourceStatus, mainStatus));
      },
      (error) => {
        if (latestSource.current === asked) setStatus({ state: "error", message: errorText(error), conflictFiles: [] });
      },
    );
    // The source's identity is its id; a renamed record must not reload.
  }, [sourceId, rootPath]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape" && !merging) onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [merging, onClose]);

  const merge = async () => {
    if (!source) return;
    setStatus({ state: "merging", message: "", conflictFiles: [] });
    try {
      const result = await invoke<MergeResult>("git_worktree_merge", {
        rootPath,
        sourceBranch: source.branchName,
        targetBranch: target,
      });
      setStatus(outcome(result));
    } catch (error) {
      setStatus({ state: "error", message: errorText(error), conflictFiles: [] });
    }
  };

  const isNewBranch = target.trim() !== "" && !allBranches.includes(target);
  const done = status.state === "success";

  return createPortal(
    <div className="merge-dialog-backdrop" onClick={() => !merging && onClose()}>
      <div className="merge-dialog" role="dialog" onClick={(e) => e.stopPropagation()}>
        <div className="merge-dialog-header">
          <h3>Merge Branch</h3>
          <button className="merge-dialog-close" aria-label="Close" disabled={merging} onClick={onClose}>
            ×
          </button>
        </div>
        <label className="merge-field">
          <span className="merge-field-label">Source</span>
          <select value={sourceId} disabled={merging} onChange={(e) => setSourceId(e.target.value)}>
            <option value="">Select worktree...</option>
            {worktrees.map((w) => (
              <option key={w.id} value={w.id}>
                {w.branchName}
              </option>
            ))}
          </select>
        </label>
        <div className="merge-arrow">
          <ArrowDown size={16} />
        </div>
        <div className="merge-field">
          <span className="merge-field-label">Into</span>
          <input
            ref={fieldRef}
            className="merge-target-input"
            placeholder="Type branch name or select..."
            value={target}
            disabled={status.state === "loading" || merging}
            onFocus={() => setDropOpen(true)}
            onChange={(e) => {
              setTarget(e.target.value);
              setDropOpen(true);
            }}
            onKeyDown={(e) => {
              if (e.key === "Enter") {
                setDropOpen(false);
                e.currentTarget.blur();
              }
            }}
          />
          {dropOpen && choices.length > 0 && (
            <div ref={dropRef} className="merge-target-dropdown">
              {choices.map((branch) => (
                <button
                  key={branch}
                  className={`merge-target-option${branch === target ? " selected" : ""}`}
                  onClick={() => {
                    setTarget(branch);
                    setDropOpen(false);
                  }}
                >
                  {branch}
                  {branch === mainBranch && " (default)"}
                </button>
              ))}
            </div>
          )}
          {isNewBranch && <div className="merge-new-branch">New branch — will be created</div>}
        </div>
        <StateBanner status={status} />
        <div className="merge-dialog-actions">
          <button className="worktree-dialog-btn" disabled={merging} onClick={onClose}>
            {done ? "Done" : "Cancel"}
          </button>
          {!done && (
            <button
              className="worktree-dialog-btn primary"
              disabled={!canMerge(status.state, !!source, target)}
              onClick={() => void merge()}
            >
              {merging ? "Merging..." : "Merge"}
            </button>
          )}
        </div>
      </div>
    </div>,
    document.body,
  );
}

function StateBanner({ status }: { status: MergeStatus }) {
  switch (status.state) {
    case "dirty":
    case "main-dirty":
      return (
        <div className="merge-banner warning">
          <TriangleAlert size={14} />
          <span>{status.message}</span>
        </div>
      );
    case "error":
      return (
        <div className="merge-banner error">
          <CircleAlert size={14} />
          <span>{status.message}</span>
        </div>
      );
    case "success":
      return (
        <div className="merge-banner success">
          <CircleCheck size={14} />
          <span>{status.message}</span>
        </div>
      );
    case "conflict":
      return (
        <div className="merge-banner error">
          <CircleAlert size={14} />
          <div>
            <span>{status.message}</span>
            <ul className="merge-conflict-files">
              {status.conflictFiles.map((file) => (
                <li key={file}>{file}</li>
              ))}
            </ul>
          </div>
        </div>
      );
    default:
      return null;
  }
}
