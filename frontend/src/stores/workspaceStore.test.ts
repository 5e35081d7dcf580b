import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, settle, type FakeShell } from "../test/fakeShell";
import { worktreeLists } from "../test/records";
import type { ProjectConfig } from "../types/projects";
import type { Workspace } from "./workspaceStore";

let ws: typeof import("./workspaceStore");
let projects: typeof import("./projectStore");
let settings: typeof import("./settingsStore");
let worktrees: typeof import("./worktreeStore");
let notices: typeof import("../lib/notices");
let shell: FakeShell;
let errors: ReturnType<typeof vi.spyOn>;

const store = () => ws.useWorkspaceStore.getState();
const tabIds = () => store().workspaces.map((t) => t.id);

function project(id: string, extra: Partial<ProjectConfig> = {}): ProjectConfig {
  return {
    id,
    name: id,
    rootPath: `/src/${id}`,
    layout: { root: { type: "split", id: `${id}-s`, direction: "vertical", ratio: 0.5, children: [{ type: "pane", id: "p1" }, { type: "pane", id: "p2" }] } },
    createdAt: "t",
    updatedAt: "t",
    ...extra,
  };
}

function tab(id: string, projectId = id, extra: Partial<Workspace> = {}): Workspace {
  return { id, projectId, sessions: [], isActive: true, ...extra };
}

async function boot(label = "main", search = "") {
  window.history.replaceState({}, "", `/${search}`);
  vi.resetModules();
  shell = installFakeShell(label);
  ws = await import("./workspaceStore");
  projects = await import("./projectStore");
  settings = await import("./settingsStore");
  worktrees = await import("./worktreeStore");
  notices = await import("../lib/notices");
}

beforeEach(async () => {
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
  await boot();
});
afterEach(() => {
  vi.useRealTimers();
  shell.uninstall();
  errors.mockRestore();
  window.history.replaceState({}, "", "/");
});

describe("loadWorkspaces", () => {
  it("main window: replaces the tabs with the saved list and sends the tab order, saving nothing", async () => {
    shell.handle("get_workspaces", () => ({
      workspaces: [
        { id: "t1", projectId: "a", isActive: true },
        { id: "t2", projectId: "a", worktreeId: "w1", worktreePath: "/src/.worktrees/x", isActive: false },
      ],
      activeWorkspaceId: "t2",
    }));
    await store().loadWorkspaces();
    await settle();
    expect(store().workspaces).toEqual([
      tab("t1", "a"),
      tab("t2", "a", { worktreeId: "w1", worktreePath: "/src/.worktrees/x", isActive: false }),
    ]);
    expect(store().activeWorkspaceId).toBe("t2");
    expect(shell.sequence()).toEqual(["get_workspaces", "registry_set_tab_order", "emit:tab-order-changed"]);
    expect(shell.argsOf("registry_set_tab_order")).toEqual([{ windowLabel: "main", projectIds: ["a", "w1"] }]);
    expect(shell.emitted("tab-order-changed")).toEqual([{ source: "main" }]);
  });

  it.each(["?project=a", "?projects=a,b", "?notes=true"])("a window at %s neither loads nor saves the list", async (search) => {
    await boot("group-1", search);
    await store().loadWorkspaces();
    store().createWorkspaceDirectly("a");
    store().setActiveWorkspace(tabIds()[0]);
    await settle();
    expect(shell.sequence()).toEqual(["registry_set_tab_order", "emit:tab-order-changed"]);
  });

  it("keeps the tabs when loading fails", async () => {
    ws.useWorkspaceStore.setState({ workspaces: [tab("t1", "a")] });
    shell.handle("get_workspaces", () => {
      throw "no";
    });
    await store().loadWorkspaces();
    expect(tabIds()).toEqual(["t1"]);
    expect(errors).toHaveBeenCalledWith("Failed to load workspaces:", "no");
  });
});

