// The merge dialog's decisions, apart from its view: which branches it
// offers, which target it starts with, and which state an answer leads to.

export type MergeState = "loading" | "ready" | "dirty" | "main-dirty" | "merging" | "success" | "conflict" | "error";

export interface MergeResult {
  success: boolean;
  message: string;
  hasConflicts: boolean;
  conflictFiles: string[];
}

export interface MergeStatus {
  state: MergeState;
  message: string;
  conflictFiles: string[];
}

/** Every branch but the source's; the main worktree's branch is the target unless it is the source. */
export function mergeChoices(branches: string[], mainBranch: string, sourceBranch: string) {
  const choices = branches.filter((b) => b !== sourceBranch);
  const target = mainBranch !== sourceBranch ? mainBranch : (choices[0] ?? "");
  return { choices, target };
}

/** Where the dialog stands once both worktrees' status is known. */
export function readiness(sourceBranch: string, sourceStatus: string[], mainStatus: string[]): MergeStatus {
  if (sourceStatus.length > 0) {
    return {
      state: "dirty",
      message: `The worktree "${sourceBranch}" has ${sourceStatus.length} uncommitted change(s). Commit or stash them before merging.`,
      conflictFiles: [],
    };
  }
  if (mainStatus.length > 0) {
    return {
      state: "main-dirty",
      message: `The main worktree has ${mainStatus.length} uncommitted change(s). Commit or stash them before merging — the merge temporarily uses the main worktree.`,
      conflictFiles: [],
    };
  }
  return { state: "ready", message: "", conflictFiles: [] };
}

/** Where a merge's answer leaves the dialog. */
export function outcome(result: MergeResult): MergeStatus {
  if (result.success) return { state: "success", message: result.message, conflictFiles: [] };
  if (result.hasConflicts) return { state: "conflict", message: result.message, conflictFiles: result.conflictFiles };
  return { state: "error", message: result.message, conflictFiles: [] };
}

/** Only a ready dialog with a chosen source and a non-blank target merges. */
export function canMerge(state: MergeState, hasSource: boolean, target: string): boolean {
  return state === "ready" && hasSource && target.trim() !== "";
}
