import { describe, expect, it } from "vitest";
import { dropAction, type DragItem } from "./dragRules";

const p = (id: string, groupId = "__ungrouped__"): DragItem => ({ id, type: "project", groupId });
const g = (id: string): DragItem => ({ id: `group:${id}`, type: "group", groupId: id });

describe("drops in the projects section", () => {
  it.each([
    ["group on group", g("a"), g("b"), { kind: "reorderGroups", moved: "a", target: "b" }],
    ["group on project", g("a"), p("x", "b"), null],
    ["group on itself", g("a"), g("a"), null],
    ["nothing under it", p("x"), null, null],
    ["project on group", p("x"), g("b"), { kind: "moveProject", projectId: "x", groupId: "b", targetId: null }],
    ["project within a group", p("x", "a"), p("y", "a"), { kind: "reorderProjects", moved: "x", target: "y" }],
    ["both ungrouped", p("x"), p("y"), { kind: "reorderProjects", moved: "x", target: "y" }],
    ["into another group", p("x"), p("y", "b"), { kind: "moveProject", projectId: "x", groupId: "b", targetId: "y" }],
    ["out to the ungrouped", p("x", "a"), p("y"), { kind: "moveProject", projectId: "x", groupId: null, targetId: "y" }],
  ])("%s", (_name, dragged, target, action) => {
    expect(dropAction(dragged, target)).toEqual(action);
  });
});