describe("opening", () => {
  it("claims a new project's key, adds the tab, saves and sends the order", async () => {
    await store().openProject("a");
    await settle();
    const [opened] = store().workspaces;
    expect(opened).toMatchObject({ projectId: "a", sessions: [], isActive: true });
    expect(store().activeWorkspaceId).toBe(opened.id);
    expect(shell.sequence()).toEqual(["registry_try_claim", "save_workspaces", "registry_set_tab_order", "emit:tab-order-changed"]);
    expect(shell.argsOf("registry_try_claim")).toEqual([{ projectId: "a", windowLabel: "main" }]);
    expect(shell.argsOf("save_workspaces")).toEqual([
      { data: { workspaces: [{ id: opened.id, projectId: "a", isActive: true }], activeWorkspaceId: opened.id } },
    ]);
  });

  it("only activates a project whose plain tab is open: nothing saved, no order sent", async () => {
    ws.useWorkspaceStore.setState({ workspaces: [tab("t1", "a"), tab("t2", "b")], activeWorkspaceId: "t2" });
    await store().openProject("a");
    await settle();
    expect(store().activeWorkspaceId).toBe("t1");
    expect(shell.calls).toEqual([]);
  });

  it.each([
    ["a known project sends its session ids", [project("a")], ["a-p1", "a-p2"]],
    ["an unknown project sends none", [], null],
  ])("asks the holding window to hand the tab over: %s", async (_, list, sessionIds) => {
    projects.useProjectStore.setState({ projects: list });
    shell.handle("registry_try_claim", () => "group-5");
    await store().openProject("a");
    await settle();
    expect(store().workspaces).toEqual([]);
    expect(shell.argsOf("transfer_tab_to_window")).toEqual([
      { projectId: "a", worktreeId: null, sourceWindow: "group-5", targetWindow: "main", sessionIds },
    ]);
  });

  it("opens the tab here when the registry check or the transfer fails", async () => {
    shell.handle("registry_try_claim", () => "group-5");
    shell.handle("transfer_tab_to_window", () => {
      throw "No owner found for tab key a";
    });
    await store().openProject("a");
    expect(store().workspaces.map((t) => t.projectId)).toEqual(["a"]);
    expect(errors).toHaveBeenCalledWith("Registry check failed:", "No owner found for tab key a");
  });

  it("two overlapping opens of one project make one tab", async () => {
    await Promise.all([store().openProject("a"), store().openProject("a")]);
    expect(store().workspaces).toHaveLength(1);
  });

  it("two overlapping opens of one worktree make one tab", async () => {
    await Promise.all([store().openWorktree("a", "w1"), store().openWorktree("a", "w1")]);
    expect(store().workspaces).toHaveLength(1);
    expect(store().activeWorkspaceId).toBe(store().workspaces[0].id);
  });

  it("opens a worktree tab with its folder, beside the project's plain tab", async () => {
    ws.useWorkspaceStore.setState({ workspaces: [tab("t1", "a")], activeWorkspaceId: "t1" });
    worktrees.useWorktreeStore.setState({ worktrees: worktreeLists([{ id: "w1", projectId: "a", path: "/src/.worktrees/feat" }]) });
    await store().openWorktree("a", "w1");
    await settle();
    expect(store().workspaces[1]).toMatchObject({ projectId: "a", worktreeId: "w1", worktreePath: "/src/.worktrees/feat" });
    expect(shell.argsOf("registry_try_claim")).toEqual([{ projectId: "w1", windowLabel: "main" }]);
    expect(shell.argsOf("registry_set_tab_order")).toEqual([{ windowLabel: "main", projectIds: ["a", "w1"] }]);
  });

  it.each([
    ["with the worktree's layout when project and layout are known", true, ["w1-p1", "w1-p2"]],
    ["with none when the project is unknown", false, null],
  ])("moves a worktree tab from its holder %s", async (_, projectKnown, sessionIds) => {
    projects.useProjectStore.setState({ projects: projectKnown ? [project("a")] : [] });
    worktrees.useWorktreeStore.setState({ worktrees: worktreeLists([{ id: "w1", projectId: "a", path: "/w", layout: project("a").layout }]) });
    shell.handle("registry_try_claim", () => "project-aaaaaaaa-1");
    await store().openWorktree("a", "w1");
    expect(store().workspaces).toEqual([]);
    expect(shell.argsOf("transfer_tab_to_window")).toEqual([
      { projectId: "a", worktreeId: "w1", sourceWindow: "project-aaaaaaaa-1", targetWindow: "main", sessionIds },
    ]);
  });

  it("openGroup opens the projects not yet open and activates the first of them", async () => {
    ws.useWorkspaceStore.setState({ workspaces: [tab("t1", "a")], activeWorkspaceId: "t1" });
    await store().openGroup(["a", "b", "c"]);
    expect(store().workspaces.map((t) => t.projectId)).toEqual(["a", "b", "c"]);
    expect(store().activeWorkspaceId).toBe(store().workspaces[1].id);
  });

  it("openGroup with every project open changes nothing", async () => {
    ws.useWorkspaceStore.setState({ workspaces: [tab("t1", "a"), tab("t2", "b")], activeWorkspaceId: "t2" });
    await store().openGroup(["a", "b"]);
    expect(store()).toMatchObject({ activeWorkspaceId: "t2" });
    expect(shell.calls).toEqual([]);
  });

  it("createWorkspaceDirectly adds or activates a tab without claiming or saving", async () => {
    store().createWorkspaceDirectly("a", true);
    store().createWorkspaceDirectly("b");
    store().createWorkspaceDirectly("a");
    await settle();
    expect(store().workspaces.map((t) => [t.projectId, t.isTemporary])).toEqual([["a", true], ["b", undefined]]);
    expect(store().activeWorkspaceId).toBe(store().workspaces[0].id);
    // One tab order per added tab; no claim and no save.
    expect(shell.argsOf("registry_set_tab_order").map((a) => a.projectIds)).toEqual([["a"], ["a", "b"]]);
    expect(new Set(shell.sequence())).toEqual(new Set(["registry_set_tab_order", "emit:tab-order-changed"]));
  });
});

