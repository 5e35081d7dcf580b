import { act, renderHook } from "@testing-library/react";
import type { DragEvent } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { settle, useFakeShell } from "../../test/fakeShell";
import { tabRecord } from "../../test/records";
import { getAllPanes, type PaneLayout } from "../../lib/layoutTree";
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
      transferId: "pane-transfer-7",
    },
    OWN,
  );
  await act(settle);
};

beforeEach(() => {
  useWorkspaceStore.setState({ workspaces: [tabRecord("t1", "pa"), tabRecord("t2", "pb", { worktreeId: "wt-7" })], activeWorkspaceId: "t1" });
});

describe("a pane arriving from another window", () => {
  const steps = () => fx.shell.calls.filter((c) => c.cmd.includes("pane")).map((c) => `${c.cmd} ${JSON.stringify(c.args)}`);

  it("takes the moved shell under this tab's name, shows the pane, then lets the source give it up", async () => {
    const grid = mount("pa", { root: { type: "pane", id: "a" } });
    let shownWhenFinished: string[] = [];
    fx.shell.handle("finish_pane_transfer", () => {
      const root = grid.layout().root;
      shownWhenFinished = root.type === "split" ? root.children.map((c) => c.id) : [root.id];
    });
    await receive({ id: "moved", label: "Server", command: "npm start", workingDir: "sub" });
    expect(steps()).toEqual([
      'take_transferred_pane {"transferId":"pane-transfer-7","sessionId":"pa-moved"}',
      'finish_pane_transfer {"transferId":"pane-transfer-7","inserted":true}',
    ]);
    expect(shownWhenFinished).toEqual(["a", "moved"]);
    const root = grid.layout().root;
    expect(root.type === "split" && root.children[1]).toEqual({ type: "pane", id: "moved", label: "Server", command: "npm start" });
  });

  it("is taken by a worktree tab when that tab is active, and only by the active tab's grid", async () => {
    const project = mount("pa", { root: { type: "pane", id: "a" } });
    const worktree = mount("wt-7", { root: { type: "pane", id: "w" } });
    useWorkspaceStore.setState({ activeWorkspaceId: "t2" });
    await receive({ id: "moved" });
    expect(project.saved).toEqual([]);
    expect(worktree.saved).toHaveLength(1);
    expect(fx.shell.argsOf("take_transferred_pane")).toEqual([{ transferId: "pane-transfer-7", sessionId: "wt-7-moved" }]);
  });

  it.each([["not json"], [{ label: "no id" }], [null]])("declines pane data of the wrong shape: %j", async (data) => {
    const grid = mount("pa", { root: { type: "pane", id: "a" } });
    await receive(data);
    expect(grid.saved).toEqual([]);
    expect(steps()).toEqual(['finish_pane_transfer {"transferId":"pane-transfer-7","inserted":false}']);
    expect(fx.errors).toHaveBeenCalled();
  });

  it("shows nothing when the shell cannot be taken, and takes the pane out again when the transfer ended meanwhile", async () => {
    const grid = mount("pa", { root: { type: "pane", id: "a" } });
    fx.shell.handle("take_transferred_pane", () => {
      throw "No pane transfer pane-transfer-7 waits for window project-pa-1";
    });
    await receive({ id: "moved" });
    expect(grid.saved).toEqual([]);
    expect(fx.shell.argsOf("finish_pane_transfer")).toEqual([]);

    fx.shell.handle("take_transferred_pane", () => null);
    fx.shell.handle("finish_pane_transfer", () => {
      throw "No pane transfer pane-transfer-7 waits for window project-pa-1";
    });
    await receive({ id: "moved" });
    expect(grid.saved.map((l) => getAllPanes(l.root).map((p) => p.id))).toEqual([["a", "moved"], ["a"]]);
  });
});

describe("a pane dragged out onto another window", () => {
  const dragOut = async (grid: ReturnType<typeof mount>) => {
    const header = document.createElement("div");
    const event = {
      clientX: 10,
      clientY: 10,
      currentTarget: header,
      dataTransfer: { setData: vi.fn(), setDragImage: vi.fn(), types: [] as string[], effectAllowed: "" },
    } as unknown as DragEvent<HTMLElement>;
    act(() => grid.view.result.current.onHeaderDragStart("a", event));
    // The polled cursor stands over another window.
    await vi.waitFor(() => expect(fx.shell.argsOf("plugin:event|emit_to").some((a) => a.event === "pane-drag-hover")).toBe(true));
    await act(() => grid.view.result.current.onHeaderDragEnd("a"));
  };

  beforeEach(() => {
    fx.shell.handle("get_cursor_position", () => [900, 700]);
    fx.shell.handle("plugin:window|inner_position", () => ({ x: 0, y: 0 }));
    fx.shell.handle("get_window_at_position", () => "project-pt-2");
    fx.shell.handle("registry_get_global_tab_order", () => [["project-pt-2", "pt"]]);
  });

  it("stays until the transfer is answered, and goes only when the target has it", async () => {
    const grid = mount("pa", { root: { type: "split", id: "s", direction: "vertical", ratio: 0.5, children: [{ type: "pane", id: "a" }, { type: "pane", id: "b" }] } });
    let answer: (value: null) => void = () => {};
    fx.shell.handle("transfer_pane_to_window", () => new Promise((resolve) => (answer = resolve)));
    const ending = dragOut(grid);
    await vi.waitFor(() => expect(fx.shell.argsOf("transfer_pane_to_window")).toHaveLength(1));
    expect(grid.saved).toEqual([]);
    answer(null);
    await ending;
    await act(settle);
    expect(getAllPanes(grid.layout().root).map((p) => p.id)).toEqual(["b"]);
  });

  it("stays when the target window could not take it or did not answer in time", async () => {
    const grid = mount("pa", { root: { type: "split", id: "s", direction: "vertical", ratio: 0.5, children: [{ type: "pane", id: "a" }, { type: "pane", id: "b" }] } });
    fx.shell.handle("transfer_pane_to_window", () => {
      throw "The window project-pt-2 did not take the pane in time";
    });
    await dragOut(grid);
    await act(settle);
    expect(grid.saved).toEqual([]);
    expect(fx.errors).toHaveBeenCalledWith("Failed to handle external pane drop:", "The window project-pt-2 did not take the pane in time");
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
