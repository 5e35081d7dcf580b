import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "../../test/fakeShell";
import { stepGlobalTab, stepLocalTab } from "./tabNavigation";
import { tabRecord } from "../../test/records";

describe("stepping between tabs", () => {
  it.each([
    [["a", "b", "c"], "b", "next", "c"],
    [["a", "b", "c"], "c", "next", "a"],
    [["a", "b", "c"], "a", "previous", "c"],
    [["a", "b", "c"], null, "next", "a"],
    [["a", "b", "c"], null, "previous", "c"],
    [["a", "b", "c"], "gone", "previous", "c"],
    [[], null, "next", null],
  ] as const)("in the window: %j from %s going %s → %s", (tabs, active, direction, target) => {
    expect(stepLocalTab([...tabs], active, direction)).toBe(target);
  });

  const order: [string, string][] = [
    ["main", "p1"],
    ["main", "w1"],
    ["project-x", "p2"],
  ];
  it.each([
    [["main", "w1"], "next", ["project-x", "p2"]],
    [["project-x", "p2"], "next", ["main", "p1"]],
    [["main", "p1"], "previous", ["project-x", "p2"]],
    [null, "next", ["main", "p1"]],
    [null, "previous", ["project-x", "p2"]],
  ] as const)("across windows: from %j going %s → %j", (own, direction, target) => {
    expect(stepGlobalTab(order, own ? [own[0], own[1]] : null, direction)).toEqual(target);
  });
});

describe("global navigation and pop-out", () => {
  let shell: FakeShell;
  let nav: typeof import("./tabNavigation");
  let ws: typeof import("../../stores/workspaceStore");
  let projects: typeof import("../../stores/projectStore");

  const tab = tabRecord;

  beforeEach(async () => {
    vi.resetModules();
    shell = installFakeShell("main");
    nav = await import("./tabNavigation");
    ws = await import("../../stores/workspaceStore");
    projects = await import("../../stores/projectStore");
    projects.useProjectStore.setState({
      projects: [
        {
          id: "p1",
          name: "One",
          rootPath: "/src/one",
          layout: { root: { type: "split", id: "s", direction: "vertical", ratio: 0.5, children: [{ type: "pane", id: "a" }, { type: "pane", id: "b" }] } },
          createdAt: "t",
          updatedAt: "t",
          isTemporary: true,
        },
      ],
    });
    ws.useWorkspaceStore.setState({
      workspaces: [tab("t1", "p1", { isTemporary: true }), tab("t2", "p1", { worktreeId: "w1" })],
      activeWorkspaceId: "t1",
    });
    shell.handle("registry_get_global_tab_order", () => [
      ["main", "p1"],
      ["main", "w1"],
      ["project-x", "p2"],
    ]);
  });
  afterEach(() => shell.uninstall());

  it("a target in this window is activated here, a worktree key matching its tab", async () => {
    await nav.navigateGlobalTab("next");
    expect(ws.useWorkspaceStore.getState().activeWorkspaceId).toBe("t2");
    expect(shell.argsOf("navigate_to_tab")).toEqual([]);
  });

  it("a target in another window is reached through navigate_to_tab", async () => {
    ws.useWorkspaceStore.setState({ activeWorkspaceId: "t2" });
    await nav.navigateGlobalTab("next");
    expect(shell.argsOf("navigate_to_tab")).toEqual([{ windowLabel: "project-x", tabId: "p2" }]);
  });

  it("jumping past the last global tab does nothing", async () => {
    await nav.jumpToGlobalTab(4);
    await nav.jumpToGlobalTab(0);
    expect(shell.argsOf("navigate_to_tab")).toEqual([]);
    await nav.jumpToGlobalTab(3);
    expect(shell.argsOf("navigate_to_tab")).toEqual([{ windowLabel: "project-x", tabId: "p2" }]);
  });

  it("pop-out opens a window with the tab's sessions and removes the tab, keeping its temporary project", async () => {
    await nav.popOutActiveTab();
    expect(shell.argsOf("create_window")).toEqual([
      { projectId: "p1", projectName: "One", worktreeId: null, sessionIds: ["p1-a", "p1-b"], isTemporary: true },
    ]);
    expect(ws.useWorkspaceStore.getState().workspaces.map((t) => t.id)).toEqual(["t2"]);
    expect(shell.argsOf("delete_project")).toEqual([]);
    expect(projects.useProjectStore.getState().projects).toHaveLength(1);
  });

  it("a failed pop-out keeps the tab", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    shell.handle("create_window", () => {
      throw "no display";
    });
    await nav.popOutActiveTab();
    expect(ws.useWorkspaceStore.getState().workspaces.map((t) => t.id)).toEqual(["t1", "t2"]);
    expect(errors).toHaveBeenCalledWith("Failed to create window:", "no display");
    errors.mockRestore();
  });
});
