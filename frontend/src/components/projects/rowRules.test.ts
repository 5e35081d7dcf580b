import { describe, expect, it } from "vitest";
import type { PaneNode } from "../../lib/layoutTree";
import { paneListLabels } from "./paneLabels";
import { placeBeside, placeUnder } from "./popoverPlacement";

const pane = (label?: string): PaneNode => ({ type: "pane", id: label ?? "x", ...(label ? { label } : {}) });

describe("pane list labels", () => {
  it.each([
    [[pane(), pane(), pane()], ["Terminal 1", "Terminal 2", "Terminal 3"]],
    [[pane("web"), pane(), pane("api")], ["web", "Terminal", "api"]],
    [[pane("a"), pane(), pane(), pane("b")], ["a", "Terminal 1", "Terminal 2", "b"]],
  ])("%#", (panes, labels) => {
    expect(paneListLabels(panes)).toEqual(labels);
  });
});

describe("colour popover placement", () => {
  const view = { width: 1000, height: 800 };
  const popover = { width: 200, height: 150 };
  it.each([
    ["room on the right", { top: 100, left: 10, right: 14, bottom: 140 }, { top: 100, left: 18 }],
    ["bottom right corner", { top: 760, left: 900, right: 904, bottom: 790 }, { top: 642, left: 696 }],
    ["never above the top", { top: -50, left: 10, right: 14, bottom: 0 }, { top: 8, left: 18 }],
  ])("beside the border: %s", (_name, trigger, placed) => {
    expect(placeBeside(trigger, popover, view)).toEqual(placed);
  });

  it.each([
    ["room below", { top: 100, left: 50, right: 66, bottom: 116 }, { top: 120, left: 50 }],
    ["near the bottom", { top: 700, left: 50, right: 66, bottom: 716 }, { top: 546, left: 50 }],
    ["near the right edge", { top: 100, left: 900, right: 916, bottom: 116 }, { top: 120, left: 792 }],
  ])("under the group button: %s", (_name, trigger, placed) => {
    expect(placeUnder(trigger, popover, view)).toEqual(placed);
  });
});
