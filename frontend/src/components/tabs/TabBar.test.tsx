import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { settle, useFakeShell } from "../../test/fakeShell";
import { useProjectStore } from "../../stores/projectStore";
import { useSettingsStore } from "../../stores/settingsStore";
import { useWorkspaceStore } from "../../stores/workspaceStore";
import { useWorktreeStore, type WorktreeRef } from "../../stores/worktreeStore";
import type { ProjectConfig } from "../../types/projects";
import { TabBar } from "./TabBar";
import { tabRecord, worktreeLists } from "../../test/records";

const OWN = "project-bbbb-2";

const project = (id: string, extra: Partial<ProjectConfig> = {}): ProjectConfig => ({
  id,
  name: id.toUpperCase(),
  rootPath: `/src/${id}`,
  layout: { root: { type: "pane", id: `${id}-pane` } },
  createdAt: "2026-01-01T00:00:00.000Z",
  updatedAt: "2026-01-01T00:00:00.000Z",
  ...extra,
});
const tab = tabRecord;

const fx = useFakeShell(OWN);
let records: WorktreeRef[] = [];
const detached = new Map<string, "detached" | "rebasing">();

beforeEach(() => {
  records = [];
  detached.clear();
  useProjectStore.setState({
    projects: [project("pa"), project("pb", { color: "#4ade80" }), project("pc", { groupId: "g1" })],
    groups: [{ id: "g1", name: "G", color: "#818cf8", createdAt: "", updatedAt: "" }],
  });
  useSettingsStore.setState({ crossWindowTabNumbering: true });
  useWorkspaceStore.setState({
    workspaces: [tab("t1", "pa"), tab("t2", "pb"), tab("t3", "pc")],
    activeWorkspaceId: "t1",
  });
  fx.shell.handle("registry_get_global_tab_order", () => [
    ["main", "x1"],
    ["main", "x2"],
    [OWN, "pa"],
    [OWN, "pb"],
    [OWN, "pc"],
  ]);
});
afterEach(() => {
  cleanup();
  useWorktreeStore.setState({ worktrees: {}, detachedStates: {} });
  vi.restoreAllMocks();
});

async function renderBar(props: Partial<Parameters<typeof TabBar>[0]> = {}) {
  useWorktreeStore.setState({ worktrees: worktreeLists(records), detachedStates: Object.fromEntries(detached) });
  const { projects, groups } = useProjectStore.getState();
  const view = render(<TabBar projects={projects} groups={groups} overlayActive={false} {...props} />);
  await act(settle);
  return view;
}

const shownTabs = () =>
  [...document.querySelectorAll<HTMLElement>(".tab[data-workspace-id]")].map((el) => ({
    id: el.dataset.workspaceId,
    index: el.querySelector(".tab-index")?.textContent,
    name: el.querySelector(".tab-name")?.textContent,
  }));

describe("TabBar labels", () => {
  it.each([
    ["an unknown worktree", [] as WorktreeRef[], null, " [...]"],
    ["a worktree found by id", [{ id: "w1", projectId: "pa", path: "/w/feat", branchName: "feat" }], null, " [feat]"],
    ["a worktree found by its path", [{ id: "w-new", projectId: "pa", path: "/w/feat", branchName: "feat" }], null, " [feat]"],
    ["a detached worktree", [{ id: "w1", projectId: "pa", path: "/w/feat", branchName: "feat" }], "detached", " [feat (detached)]"],
  ] as const)("%s", async (_, known, state, suffix) => {
    records = [...known];
    if (state) detached.set(known[0].id, state);
    useWorkspaceStore.setState({ workspaces: [tab("t1", "pa", { worktreeId: "w1", worktreePath: "/w/feat" })] });
    await renderBar();
    expect(document.querySelector(".tab-branch-name")?.textContent).toBe(suffix);
    expect(shownTabs()[0].name).toBe(`PA${suffix}`);
  });

  it("colours tabs by project, then group, and skips tabs of unknown projects", async () => {
    useWorkspaceStore.setState({ workspaces: [...useWorkspaceStore.getState().workspaces, tab("t4", "gone")] });
    await renderBar();
    const colors = [...document.querySelectorAll<HTMLElement>(".tab[data-workspace-id]")].map((el) =>
      el.style.getPropertyValue("--group-color"),
    );
    expect(colors).toEqual(["", "#4ade80", "#818cf8"]);
    expect(document.querySelector('[data-workspace-id="t2"]')?.getAttribute("title")).toBe(
      "PB - /src/pb\nCtrl+Alt+4 to switch\nDrag to reorder or move between windows",
    );
  });
});

