import { describe, expect, it } from "vitest";
import { detachedDrop, isInReturnBand, phaseAfterMove, reorderTarget, type DragPhase } from "./tabDragRules";

const BAR = { left: 0, right: 800, top: 0, bottom: 36 };
const START = { x: 100, y: 18 };

describe("tab drag phases", () => {
  it.each<[string, DragPhase, { x: number; y: number }, boolean, DragPhase]>([
    ["a press within 5 px", "pending", { x: 105, y: 18 }, true, "pending"],
    ["exactly 5 px on a diagonal", "pending", { x: 103, y: 22 }, true, "pending"],
    ["just past 5 px", "pending", { x: 105.1, y: 18 }, true, "reorder"],
    ["40 px below the bar", "reorder", { x: 100, y: 76 }, true, "reorder"],
    ["41 px below the bar", "reorder", { x: 100, y: 77 }, true, "detached"],
    ["41 px above", "reorder", { x: 100, y: -41 }, true, "detached"],
    ["41 px left", "reorder", { x: -41, y: 18 }, true, "detached"],
    ["41 px right", "reorder", { x: 841, y: 18 }, true, "detached"],
    ["far out where detaching is not possible", "reorder", { x: 100, y: 500 }, false, "reorder"],
    ["a detached tab stays detached", "detached", { x: 100, y: 18 }, true, "detached"],
  ])("%s", (_, phase, point, canDetach, expected) => {
    expect(phaseAfterMove(phase, { start: START, point, bar: BAR, canDetach })).toBe(expected);
  });

  it.each([
    [-10, true],
    [-10.5, false],
    [46, true],
    [46.5, false],
    [18, true],
  ])("y %d within the ±10 px return band: %s", (y, inside) => {
    expect(isInReturnBand(y, BAR)).toBe(inside);
  });
});

describe("tab drag release", () => {
  it.each([
    ["t1", "t3", "t3"],
    ["t1", "t1", null],
    ["t1", null, null],
    ["t1", "__end__", "__end__"],
  ])("%s dropped on %s moves before %s", (dragged, target, expected) => {
    expect(reorderTarget(dragged, target)).toBe(expected);
  });

  it.each([
    [true, "project-x-1", { kind: "return" }],
    [false, "project-x-1", { kind: "window", label: "project-x-1" }],
    [false, "main", { kind: "nowhere" }],
    [false, null, { kind: "nowhere" }],
  ])("returned %s over %s", (returned, under, expected) => {
    expect(detachedDrop(returned, under, "main")).toEqual(expected);
  });
});
