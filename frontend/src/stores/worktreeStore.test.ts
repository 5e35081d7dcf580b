import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { settle, useFakeShell } from "../test/fakeShell";
import { tabRecord } from "../test/records";
import { useWorkspaceStore } from "./workspaceStore";
import {
  WORKTREES_CHANGED,
  WorktreeRemovalRefused,
  initWorktreeSync,
  useWorktreeStore,
  type GitWorktreeInfo,
  type WorktreeConfig,
} from "./worktreeStore";

const fx = useFakeShell("main");
const initial = useWorktreeStore.getState();
const store = () => useWorktreeStore.getState();

const info = (path: string, branchName = path.slice(1)): GitWorktreeInfo => ({
  branchName,
  path,
  head: "abc",
  isBare: false,
  isDetached: false,
  isRebasing: false,
});

/** A stand-in repository and record table that the fake commands share. */
let gitList: GitWorktreeInfo[];
let table: WorktreeConfig[];

/** Holds each git list call until released, to overlap reconciliations. */
let gate: { open: Promise<void>; release(): void } | null;
const hold = () => {
  let release = () => {};
  const open = new Promise<void>((resolve) => (release = resolve));
  gate = { open, release };
};

beforeEach(() => {
  gitList = [];
  table = [];
  gate = null;
  useWorktreeStore.setState({ ...initial, worktrees: {}, detachedStates: {}, watchedProjects: new Set() });
  useWorkspaceStore.setState({ workspaces: [], activeWorkspaceId: null });
  fx.shell.handle("git_worktree_list", async () => {
    const answer = [...gitList];
    await gate?.open;
    return answer;
  });
  fx.shell.handle("list_worktrees", ({ projectId }) => table.filter((r) => r.projectId === projectId));
  fx.shell.handle("save_worktree", ({ config }) => {
    table = [...table.filter((r) => r.id !== config.id), config];
  });
  fx.shell.handle("delete_worktree", ({ id }) => {
    table = table.filter((r) => r.id !== id);
  });
  fx.shell.handle("git_worktree_add", ({ branchName }) => {
    const added = info(`/wt/${branchName}`, branchName);
    gitList.push(added);
    return added;
  });
});
afterEach(() => useWorktreeStore.setState(initial));

const rows = () => store().getWorktreesForProject("p").map((w) => w.path);

describe("reconciliation", () => {
  it("joins a running reconciliation instead of starting another", async () => {
    gitList = [info("/wt/a")];
    hold();
    const calls = [store().loadWorktrees("p", "/r"), store().loadWorktrees("p", "/r"), store().loadWorktrees("p", "/r")];
    gate!.release();
    await Promise.all(calls);
    await settle();
    expect(fx.shell.argsOf("git_worktree_list")).toHaveLength(1);
    expect(rows()).toEqual(["/wt/a"]);
    expect(table).toHaveLength(1);
  });

  it("runs once more after a change notice that came while one ran, and makes one record per worktree", async () => {
    hold();
    const first = store().loadWorktrees("p", "/r");
    await vi.waitFor(() => expect(fx.shell.argsOf("git_worktree_list")).toHaveLength(1));
    // git's list changed after the running one read it
    gitList = [info("/wt/a")];
    const news = [store().syncWorktrees("p", "/r"), store().syncWorktrees("p", "/r"), store().loadWorktrees("p", "/r")];
    gate!.release();
    await Promise.all([first, ...news]);
    await settle();
    expect(fx.shell.argsOf("git_worktree_list")).toHaveLength(2);
    expect(rows()).toEqual(["/wt/a"]);
    expect(table.map((r) => r.path)).toEqual(["/wt/a"]);
  });

  it("keeps a non-empty list when git fails, else falls back to the stored records", async () => {
    fx.shell.handle("git_worktree_list", () => {
      throw "git worktree list failed: fatal: not a git repository\n";
    });
    table = [{ id: "1", projectId: "p", branchName: "a", path: "/wt/a", layout: null, createdAt: "", updatedAt: "" }];
    await store().loadWorktrees("p", "/r");
    expect(rows()).toEqual(["/wt/a"]);
    table = [];
    await store().loadWorktrees("p", "/r");
    expect(rows()).toEqual(["/wt/a"]);
    expect(fx.shell.argsOf("delete_worktree")).toEqual([]);
  });

  it("re-points a tab at the record kept for its folder", async () => {
    useWorkspaceStore.setState({ workspaces: [tabRecord("t", "p", { worktreeId: "gone", worktreePath: "/wt/a" })] });
    gitList = [info("/wt/a")];
    await store().loadWorktrees("p", "/r");
    const id = store().getWorktreesForProject("p")[0].id;
    expect(useWorkspaceStore.getState().workspaces[0].worktreeId).toBe(id);
  });
});