describe("TabBar numbering", () => {
  it("numbers after the tabs of the windows before this one, and follows the global order", async () => {
    await renderBar();
    expect(shownTabs().map((t) => t.index)).toEqual(["3", "4", "5"]);

    // Another window closed a tab: every window re-reads the order on the notice.
    fx.shell.handle("registry_get_global_tab_order", () => [["main", "x1"], [OWN, "pa"], [OWN, "pb"], [OWN, "pc"]]);
    fx.shell.deliver("tab-order-changed", { source: "main" });
    await act(settle);
    expect(shownTabs().map((t) => t.index)).toEqual(["2", "3", "4"]);
  });

  it("starts at 1 and reads no order with numbering per window", async () => {
    useSettingsStore.setState({ crossWindowTabNumbering: false });
    await renderBar();
    fx.shell.deliver("tab-order-changed", { source: "main" });
    await act(settle);
    expect(shownTabs().map((t) => t.index)).toEqual(["1", "2", "3"]);
    expect(fx.shell.argsOf("registry_get_global_tab_order")).toEqual([]);
  });
});

describe("TabBar as a drop target of another window's tab", () => {
  // Tabs 100 px wide from x 10 with 10 px gaps, in a bar 800 px wide; the
  // window's page starts at (100, 50) on a screen of scale 2.
  beforeEach(() => {
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      const id = this.dataset.workspaceId;
      const index = ["t1", "t2", "t3"].indexOf(id ?? "");
      const box = id
        ? { left: 10 + 110 * index, right: 110 + 110 * index, top: 0, bottom: 36 }
        : this.classList.contains("tab-bar")
          ? { left: 0, right: 800, top: 0, bottom: 36 }
          : { left: 0, right: 0, top: 0, bottom: 0 };
      return { ...box, x: box.left, y: box.top, width: box.right - box.left, height: box.bottom - box.top, toJSON() {} } as DOMRect;
    });
    fx.shell.handle("plugin:window|inner_position", () => ({ x: 100, y: 50 }));
    useProjectStore.setState({ projects: [...useProjectStore.getState().projects, project("pn")] });
  });

  const hoverAt = async (pageX: number, pageY = 18, extra = {}) => {
    fx.shell.deliver("tab-drag-hover", { screenX: 100 + pageX * 2, screenY: 50 + pageY * 2, pixelScale: 2, titleBarOffset: 0, ...extra }, OWN);
    await act(settle);
  };
  const receive = async () => {
    fx.shell.deliver("tab-receive", { projectId: "pn" }, OWN);
    await act(settle);
  };
  const order = () => useWorkspaceStore.getState().workspaces.map((t) => t.projectId);

  it("places a tab hovering between the second and third tab before the third", async () => {
    await renderBar();
    await hoverAt(225, 18, { tabWidth: 120, offsetX: 20, offsetY: 10, projectName: "PN", highlightColor: "#f87171", tabIndex: 7 });
    expect(document.querySelector(".tab.drop-target")?.getAttribute("data-workspace-id")).toBe("t3");
    const preview = document.querySelector<HTMLElement>(".tab-drag-preview");
    expect(preview?.style.left).toBe("205px");
    expect(preview?.style.width).toBe("120px");
    expect(preview?.textContent).toBe("7PN");

    await receive();
    expect(order()).toEqual(["pa", "pb", "pn", "pc"]);
  });

  it("leaves a tab hovering right of the last one at the end, and forgets the target once used", async () => {
    await renderBar();
    await hoverAt(500);
    expect(document.querySelector(".tab-drop-end-indicator.active")).not.toBeNull();
    await receive();
    expect(order()).toEqual(["pa", "pb", "pc", "pn"]);
    // The arrival is saved with the window's tabs.
    const saved = fx.shell.argsOf("save_workspaces").at(-1);
    expect(saved?.data.workspaces.map((t: { projectId: string }) => t.projectId)).toEqual(["pa", "pb", "pc", "pn"]);

    fx.shell.deliver("tab-drag-leave", {}, OWN);
    await act(settle);
    expect(document.querySelector(".tab-drop-end-indicator.active")).toBeNull();
    expect(document.querySelector(".tab-drag-preview")).toBeNull();
  });

  it("uses the calibration another window sent when the hover carries none", async () => {
    await renderBar();
    fx.shell.deliver("tab-drag-calibration", { pixelScale: 1, titleBarOffset: 28 });
    fx.shell.deliver("tab-drag-hover", { screenX: 100 + 60, screenY: 50 + 28 + 18 }, OWN);
    await act(settle);
    expect(document.querySelector(".tab.drop-target")?.getAttribute("data-workspace-id")).toBe("t1");
  });
});

