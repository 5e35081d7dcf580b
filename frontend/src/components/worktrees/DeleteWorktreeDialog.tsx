import { useEffect, useState } from "react";
import { createPortal } from "react-dom";
import { isInShell } from "../../lib/env";
import { invoke } from "../../lib/shell/core";
import { failureText } from "./branchName";

interface Props {
  branchName: string;
  rootPath: string;
  /** Resolves once deleted; a rejection (git kept the folder) is shown here. */
  onDelete(deleteBranch: boolean): Promise<void>;
  onClose(): void;
}

/** Asks before removing a worktree's folder and, when ticked, its branch. */
export function DeleteWorktreeDialog({ branchName, rootPath, onDelete, onClose }: Props) {
  const [deleteBranch, setDeleteBranch] = useState(false);
  const [unmerged, setUnmerged] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!isInShell()) return;
    let live = true;
    invoke<boolean>("git_is_branch_merged", { rootPath, branchName }).then(
      (merged) => live && setUnmerged(!merged),
      () => live && setUnmerged(true),
    );
    return () => {
      live = false;
    };
  }, [rootPath, branchName]);

  const confirm = async () => {
    setDeleting(true);
    setError(null);
    try {
      await onDelete(deleteBranch);
      onClose();
    } catch (failure) {
      setError(failureText(failure, "Failed to delete worktree"));
      setDeleting(false);
    }
  };

  return createPortal(
    <div className="worktree-delete-backdrop" onClick={() => !deleting && onClose()}>
      <div className="worktree-delete-dialog" role="dialog" onClick={(e) => e.stopPropagation()}>
        <p className="worktree-delete-question">
          Delete worktree <strong>{branchName}</strong>?
        </p>
        <p className="worktree-delete-detail">This will remove the worktree directory.</p>
        <label className="worktree-delete-branch">
          <input type="checkbox" checked={deleteBranch} onChange={(e) => setDeleteBranch(e.target.checked)} />
          Also delete the branch
        </label>
        {deleteBranch && unmerged && (
          <p className="worktree-delete-warning">This branch contains changes that were never merged.</p>
        )}
        {error && <pre className="worktree-delete-error">{error}</pre>}
        <div className="worktree-delete-actions">
          <button className="worktree-dialog-btn" disabled={deleting} onClick={onClose}>
            Cancel
          </button>
          <button className="worktree-dialog-btn danger" disabled={deleting} onClick={() => void confirm()}>
            Delete
          </button>
        </div>
      </div>
    </div>,
    document.body,
  );
}
