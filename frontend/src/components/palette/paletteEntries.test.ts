import { describe, expect, it, vi } from "vitest";
import type { ProjectConfig } from "../../types/projects";
import { buildPaletteEntries, filterEntries, moveSelection, type PaletteActions } from "./paletteEntries";

const project = (id: string, name: string, rootPath: string): ProjectConfig => ({
  id,
  name,
  rootPath,
  layout: { root: { type: "pane", id: `${id}-pane` } },
  createdAt: "",
  updatedAt: "",
});

const PROJECTS = [project("a", "Apple", "/w/apple"), project("b", "Banana", "/w/b"), project("c", "Cherry", "/srv/c")];

function actions(extra: Partial<PaletteActions> = {}): PaletteActions {
  return {
    openProject: vi.fn(),
    activateTab: vi.fn(),
    onNewProject: vi.fn(),
    toggleMinimalView: vi.fn(),
    togglePresentation: vi.fn(),
    close: vi.fn(),
    ...extra,
  };
}

const build = (extra: Partial<PaletteActions> = {}, tabs = [{ id: "t-b", projectId: "b" }]) =>
  buildPaletteEntries({ projects: PROJECTS, tabs, minimalMode: false, presentationMode: true }, actions(extra));

describe("palette entries", () => {
  it("lists closed projects, then open ones, then the actions", () => {
    const entries = build({ onScanFolder: vi.fn() });
    expect(entries.map((e) => e.id)).toEqual([
      "open-a",
      "open-c",
      "switch-b",
      "scan-folder",
      "new-project",
      "toggle-minimal-view",
      "toggle-presentation",
    ]);
    expect(entries.find((e) => e.id === "switch-b")).toMatchObject({ icon: "📂", description: "/w/b (open)" });
    expect(entries.find((e) => e.id === "toggle-presentation")?.label).toBe("Exit Presentation Mode");
    expect(entries.find((e) => e.id === "toggle-minimal-view")?.label).toBe("Minimal View");
    expect(build().some((e) => e.id === "scan-folder")).toBe(false);
  });

  it("switches to the worktree tab of a project open only as one, and closes after each action", () => {
    const run = actions();
    const entries = buildPaletteEntries(
      { projects: PROJECTS, tabs: [{ id: "wt", projectId: "c", worktreeId: "w1" }], minimalMode: false, presentationMode: false },
      run,
    );
    entries.find((e) => e.id === "switch-c")?.action();
    expect(run.activateTab).toHaveBeenCalledWith("wt");
    expect(run.openProject).not.toHaveBeenCalled();
    entries.find((e) => e.id === "open-a")?.action();
    expect(run.openProject).toHaveBeenCalledWith("a");
    expect(run.close).toHaveBeenCalledTimes(2);
  });
});

describe("filterEntries", () => {
  const all = build();
  it.each([
    ["", all.map((e) => e.id)],
    ["   ", all.map((e) => e.id)],
    [" ap", []], // the leading blank is kept: no text holds " ap"
    ["/w/b", ["switch-b"]], // found through the root path only
    ["PRESENT", ["toggle-presentation"]],
    ["BAN", ["switch-b"]],
    ["zzz", []],
  ])("query %j", (query, ids) => {
    expect(filterEntries(all, query).map((e) => e.id)).toEqual(ids);
  });
});

describe("moveSelection", () => {
  it.each([
    [0, 3, "ArrowDown", 1],
    [2, 3, "ArrowDown", 0],
    [0, 3, "ArrowUp", 2],
    [1, 3, "ArrowUp", 0],
    [0, 0, "ArrowDown", 0],
  ] as const)("from %i of %i with %s: %i", (index, count, key, expected) => {
    expect(moveSelection(index, count, key)).toBe(expected);
  });
});