describe("TabBar reorder by drag", () => {
  beforeEach(() => {
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      const id = this.dataset.workspaceId;
      const index = ["t1", "t2", "t3"].indexOf(id ?? "");
      const box = id
        ? { left: 10 + 110 * index, right: 110 + 110 * index, top: 0, bottom: 36 }
        : { left: 0, right: 800, top: 0, bottom: 36 };
      return { ...box, x: box.left, y: box.top, width: box.right - box.left, height: box.bottom - box.top, toJSON() {} } as DOMRect;
    });
  });
  const tabEl = (id: string) => document.querySelector(`[data-workspace-id="${id}"]`)!;
  const order = () => useWorkspaceStore.getState().workspaces.map((t) => t.id);
  const pointer = (type: "pointerDown" | "pointerMove" | "pointerUp", target: Element | Window, x: number, y = 18) =>
    fireEvent[type](target, { pointerId: 1, button: 0, clientX: x, clientY: y });

  it.each([
    ["over the second tab: unchanged", 150, ["t1", "t2", "t3"]],
    ["over the third tab: second", 300, ["t2", "t1", "t3"]],
    ["past the last tab: last", 600, ["t2", "t3", "t1"]],
  ])("the first tab dragged %s", async (_, x, expected) => {
    await renderBar();
    pointer("pointerDown", tabEl("t1"), 60);
    pointer("pointerMove", window, x);
    expect(document.querySelector(".tab-bar.is-dragging")).not.toBeNull();
    expect(tabEl("t1").classList.contains("dragging")).toBe(true);
    expect(document.querySelector(".tab-drag-ghost")).not.toBeNull();
    expect(document.querySelectorAll(".tab[title]")).toHaveLength(0);
    pointer("pointerUp", window, x);
    await act(settle);
    expect(order()).toEqual(expected);
    expect(document.querySelector(".tab-bar.is-dragging, .tab-drag-ghost")).toBeNull();
    expect(document.querySelectorAll(".tab[title]")).toHaveLength(3);
  });

  it("takes a press that moved 5 px as a click, and a drag's release as no click", async () => {
    useWorkspaceStore.setState({ activeWorkspaceId: "t2" });
    await renderBar();
    pointer("pointerDown", tabEl("t1"), 60);
    pointer("pointerMove", window, 63, 22);
    expect(document.querySelector(".tab.dragging, .tab-drag-ghost")).toBeNull();
    pointer("pointerUp", window, 63, 22);
    fireEvent.click(tabEl("t1"));
    expect(useWorkspaceStore.getState().activeWorkspaceId).toBe("t1");

    pointer("pointerDown", tabEl("t3"), 280);
    pointer("pointerMove", window, 150);
    pointer("pointerUp", window, 150);
    fireEvent.click(tabEl("t3"));
    await act(settle);
    expect(order()).toEqual(["t1", "t3", "t2"]);
    expect(useWorkspaceStore.getState().activeWorkspaceId).toBe("t1");
  });
});

