import { describe, expect, it } from "vitest";
import type { TabOrderEntry } from "../../lib/notices";
import { useFakeShell } from "../../test/fakeShell";
import { numberingOffset, readNumberingOffset } from "./tabNumbering";

const order: TabOrderEntry[] = [
  ["main", "p1"],
  ["main", "p2"],
  ["project-aaaa-1", "p3"],
  ["project-bbbb-2", "p4"],
  ["project-bbbb-2", "p5"],
];

describe("numberingOffset", () => {
  it.each([
    ["main", 0],
    ["project-aaaa-1", 2],
    ["project-bbbb-2", 3],
    ["a window not in the order", 0],
  ])("%s starts after %i tabs", (label, expected) => {
    expect(numberingOffset(order, label)).toBe(expected);
  });
});

describe("readNumberingOffset", () => {
  const fx = useFakeShell("project-bbbb-2");

  it("counts the tabs of the windows before this one when numbering across windows", async () => {
    fx.shell.handle("registry_get_global_tab_order", () => order);
    expect(await readNumberingOffset(true)).toBe(3);
  });

  it("starts at 0 without reading the order when numbering per window", async () => {
    fx.shell.handle("registry_get_global_tab_order", () => order);
    expect(await readNumberingOffset(false)).toBe(0);
    expect(fx.shell.argsOf("registry_get_global_tab_order")).toEqual([]);
  });

  it("keeps the last offset when the order cannot be read", async () => {
    fx.shell.handle("registry_get_global_tab_order", () => {
      throw "Registry not initialized";
    });
    expect(await readNumberingOffset(true)).toBeNull();
  });
});