describe("temporary projects", () => {
  it.each([
    ["the default project root", "/work", () => {}, "/work"],
    ["the home folder", null, (s: FakeShell) => s.handle("plugin:path|resolve_directory", () => "/home/me"), "/home/me"],
    ["/tmp when the home folder is unavailable", null, (s: FakeShell) => s.handle("plugin:path|resolve_directory", () => { throw "no home"; }), "/tmp"],
  ])("a new temporary tab starts in %s and claims, saves and sends nothing", async (_, root, prepare, expected) => {
    settings.useSettingsStore.setState({ defaultProjectRoot: root });
    prepare(shell);
    await store().openTemporaryProject();
    await settle();
    const [created] = projects.useProjectStore.getState().projects;
    expect(created).toMatchObject({ name: "Untitled", rootPath: expected, terminalMode: "embedded", isTemporary: true });
    expect(created.layout.root.type).toBe("pane");
    expect(store().workspaces).toEqual([tab(store().activeWorkspaceId!, created.id, { isTemporary: true })]);
    expect(shell.sequence().filter((c) => c !== "plugin:path|resolve_directory")).toEqual(["save_project", "emit:projects-changed"]);
  });

  it("outside the shell a temporary tab starts in /tmp", async () => {
    shell.uninstall();
    await store().openTemporaryProject();
    expect(projects.useProjectStore.getState().projects[0].rootPath).toBe("/tmp");
  });

  it("are never saved until made ordinary", async () => {
    vi.useFakeTimers(); // the project's own save is debounced
    projects.useProjectStore.setState({ projects: [project("a", { isTemporary: true })] });
    ws.useWorkspaceStore.setState({ workspaces: [tab("t1", "a", { isTemporary: true })], activeWorkspaceId: "t1" });
    store().setActiveWorkspace("t1");
    store().saveTemporaryProject("t1");
    await settle();
    expect(shell.argsOf("save_workspaces").map((a) => a.data.workspaces.map((w: Workspace) => w.id))).toEqual([[], ["t1"]]);
    expect(projects.useProjectStore.getState().projects[0].isTemporary).toBe(false);
    await vi.advanceTimersByTimeAsync(300);
    expect(shell.argsOf("save_project").map((a) => a.config.isTemporary)).toEqual([false]);
  });
});

