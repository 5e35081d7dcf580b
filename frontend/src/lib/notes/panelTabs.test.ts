import { describe, expect, it } from "vitest";
import type { ProjectConfig, ProjectGroup } from "../../types/projects";
import { columnLayout, frozenOrder, openTabs, panelTabs } from "./panelTabs";

const note = { id: "n", content: "", createdAt: "", updatedAt: "" };
const project = (id: string, extra: Partial<ProjectConfig> = {}) =>
  ({ id, name: id.toUpperCase(), rootPath: "/", layout: { root: null }, createdAt: "", updatedAt: "", ...extra }) as ProjectConfig;
const group = (id: string, extra: Partial<ProjectGroup> = {}) =>
  ({ id, name: id.toUpperCase(), createdAt: "", updatedAt: "", ...extra }) as ProjectGroup;

describe("open tabs", () => {
  it("lists each key once, a notes window's too, with its first window that is no notes window", () => {
    const open = openTabs([
      ["main", "a"],
      ["notes-17", "b"],
      ["notes-18", "c"],
      ["project-2", "a"],
      ["project-3", "c"],
    ]);
    expect(open.keys).toEqual(["a", "b", "c"]);
    expect([...open.windows]).toEqual([
      ["a", "main"],
      ["c", "project-3"],
    ]);
  });
});

describe("panel tabs", () => {
  it("lists open projects, projects with notes, groups with notes and pins, each once", () => {
    const projects = [
      project("p1", { notes: [note], groupId: "g1" }),
      project("p2"),
      project("p3", { notes: [note], color: "#fff" }),
    ];
    const groups = [group("g1", { color: "#000", notes: [note] }), group("g2")];
    const tabs = panelTabs(projects, groups, ["p2", "p3", "gone"], ["g2", "p1", "deleted"]);
    expect(tabs.map((t) => [t.id, t.color, t.isManuallyAdded])).toEqual([
      ["p2", undefined, false],
      ["p3", "#fff", false],
      ["p1", "#000", true],
      ["g1", "#000", false],
      ["g2", undefined, true],
    ]);
  });
});

describe("columns", () => {
  it.each([
    [450, 280, 1, 2],
    [1200, 280, 4, 6],
    [150, 280, 1, 1],
  ])("%d px at %d px per column: %d columns of at most %d", (width, min, columns, maxColumns) => {
    expect(columnLayout(width, min)).toEqual({ columns, maxColumns });
  });
});

describe("frozen order", () => {
  it("keeps former places, puts new notes in front and drops gone ones", () => {
    const items = ["c", "a", "d"].map((id) => ({ id }));
    expect(frozenOrder(items, ["a", "b", "c"]).map((i) => i.id)).toEqual(["d", "a", "c"]);
  });
});
