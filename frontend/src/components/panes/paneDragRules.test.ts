import { describe, expect, it } from "vitest";
import { canReceivePane, paneHitAt } from "./paneDragRules";

// Two panes side by side, 400 × 400 each.
const BOXES = [
  { id: "a", left: 0, right: 400, top: 0, bottom: 400 },
  { id: "b", left: 400, right: 800, top: 0, bottom: 400 },
];

describe("paneHitAt", () => {
  it.each([
    ["the centre of the other pane", 600, 200, "a", { kind: "pane", paneId: "b", zone: "center" }],
    ["its left quarter", 450, 200, "a", { kind: "pane", paneId: "b", zone: "left" }],
    ["its outer left eighth", 420, 200, "a", { kind: "pane", paneId: "b", zone: "outer-left" }],
    ["its bottom", 600, 380, "a", { kind: "pane", paneId: "b", zone: "outer-bottom" }],
    ["the shared edge belongs to the other pane", 400, 200, "a", { kind: "pane", paneId: "b", zone: "outer-left" }],
    ["the dragged pane itself", 200, 200, "a", { kind: "self" }],
    ["below every pane", 200, 401, "a", { kind: "none" }],
    ["with no drag, any pane", 200, 200, null, { kind: "pane", paneId: "a", zone: "center" }],
  ])("%s", (_, x, y, dragged, expected) => {
    expect(paneHitAt(x as number, y as number, BOXES, dragged as string | null)).toEqual(expected);
  });
});

describe("canReceivePane", () => {
  const order = [
    ["main", "p1"],
    ["project-p2-1", "p2"],
    ["group-3", "wt-9"],
  ] as const;
  it.each([
    ["main", true],
    ["project-p2-1", true],
    ["group-3", true], // its active tab may be a worktree tab
    ["project-p4-2", false], // no tab open there
    ["notes-5", false],
  ])("%s: %s", (label, expected) => {
    expect(canReceivePane(label, order)).toBe(expected);
  });
});