describe("closing", () => {
  const three = () => ["t1", "t2", "t3"].map((id, i) => tab(id, `p${i + 1}`));

  it.each([
    ["the active first tab: the new first", "t1", "t1", "t2"],
    ["the active second tab: the one before", "t2", "t2", "t1"],
    ["the active last tab: the one before", "t3", "t3", "t2"],
    ["an inactive tab: the active stays", "t1", "t3", "t1"],
  ])("closing %s", async (_, active, closed, expected) => {
    ws.useWorkspaceStore.setState({ workspaces: three(), activeWorkspaceId: active });
    await store().closeWorkspace(closed);
    expect(store().activeWorkspaceId).toBe(expected);
  });

  it("closing the last tab leaves no active tab", async () => {
    ws.useWorkspaceStore.setState({ workspaces: [tab("t1", "a")], activeWorkspaceId: "t1" });
    await store().closeWorkspace("t1");
    expect(store()).toMatchObject({ workspaces: [], activeWorkspaceId: null });
  });

  it("releases the tab key (the worktree id for a worktree tab), saves and sends the order", async () => {
    ws.useWorkspaceStore.setState({ workspaces: [tab("t1", "a"), tab("t2", "a", { worktreeId: "w1" })], activeWorkspaceId: "t2" });
    await store().closeWorkspace("t2");
    await settle();
    expect(shell.sequence()).toEqual(["registry_release", "save_workspaces", "registry_set_tab_order", "emit:tab-order-changed"]);
    expect(shell.argsOf("registry_release")).toEqual([{ projectId: "w1", windowLabel: "main" }]);
    expect(shell.argsOf("registry_set_tab_order")).toEqual([{ windowLabel: "main", projectIds: ["a"] }]);
  });

  it("deletes a closed tab's temporary project, unless the tab moves to another window", async () => {
    projects.useProjectStore.setState({ projects: [project("a", { isTemporary: true }), project("b", { isTemporary: true })] });
    ws.useWorkspaceStore.setState({ workspaces: [tab("t1", "a"), tab("t2", "b")] });
    await store().closeWorkspace("t1");
    await store().closeWorkspace("t2", { keepTemporaryProject: true });
    await settle();
    expect(shell.argsOf("delete_project")).toEqual([{ id: "a" }]);
    expect(projects.useProjectStore.getState().projects.map((p) => p.id)).toEqual(["b"]);
  });

  it("a tab that went to another window is removed without release or deletion; an emptied window closes", async () => {
    await boot("project-aaaaaaaa-1", "?project=a");
    projects.useProjectStore.setState({ projects: [project("a", { isTemporary: true })] });
    ws.useWorkspaceStore.setState({ workspaces: [tab("t1", "a"), tab("t2", "a", { worktreeId: "w1" })], activeWorkspaceId: "t2" });
    await store().closeWorkspaceByWorktreeId("w1");
    expect(store().activeWorkspaceId).toBe("t1");
    await store().closeWorkspaceByProjectId("a");
    await store().closeWorkspaceByProjectId("a");
    await settle();
    expect(shell.sequence()).toEqual([
      "registry_set_tab_order",
      "registry_set_tab_order",
      "close_window",
      "emit:tab-order-changed",
      "emit:tab-order-changed",
    ]);
    expect(projects.useProjectStore.getState().projects).toHaveLength(1);
  });

  it("logs a failed window close", async () => {
    ws.useWorkspaceStore.setState({ workspaces: [tab("t1", "a")] });
    shell.handle("close_window", () => {
      throw "gone";
    });
    await store().closeWorkspaceByProjectId("a");
    expect(errors).toHaveBeenCalledWith("Failed to close empty window:", "gone");
  });
});

