import { describe, expect, it } from "vitest";
import { findDropTarget, type TabBox } from "./findDropTarget";

// Three tabs 100 px wide with 10 px gaps, in a bar from x 0 to 600, y 0 to 36;
// listed out of order, as a bar may report them.
const tab = (id: string, left: number): TabBox => ({ id, left, right: left + 100, top: 0, bottom: 36 });
const tabs = [tab("c", 230), tab("a", 10), tab("b", 120)];
const bar = { left: 0, right: 600, top: 0, bottom: 36 };

describe("findDropTarget", () => {
  it.each([
    // [case, x, y, dragged, tabs, expected]
    ["on a tab", 150, 18, null, tabs, "b"],
    ["on a tab's left edge", 120, 18, null, tabs, "b"],
    ["in the gap before the third tab", 115, 18, null, tabs, "b"],
    ["in the gap between the second and third", 225, 18, null, tabs, "c"],
    ["left of the first tab", 5, 18, null, tabs, "a"],
    ["right of the last tab", 400, 18, null, tabs, "__end__"],
    ["outside the bar", 400, 50, null, tabs, null],
    ["no other tabs", 300, 18, null, [], "__end__"],
    ["no other tabs, outside the bar", 700, 18, null, [], null],
    ["on the dragged tab", 150, 18, "b", tabs, null],
    ["within the slack left of the dragged tab", 117, 18, "b", tabs, null],
    ["just past the slack: the next other tab", 115, 18, "b", tabs, "c"],
    ["the dragged tab's place is skipped", 225, 18, "b", [tab("a", 10), tab("b", 120)], "__end__"],
    ["the only tab dragged, off it", 400, 18, "a", [tab("a", 10)], "__end__"],
  ])("%s", (_, x, y, dragged, list, expected) => {
    expect(findDropTarget(x, y, dragged, list, bar)).toBe(expected);
  });

  it("finds no target without a bar", () => {
    expect(findDropTarget(400, 18, null, tabs, null)).toBeNull();
  });
});