describe("TabBar native tab events", () => {
  it("activates a tab by its key and drops a tab that moved away", async () => {
    useWorkspaceStore.setState({ workspaces: [...useWorkspaceStore.getState().workspaces, tab("t4", "pa", { worktreeId: "w1" })] });
    await renderBar();
    fx.shell.deliver("tab-activate", { tabId: "w1" }, OWN);
    expect(useWorkspaceStore.getState().activeWorkspaceId).toBe("t4");
    fx.shell.deliver("tab-activate", { tabId: "pa" }, OWN);
    expect(useWorkspaceStore.getState().activeWorkspaceId).toBe("t1");

    fx.shell.deliver("tab-close", { projectId: "pa", worktreeId: "w1" }, OWN);
    fx.shell.deliver("tab-close", { projectId: "pb" }, OWN);
    await act(settle);
    expect(useWorkspaceStore.getState().workspaces.map((t) => t.id)).toEqual(["t1", "t3"]);
    // Moved, not closed: the registry already names the other window.
    expect(fx.shell.argsOf("registry_release")).toEqual([]);
  });

  it("stops listening when it unmounts", async () => {
    const view = await renderBar();
    expect(fx.shell.listenerCount("tab-receive")).toBe(1);
    view.unmount();
    for (const event of ["tab-receive", "tab-close", "tab-drag-hover", "tab-activate", "open-and-run", "tab-order-changed"]) {
      expect(fx.shell.listenerCount(event)).toBe(0);
    }
  });
});

describe("TabBar context menu", () => {
  const openMenu = (tabId: string) =>
    fireEvent.contextMenu(document.querySelector(`[data-workspace-id="${tabId}"]`)!, { clientX: 20, clientY: 20 });

  it("offers the palette with the tab's colour marked, and resets only a project's own colour", async () => {
    const onProjectColorChange = vi.fn();
    await renderBar({ onProjectColorChange });
    openMenu("t3");
    expect(document.querySelector(".tab-color-swatch.active")?.getAttribute("title")).toBe("#818cf8");
    expect(screen.queryByText("Reset Color")).toBeNull();
    fireEvent.click(screen.getByTitle("#f87171"));
    expect(onProjectColorChange).toHaveBeenCalledWith("pc", "#f87171");
    expect(document.querySelector(".tab-context-menu")).toBeNull();

    openMenu("t2");
    fireEvent.click(screen.getByText("Reset Color"));
    expect(onProjectColorChange).toHaveBeenLastCalledWith("pb", undefined);
  });

  it("has no colour entries without a colour handler", async () => {
    await renderBar();
    openMenu("t1");
    expect(screen.queryByText("Color")).toBeNull();
    expect(screen.getByText("Close Tab")).toBeTruthy();
  });

  it("pops a temporary tab out into a new window and keeps its project", async () => {
    useProjectStore.setState({ projects: [project("pa", { isTemporary: true })] });
    useWorkspaceStore.setState({ workspaces: [tab("t1", "pa", { isTemporary: true })], activeWorkspaceId: "t1" });
    fx.shell.handle("create_window", () => "project-pa-9");
    await renderBar();
    openMenu("t1");
    await act(async () => {
      fireEvent.click(screen.getByText("Pop Out to New Window"));
      await settle();
    });
    expect(fx.shell.argsOf("create_window")).toEqual([
      { projectId: "pa", projectName: "PA", worktreeId: null, sessionIds: ["pa-pa-pane"], isTemporary: true },
    ]);
    expect(useWorkspaceStore.getState().workspaces).toEqual([]);
    expect(fx.shell.argsOf("delete_project")).toEqual([]);
  });

  it("keeps the tab when the window cannot be made", async () => {
    fx.shell.handle("create_window", () => {
      throw "Failed to build window";
    });
    await renderBar();
    openMenu("t1");
    await act(async () => {
      fireEvent.click(screen.getByText("Pop Out to New Window"));
      await settle();
    });
    expect(useWorkspaceStore.getState().workspaces.map((t) => t.id)).toEqual(["t1", "t2", "t3"]);
    expect(fx.errors).toHaveBeenCalledWith("Failed to create window:", "Failed to build window");
  });
});

describe("TabBar without tabs", () => {
  it("shows the new-tab button and the drop hint", async () => {
    useWorkspaceStore.setState({ workspaces: [], activeWorkspaceId: null });
    const onNewTab = vi.fn();
    await renderBar({ onNewTab });
    expect(document.querySelector(".tab-bar.tab-bar-empty")?.textContent).toBe("+Drop tab here");
    fireEvent.click(screen.getByTitle("New temporary tab"));
    expect(onNewTab).toHaveBeenCalled();
  });
});