describe("order and activation", () => {
  beforeEach(() => {
    ws.useWorkspaceStore.setState({ workspaces: ["a", "b", "c"].map((id) => tab(id)), activeWorkspaceId: "a" });
  });

  it.each([
    ["before the target", "c", "a", ["c", "a", "b"]],
    ["before a later target", "a", "c", ["b", "a", "c"]],
    ["to the end", "a", "__end__", ["b", "c", "a"]],
    ["onto an unknown target: unchanged", "a", "zz", ["a", "b", "c"]],
    ["an unknown tab: unchanged", "zz", "a", ["a", "b", "c"]],
  ])("reorderWorkspaces moves a tab %s, then saves and sends the order", async (_, moved, target, order) => {
    store().reorderWorkspaces(moved, target);
    await settle();
    expect(tabIds()).toEqual(order);
    expect(shell.sequence()).toEqual(["save_workspaces", "registry_set_tab_order", "emit:tab-order-changed"]);
    expect(shell.argsOf("registry_set_tab_order")[0].projectIds).toEqual(order);
  });

  it("reordering a tab onto itself does nothing", async () => {
    store().reorderWorkspaces("a", "a");
    await settle();
    expect(shell.calls).toEqual([]);
  });

  it("the sender of tab-order-changed re-reads the global order", async () => {
    shell.handle("registry_get_global_tab_order", () => [["main", "b"], ["main", "a"], ["main", "c"]]);
    const orders: unknown[] = [];
    await notices.listenForTabOrder((order) => orders.push(order));
    store().reorderWorkspaces("b", "a");
    await settle();
    expect(orders).toEqual([[["main", "b"], ["main", "a"], ["main", "c"]]]);
  });

  it("a failed registry call sends no notice", async () => {
    shell.handle("registry_set_tab_order", () => {
      throw "Registry not initialized";
    });
    store().reorderWorkspaces("b", "a");
    await settle();
    expect(shell.emitted("tab-order-changed")).toEqual([]);
    expect(errors).toHaveBeenCalledWith("Failed to sync tab order:", "Registry not initialized");
  });

  it("setActiveWorkspace and updateWorktreeId save; nothing sends the order", async () => {
    store().setActiveWorkspace("b");
    store().updateWorktreeId("c", "w9");
    await settle();
    expect(shell.sequence()).toEqual(["save_workspaces", "save_workspaces"]);
    expect(shell.argsOf("save_workspaces")[1].data).toEqual({
      workspaces: [
        { id: "a", projectId: "a", isActive: true },
        { id: "b", projectId: "b", isActive: true },
        { id: "c", projectId: "c", worktreeId: "w9", isActive: true },
      ],
      activeWorkspaceId: "b",
    });
  });
});

describe("panes and sessions", () => {
  beforeEach(() => {
    ws.useWorkspaceStore.setState({ workspaces: [tab("t1", "a", { worktreeId: "w1" })], activeWorkspaceId: "t1" });
  });

  it("announces the focused pane's session id", async () => {
    store().setFocusedPaneId("p2");
    store().setFocusedPaneId(null);
    await settle();
    expect(store().focusedPaneId).toBeNull();
    expect(shell.emitted("focused-pane-changed")).toEqual([{ sessionId: "w1-p2" }]);
  });

  it("types a command into the focused terminal, then Return 10 ms later", async () => {
    vi.useFakeTimers();
    store().setFocusedPaneId("p1");
    const running = store().runInFocusedTerminal("npm test");
    await vi.advanceTimersByTimeAsync(9);
    expect(shell.argsOf("pty_write")).toEqual([{ sessionId: "w1-p1", data: "npm test" }]);
    await vi.advanceTimersByTimeAsync(1);
    await running;
    expect(shell.argsOf("pty_write")).toEqual([
      { sessionId: "w1-p1", data: "npm test" },
      { sessionId: "w1-p1", data: "\r" },
    ]);
  });

  it("does nothing without a focused pane and logs a failed write", async () => {
    await store().runInFocusedTerminal("ls");
    expect(shell.calls).toEqual([]);
    ws.useWorkspaceStore.setState({ focusedPaneId: "p1" });
    shell.handle("pty_write", () => {
      throw "Session w1-p1 not found";
    });
    await store().runInFocusedTerminal("ls");
    expect(shell.argsOf("pty_write")).toHaveLength(1);
    expect(errors).toHaveBeenCalledWith("Failed to run command:", "Session w1-p1 not found");
  });

  it("adds and removes session records", () => {
    const id = store().addSession("t1", { kind: "shell" });
    expect(store().workspaces[0].sessions).toEqual([{ id, kind: "shell" }]);
    store().removeSession("t1", id);
    expect(store().workspaces[0].sessions).toEqual([]);
  });
});

describe("outside the shell", () => {
  it("works in memory only", async () => {
    shell.uninstall();
    await store().openProject("a");
    store().reorderWorkspaces(tabIds()[0], "__end__");
    store().setFocusedPaneId("p");
    await store().closeWorkspace(tabIds()[0]);
    await settle();
    expect(store().workspaces).toEqual([]);
    expect(shell.calls).toEqual([]);
  });
});
