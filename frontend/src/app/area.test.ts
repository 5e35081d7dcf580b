import { describe, expect, it } from "vitest";
import { activateAreas, defineArea, type Area, type AreaHost } from "./area";

const host: AreaHost = {
  window: { dedicated: false, notes: false },
  addStartupStep: () => {},
  openCommandPalette: () => {},
  toggleSidebar: () => {},
};

describe("areas", () => {
  it("activate in list order and dispose in reverse; an area's stops run in reverse of adding", () => {
    const log: string[] = [];
    const plain = (name: string): Area => ({
      activate: () => void log.push(`+${name}`),
      dispose: () => void log.push(`-${name}`),
    });
    const defined = defineArea((_, stops) => {
      log.push("+b");
      stops.add(
        () => log.push("-b1"),
        () => log.push("-b2"),
      );
      stops.add(() => log.push("-b3"));
    });
    const dispose = activateAreas([plain("a"), defined(), plain("c")], host);
    expect(log).toEqual(["+a", "+b", "+c"]);
    dispose();
    expect(log.slice(3)).toEqual(["-c", "-b3", "-b2", "-b1", "-a"]);
  });

  it("a defined area starts afresh each time it is made, and its stops run once", () => {
    let stopped = 0;
    const area = defineArea((_, stops) => stops.add(() => (stopped += 1)));
    const first = area();
    first.activate(host);
    first.dispose();
    first.dispose();
    const second = area();
    second.activate(host);
    second.dispose();
    expect(stopped).toBe(2);
  });
});
