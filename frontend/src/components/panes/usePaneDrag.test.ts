import { act, renderHook } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { settle, useFakeShell } from "../../test/fakeShell";
import { tabRecord } from "../../test/records";
import type { PaneLayout } from "../../lib/layoutTree";
import { useWorkspaceStore } from "../../stores/workspaceStore";
import { usePaneDrag } from "./usePaneDrag";

const OWN = "project-pa-1";
const fx = useFakeShell(OWN);

function mount(tabKey: string, start: PaneLayout) {
  let layout = start;
  const saved: PaneLayout[] = [];
  const view = renderHook(() =>
    usePaneDrag({
      tabKey,
      rootPath: "/src/pa",
      layout: () => layout,
      saveLayout: (next) => {
        layout = next;
        saved.push(next);
      },
      focusPane: vi.fn(),
      restoreMaximized: vi.fn(),
    }),
  );
  return { view, saved, layout: () => layout };
}

const receive = async (paneData: unknown) => {
  fx.shell.deliver(
    "pane-receive",
    {
      paneId: "moved",
      paneData: typeof paneData === "string" ? paneData : JSON.stringify(paneData),
      oldSessionId: "pz-moved",
      newSessionId: "pz-moved",
      sourceProjectId: "pz",
    },
    OWN,
  );
  await act(settle);
};

beforeEach(() => {
  useWorkspaceStore.setState({ workspaces: [tabRecord("t1", "pa"), tabRecord("t2", "pb", { worktreeId: "wt-7" })], activeWorkspaceId: "t1" });
});

describe("a pane arriving from another window", () => {
  it("takes over the moved shell under this tab's name before showing the pane", async () => {
    const grid = mount("pa", { root: { type: "pane", id: "a" } });
    await receive({ id: "moved", label: "Server", command: "npm start", workingDir: "sub" });
    expect(fx.shell.argsOf("pty_rename_session")).toEqual([{ oldSessionId: "pz-moved", newSessionId: "pa-moved" }]);
    const root = grid.layout().root;
    expect(root.type === "split" && root.children.map((c) => c.id)).toEqual(["a", "moved"]);
    expect(root.type === "split" && root.children[1]).toEqual({ type: "pane", id: "moved", label: "Server", command: "npm start" });
  });

  it("is taken by a worktree tab when that tab is active, and only by the active tab's grid", async () => {
    const project = mount("pa", { root: { type: "pane", id: "a" } });
    const worktree = mount("wt-7", { root: { type: "pane", id: "w" } });
    useWorkspaceStore.setState({ activeWorkspaceId: "t2" });
    await receive({ id: "moved" });
    expect(project.saved).toEqual([]);
    expect(worktree.saved).toHaveLength(1);
    expect(fx.shell.argsOf("pty_rename_session")).toEqual([{ oldSessionId: "pz-moved", newSessionId: "wt-7-moved" }]);
  });

  it.each([["not json"], [{ label: "no id" }], [null]])("ignores pane data of the wrong shape: %j", async (data) => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const grid = mount("pa", { root: { type: "pane", id: "a" } });
    await receive(data);
    expect(grid.saved).toEqual([]);
    expect(fx.shell.argsOf("pty_rename_session")).toEqual([]);
    expect(errors).toHaveBeenCalled();
  });
});

describe("a pane that left for another window", () => {
  it("is removed from its tab, which falls back to one new pane when it was the last", async () => {
    const grid = mount("pa", { root: { type: "pane", id: "a" } });
    fx.shell.deliver("pane-remove", { paneId: "gone", sourceProjectId: "pa" }, OWN);
    expect(grid.saved).toEqual([]);
    fx.shell.deliver("pane-remove", { paneId: "a", sourceProjectId: "pa" }, OWN);
    const root = grid.layout().root;
    expect(root.type === "pane" && root.id !== "a" && root.label).toBe("Terminal");
  });
});
