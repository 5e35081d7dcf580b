import { describe, expect, it } from "vitest";
import { group, project } from "../../test/projectRecords";
import { commonFolder } from "../projects/commonFolder";
import { maskUserName, userNameOf } from "./pathMask";
import { filterProjects, matchesInOrder, projectsTitle } from "./projectFilter";
import {
  appliedSectionHeight,
  clampSectionHeight,
  clampSidebarWidth,
  moveSection,
  shownSectionOrder,
  usableSectionSizes,
  withSectionHeight,
} from "./sizeRules";

describe("project filter", () => {
  const web = group({ id: "g1", name: "web" });
  const tools = group({ id: "g2", name: "tools" });
  const empty = group({ id: "g3", name: "empty" });
  const projects = [
    project({ id: "a", name: "a-big-cat", rootPath: "/w/cat", groupId: "g1", starred: true }),
    project({ id: "b", name: "shop", rootPath: "/w/shop", groupId: "g1" }),
    project({ id: "c", name: "linter", rootPath: "/w/lint", groupId: "g2" }),
    project({ id: "d", name: "notes", rootPath: "/w/abc", groupId: "gone" }),
    project({ id: "e", name: "misc", rootPath: "/w/misc", starred: true }),
  ];
  const open = new Set(["b", "e"]);
  const run = (openOnly: boolean, starredOnly: boolean, search: string) => {
    const shown = filterProjects(projects, [web, tools, empty], { openOnly, starredOnly, search }, (id) => open.has(id));
    return {
      groups: Object.fromEntries(shown.groups.map((g) => [g.group.name, g.projects.map((p) => p.id).join("")])),
      ungrouped: shown.ungrouped.map((p) => p.id).join(""),
      count: shown.count,
    };
  };

  it.each([
    ["nothing", false, false, "", { web: "ab", tools: "c", empty: "" }, "de", 5],
    ["open only", true, false, "", { web: "b", empty: "" }, "e", 2],
    ["starred only", false, true, "", { web: "a", empty: "" }, "e", 2],
    ["both", true, true, "", { empty: "" }, "e", 1],
    ["search in order", false, false, "abc", { web: "a" }, "d", 2],
    ["search by group name", false, false, "TOOL", { tools: "c" }, "", 1],
    ["search by folder", false, false, " misc ", {}, "e", 1],
  ])("%s", (_name, openOnly, starredOnly, search, groups, ungrouped, count) => {
    expect(run(openOnly, starredOnly, search)).toEqual({ groups, ungrouped, count });
  });

  it("matches characters in order only", () => {
    expect(matchesInOrder("a-big-cat", "abc")).toBe(true);
    expect(matchesInOrder("cab", "abc")).toBe(false);
    expect(matchesInOrder("anything", "")).toBe(true);
  });

  it.each([
    [false, false, "All Projects (5)"],
    [true, false, "Open Projects (2/5)"],
    [false, true, "Fav Projects (2/5)"],
    [true, true, "Fav Projects (2/5)"],
  ])("title with open %s and starred %s", (openOnly, starredOnly, title) => {
    expect(projectsTitle({ openOnly, starredOnly }, 2 + (openOnly || starredOnly ? 0 : 3), 5)).toBe(title);
  });
});

describe("size rules", () => {
  it.each([
    [100, 1000, 304],
    [400, 1000, 400],
    [700, 1000, 600],
    [700, 1001, 600],
    [354, 2000, 354],
  ])("sidebar width %i in a %i window is %i", (width, windowWidth, shown) => {
    expect(clampSidebarWidth(width, windowWidth)).toBe(shown);
  });

  it.each([
    [50, 400, 120],
    [50, 90, 90],
    [300, 250, 250],
    [200, 400, 200],
  ])("section height %i with content %i is %i", (height, content, shown) => {
    expect(clampSectionHeight(height, content)).toBe(shown);
  });

  it.each([
    ["percent format", { a: 30, b: 40, c: 30 }, {}],
    ["percent within 2", { a: 30, b: 40, c: 31.5 }, {}],
    ["pixels", { a: 200 }, { a: 200 }],
    ["three pixel heights", { a: 200, b: 300, c: 150 }, { a: 200, b: 300, c: 150 }],
    ["null", null, {}],
    ["junk", { a: "x", b: 130 }, { b: 130 }],
  ])("saved sizes: %s", (_name, saved, usable) => {
    expect(usableSectionSizes(saved)).toEqual(usable);
  });

  it("applies a saved height only from 120 and not while collapsed; removing the last gives null", () => {
    expect(appliedSectionHeight({ a: 200 }, "a", false)).toBe(200);
    expect(appliedSectionHeight({ a: 200 }, "a", true)).toBeNull();
    expect(appliedSectionHeight({ a: 119 }, "a", false)).toBeNull();
    expect(withSectionHeight({ a: 200 }, "b", 150)).toEqual({ a: 200, b: 150 });
    expect(withSectionHeight({ a: 200 }, "a", 100)).toBeNull();
    expect(withSectionHeight({ a: 200, b: 150 }, "a", null)).toEqual({ b: 150 });
  });

  it.each([
    ["saved valid", ["allProjects", "notes", "worktrees", "devServers", "currentProject"], true, ["allProjects", "notes", "worktrees", "devServers", "currentProject"]],
    ["four ids", ["allProjects", "notes", "devServers", "currentProject"], true, ["currentProject", "devServers", "worktrees", "notes", "allProjects"]],
    ["six ids", ["allProjects", "notes", "worktrees", "devServers", "currentProject", "x"], true, ["currentProject", "devServers", "worktrees", "notes", "allProjects"]],
    ["worktrees hidden", [], false, ["currentProject", "devServers", "notes", "allProjects"]],
  ])("section order: %s", (_name, saved, worktrees, shown) => {
    expect(shownSectionOrder(saved, worktrees)).toEqual(shown);
  });

  it("moves a section within the full order, the hidden worktrees id shifting too", () => {
    expect(moveSection([], "allProjects", "devServers")).toEqual(["currentProject", "allProjects", "devServers", "worktrees", "notes"]);
    expect(moveSection([], "currentProject", "notes")).toEqual(["devServers", "worktrees", "notes", "currentProject", "allProjects"]);
    expect(moveSection([], "notes", "notes")).toBeNull();
  });
});

describe("path mask", () => {
  it.each([
    ["/home/ada/src/app", "ada", "/home/***/src/app"],
    ["/Users/bob/x", "bob", "/Users/***/x"],
    ["/root", "root", "/***"],
    ["/root/app", "root", "/***/app"],
    ["/rooted/app", null, "/rooted/app"],
    ["C:\\Users\\Eve\\code", "Eve", "C:\\Users\\***\\code"],
    ["d:\\users\\eve\\code", "eve", "d:\\users\\***\\code"],
    ["/srv/app", null, "/srv/app"],
  ])("%s", (path, user, masked) => {
    expect(userNameOf(path)).toBe(user);
    expect(maskUserName(path)).toBe(masked);
  });
});

describe("common folder", () => {
  it.each([
    [[], "/"],
    [["/a/b/x"], "/a/b/x"],
    [["/a/b/x", "/a/b/y"], "/a/b"],
    [["/x", "/y"], "/"],
    [["/a/b", "/a/bc"], "/a"],
    [["C:\\w\\a", "C:\\w\\b"], "C:\\w"],
    [["a", "b"], "/"],
  ])("%j gives %s", (folders, common) => {
    expect(commonFolder(folders)).toBe(common);
  });
});