describe("creating", () => {
  it("makes exactly one row when git's change notice arrives while it runs", async () => {
    initWorktreeSync(() => "/r");
    await store().loadWorktrees("p", "/r");
    fx.shell.handle("git_worktree_add", ({ branchName }) => {
      const added = info(`/wt/${branchName}`, branchName);
      gitList.push(added);
      fx.shell.deliver(WORKTREES_CHANGED, { rootPath: "/r" });
      return added;
    });
    const created = await store().createWorktree("p", "/r", "feat/x");
    await settle();
    expect(rows()).toEqual(["/wt/feat/x"]);
    expect(table.map((r) => r.id)).toEqual([created.id]);
    expect(fx.shell.emitted("worktrees-db-changed")).toEqual([{ projectId: "p", source: "main" }]);
    expect(fx.shell.argsOf("git_worktree_add")).toEqual([{ rootPath: "/r", branchName: "feat/x" }]);
  });

  it("rejects with git's text and leaves the list as it was", async () => {
    fx.shell.handle("git_worktree_add", () => {
      throw "git worktree add failed: fatal: invalid reference: nope\n";
    });
    await expect(store().createWorktree("p", "/r", "x", "nope")).rejects.toBe(
      "git worktree add failed: fatal: invalid reference: nope\n",
    );
    expect(rows()).toEqual([]);
  });
});

describe("deleting", () => {
  const record: WorktreeConfig = { id: "1", projectId: "p", branchName: "feat", path: "/wt/feat", layout: null, createdAt: "", updatedAt: "" };
  beforeEach(() => {
    table = [record];
    useWorktreeStore.setState({ worktrees: { p: [record] } });
  });

  it.each([
    ["git removes the folder", null, true, ["git_worktree_remove", "git_branch_delete", "delete_worktree"]],
    ["git fails but the folder is already gone", false, true, ["git_worktree_remove", "check_path", "git_branch_delete", "delete_worktree"]],
    ["git refuses and the folder is still there", true, false, ["git_worktree_remove", "check_path"]],
  ] as const)("when %s", async (_, folderExists, removed, sequence) => {
    if (folderExists !== null) {
      fx.shell.handle("git_worktree_remove", () => {
        throw "git worktree remove failed: fatal: cannot remove a locked working tree\n";
      });
      fx.shell.handle("check_path", () => ({ exists: folderExists, is_directory: folderExists }));
    }
    const done = store().deleteWorktree("1", "/r", "/wt/feat", true, "feat");
    if (removed) await done;
    else await expect(done).rejects.toEqual(new WorktreeRemovalRefused("git worktree remove failed: fatal: cannot remove a locked working tree\n"));
    expect(fx.shell.sequence().filter((c) => !c.startsWith("emit"))).toEqual(sequence);
    expect(rows()).toEqual(removed ? [] : ["/wt/feat"]);
    expect(table).toHaveLength(removed ? 0 : 1);
  });
});

describe("records", () => {
  const r = (id: string): WorktreeConfig => ({ id, projectId: "p", branchName: id, path: `/wt/${id}`, layout: null, createdAt: "", updatedAt: "" });
  beforeEach(() => useWorktreeStore.setState({ worktrees: { p: [r("a"), r("b"), r("c")] } }));

  it.each([
    ["moves a row to the target's place", "c", "a", ["c", "a", "b"], true],
    ["moves down as well", "a", "b", ["b", "a", "c"], true],
    ["does nothing for a drop onto itself", "b", "b", ["a", "b", "c"], false],
    ["does nothing for an unknown id", "x", "a", ["a", "b", "c"], false],
  ])("reorder %s", async (_, active, over, order, saved) => {
    await store().reorderWorktrees("p", active, over);
    expect(store().getWorktreesForProject("p").map((w) => w.id)).toEqual(order);
    expect(fx.shell.argsOf("save_worktrees_order").map((a) => a.worktrees.map((w: WorktreeConfig) => w.id))).toEqual(
      saved ? [order] : [],
    );
  });

  it("saves a layout once, 300 ms after the last change", async () => {
    vi.useFakeTimers();
    try {
      const layout = (id: string) => ({ root: { type: "pane" as const, id } });
      store().updateWorktreeLayout("a", layout("1"));
      await vi.advanceTimersByTimeAsync(200);
      store().updateWorktreeLayout("a", layout("2"));
      await vi.advanceTimersByTimeAsync(299);
      expect(fx.shell.argsOf("save_worktree")).toEqual([]);
      await vi.advanceTimersByTimeAsync(1);
      expect(fx.shell.argsOf("save_worktree").map((a) => a.config.layout)).toEqual([layout("2")]);
    } finally {
      vi.useRealTimers();
    }
  });
});
