import { describe, expect, it } from "vitest";
import { reconcile, type GitWorktreeInfo, type TabRef, type WorktreeConfig } from "./reconcile";

const NOW = "2026-12-17T12:00:00.000Z";

const git = (path: string, branchName = path, extra: Partial<GitWorktreeInfo> = {}): GitWorktreeInfo => ({
  branchName,
  path,
  head: "0123456789abcdef",
  isBare: false,
  isDetached: false,
  isRebasing: false,
  ...extra,
});

const rec = (id: string, path: string, branchName = path, extra: Partial<WorktreeConfig> = {}): WorktreeConfig => ({
  id,
  projectId: "p",
  branchName,
  path,
  layout: null,
  createdAt: "c",
  updatedAt: "u",
  ...extra,
});

function run(gitList: GitWorktreeInfo[], stored: WorktreeConfig[], tabs: TabRef[] = []) {
  let n = 0;
  return reconcile({ projectId: "p", git: gitList, stored, tabs, now: NOW, newId: () => `new${++n}` });
}

describe("reconcile", () => {
  it.each<[string, GitWorktreeInfo[], WorktreeConfig[], TabRef[], string[], string[], string[]]>([
    // name, git, stored, tabs, list ids, saved ids, deleted ids
    ["keeps what git still lists", [git("/a"), git("/b")], [rec("1", "/a"), rec("2", "/b")], [], ["1", "2"], [], []],
    ["keeps the stored order against git's", [git("/a"), git("/b"), git("/c")], [rec("3", "/c"), rec("1", "/a"), rec("2", "/b")], [], ["3", "1", "2"], [], []],
    ["adds new worktrees after the stored ones, in git's order", [git("/n2"), git("/a"), git("/n1")], [rec("1", "/a")], [], ["1", "new1", "new2"], ["new1", "new2"], []],
    ["deletes what git no longer lists", [git("/a")], [rec("1", "/a"), rec("2", "/gone")], [], ["1"], [], ["2"]],
    ["keeps a gone worktree that a tab shows, at the end", [git("/a"), git("/n")], [rec("2", "/gone"), rec("1", "/a")], [{ id: "t", worktreeId: "2" }], ["1", "new1", "2"], ["new1"], []],
    ["removes duplicates of one path, keeping the later record", [git("/a")], [rec("1", "/a"), rec("2", "/a")], [], ["2"], [], ["1"]],
    ["an empty git list deletes every record no tab shows", [], [rec("1", "/a")], [], [], [], ["1"]],
  ])("%s", (_, gitList, stored, tabs, listIds, savedIds, deletedIds) => {
    const result = run(gitList, stored, tabs);
    expect(result.list.map((r) => r.id)).toEqual(listIds);
    expect(result.saves.map((r) => r.id)).toEqual(savedIds);
    expect(result.deletes).toEqual(deletedIds);
  });

  it("updates a record whose branch git reports changed, keeping its layout and star", () => {
    const layout = { root: { type: "pane" as const, id: "x" } };
    const result = run([git("/a", "renamed")], [rec("1", "/a", "old", { layout, starred: true, sortOrder: 2 })]);
    const expected = rec("1", "/a", "renamed", { layout, starred: true, sortOrder: 2, updatedAt: NOW });
    expect(result.list).toEqual([expected]);
    expect(result.saves).toEqual([expected]);
  });

  it("creates a record with no layout, star or order, both times now", () => {
    expect(run([git("/n", "feat/x")], []).list).toEqual([
      { id: "new1", projectId: "p", branchName: "feat/x", path: "/n", layout: null, createdAt: NOW, updatedAt: NOW },
    ]);
  });

  it("keeps the stored branch of a detached worktree and notes its state", () => {
    const result = run(
      [git("/a", "(0123456)", { isDetached: true }), git("/b", "(0123456)", { isDetached: true, isRebasing: true }), git("/c", "main")],
      [rec("1", "/a", "feat"), rec("2", "/b", "fix")],
    );
    expect(result.list.map((r) => r.branchName)).toEqual(["feat", "fix", "main"]);
    expect(result.saves.map((r) => r.id)).toEqual(["new1"]);
    expect(result.detachedStates).toEqual({ "1": "detached", "2": "rebasing" });
  });

  it("stores a new detached worktree under git's text for its head", () => {
    const result = run([git("/d", "(0123456)", { isDetached: true })], []);
    expect(result.list[0].branchName).toBe("(0123456)");
    expect(result.detachedStates).toEqual({ new1: "detached" });
  });

  it("points tabs at the record now kept for their folder", () => {
    const tabs: TabRef[] = [
      { id: "lost", worktreeId: "old", worktreePath: "/a" },
      { id: "dup", worktreeId: "1", worktreePath: "/b" },
      { id: "fine", worktreeId: "2", worktreePath: "/b" },
      { id: "plain" },
      { id: "elsewhere", worktreeId: "x", worktreePath: "/other" },
    ];
    const result = run([git("/a"), git("/b")], [rec("1", "/b"), rec("2", "/b")], tabs);
    expect(result.list.map((r) => r.id)).toEqual(["2", "new1"]);
    expect(result.repoints).toEqual([
      ["lost", "new1"],
      ["dup", "2"],
    ]);
    expect(result.deletes).toEqual(["1"]);
  });
});
