import { describe, expect, it } from "vitest";
import { canMerge, mergeChoices, outcome, readiness, type MergeState } from "./mergeState";

describe("merge dialog state", () => {
  it.each([
    ["targets the main worktree's branch", ["main", "feat", "dev"], "main", "feat", ["main", "dev"], "main"],
    ["takes the first other branch when the main worktree is on the source", ["main", "feat", "dev"], "feat", "feat", ["main", "dev"], "main"],
    ["has no target when no other branch exists", ["feat"], "feat", "feat", [], ""],
  ])("%s", (_, branches, main, source, choices, target) => {
    expect(mergeChoices(branches, main, source)).toEqual({ choices, target });
  });

  it.each([
    [["M  a", " M b"], [], "dirty", 'The worktree "feat/x" has 2 uncommitted change(s). Commit or stash them before merging.'],
    [["?? a"], ["M c"], "dirty", 'The worktree "feat/x" has 1 uncommitted change(s). Commit or stash them before merging.'],
    [[], [" M c", "?? d", "?? e"], "main-dirty", "The main worktree has 3 uncommitted change(s). Commit or stash them before merging — the merge temporarily uses the main worktree."],
    [[], [], "ready", ""],
  ])("source %j and main %j give %s", (source, main, state, message) => {
    expect(readiness("feat/x", source, main)).toEqual({ state, message, conflictFiles: [] });
  });

  it.each([
    [{ success: true, message: "Successfully merged 'a' into 'b'.", hasConflicts: false, conflictFiles: [] }, "success", []],
    [{ success: false, message: "Merge conflicts detected", hasConflicts: true, conflictFiles: ["x.txt", "y.txt"] }, "conflict", ["x.txt", "y.txt"]],
    [{ success: false, message: "Source and target branch are the same.", hasConflicts: false, conflictFiles: [] }, "error", []],
  ])("a merge answer leads to %#", (result, state, files) => {
    expect(outcome(result)).toEqual({ state, message: result.message, conflictFiles: files });
  });

  it.each<[MergeState, boolean, string, boolean]>([
    ["ready", true, "main", true],
    ["ready", true, "   ", false],
    ["ready", false, "main", false],
    ["dirty", true, "main", false],
    ["main-dirty", true, "main", false],
    ["loading", true, "main", false],
    ["success", true, "main", false],
  ])("merging allowed in %s with source %s and target %j: %s", (state, source, target, allowed) => {
    expect(canMerge(state, source, target)).toBe(allowed);
  });
});
