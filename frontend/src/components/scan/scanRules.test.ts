import { describe, expect, it } from "vitest";
import { getAllPanes } from "../../lib/layoutTree";
import {
  chosenFolders,
  entryLayout,
  groupFolderOf,
  indexAfterRemoval,
  initialExpanded,
  isSingleProject,
  reviewEntry,
  reviewPanesForType,
  selectionCount,
  shownChildren,
  toggleProjectsIn,
  type ScannedEntry,
} from "./scanRules";

const folder = (path: string, projectType: string | null, children: ScannedEntry[] = []): ScannedEntry => ({
  path,
  name: path.split("/").pop()!,
  projectType,
  markerFile: null,
  children,
  hasProjectDescendants: children.some((c) => c.projectType || c.hasProjectDescendants),
});

// /s: work/{mono (node) / packages/{ui (node), docs}, api (go)}, tmp, old/{a,b,c}
const ui = folder("/s/work/mono/packages/ui", "node");
const mono = folder("/s/work/mono", "node", [folder("/s/work/mono/packages", null, [ui, folder("/s/work/mono/packages/docs", null)])]);
const api = folder("/s/work/api", "go");
const work = folder("/s/work", null, [api, mono]);
const old = folder("/s/old", null, [folder("/s/old/a", null), folder("/s/old/b", null), folder("/s/old/c", null)]);
const tree = folder("/s", null, [old, folder("/s/tmp", null), work]);

describe("scan tree", () => {
  it("expands folders without a type that hold sub-folders; a monorepo starts collapsed", () => {
    expect([...initialExpanded(tree)].sort()).toEqual(["/s", "/s/old", "/s/work", "/s/work/mono/packages"]);
  });

  it("shows project folders first and hides plain ones until revealed", () => {
    expect(shownChildren(tree, false).shown.map((c) => c.name)).toEqual(["work"]);
    expect(shownChildren(tree, false).hidden).toBe(2);
    expect(shownChildren(tree, true).shown.map((c) => c.name)).toEqual(["old", "tmp", "work"]);
  });

  it("counts selected projects, leaving groups out", () => {
    const none = new Set<string>();
    expect(selectionCount(tree, none, none)).toBe("0 of 3 projects selected");
    expect(selectionCount(tree, new Set([api.path]), new Set([mono.path, ui.path]))).toBe("1 of 1 project selected");
    expect(selectionCount(old, none, none)).toBe("0 of 0 projects selected");
  });

  it("selects all projects in a folder, or none when all were selected", () => {
    const groups = new Set([api.path]);
    const once = toggleProjectsIn(work, new Set([mono.path]), groups);
    expect([...once].sort()).toEqual([mono.path, ui.path]);
    expect([...toggleProjectsIn(work, once, groups)]).toEqual([]);
  });

  it("lists chosen folders outer first and finds the innermost group", () => {
    const chosen = chosenFolders(tree, new Set([ui.path, mono.path, "/s/tmp", work.path]), new Set([work.path]));
    expect(chosen.map((f) => f.name)).toEqual(["tmp", "mono", "ui"]);
    const groups = ["/s/work", "/s/work/mono"];
    expect(groupFolderOf(ui.path, groups)).toBe("/s/work/mono");
    expect(groupFolderOf(api.path, groups)).toBe("/s/work");
    expect(groupFolderOf("/s/workshop", groups)).toBeNull();
    expect(groupFolderOf("C:\\w\\a", ["C:\\w"])).toBe("C:\\w");
  });

  it("tells a single project from a tree", () => {
    expect(isSingleProject(folder("/p", "node"))).toBe(true);
    expect(isSingleProject(mono)).toBe(false);
    expect(isSingleProject(tree)).toBe(false);
  });
});

describe("review entries", () => {
  it("proposes by kind with smart defaults, one shell otherwise, and keeps three-pane rows horizontal", () => {
    const smart = reviewEntry(ui, true, { scripts: ["dev:a", "dev:b"], packageManager: "pnpm" });
    expect(smart.layoutType).toBe("horizontal");
    expect(smart.panes.map((p) => p.command)).toEqual(["pnpm dev:a", "pnpm dev:b", ""]);
    const added = entryLayout(smart);
    expect(getAllPanes(added.root).map((p) => p.label)).toEqual(["dev:a", "dev:b", "Shell"]);

    const plain = reviewEntry(ui, false, null);
    expect([plain.layoutType, plain.panes.map((p) => p.label)]).toEqual(["single", ["Shell"]]);
    const typed = entryLayout({ ...plain, panes: [{ ...plain.panes[0], command: "make watch" }] });
    expect(typed.root).toMatchObject({ type: "pane", label: "Shell", command: "make watch" });
    expect(reviewEntry(folder("/x", null), true, null).panes.map((p) => p.label)).toEqual(["Shell"]);
  });

  it("changes panes with the layout type as the review does", () => {
    const two = reviewPanesForType("single", "vertical", []);
    expect(two.map((p) => p.label)).toEqual(["Dev Server", "Shell"]);
    expect(reviewPanesForType("vertical", "grid", two)).toBe(two);
    expect(reviewPanesForType("grid", "single", two).map((p) => p.label)).toEqual(["Shell"]);
  });

  it.each([
    [0, 3, 0],
    [2, 3, 1],
    [1, 3, 1],
    [0, 1, 0],
  ])("removing entry %i of %i shows %i", (index, length, shown) => {
    expect(indexAfterRemoval(index, length)).toBe(shown);
  });
});
