import type { Terminal } from "@xterm/xterm";
import { afterEach, describe, expect, it, vi } from "vitest";
import { skipEmptySelectionRepaints } from "./selectionRepaint";
import { closeTerminals, openTerminal } from "../../test/openTerminal";

type Point = [number, number] | undefined;

interface Renderer {
  handleSelectionChanged(start: Point, end: Point, columnSelectMode: boolean): void;
}

interface Service extends Renderer {
  _renderer: { value: Renderer };
}

afterEach(closeTerminals);

describe("selection repaints", () => {
  it("tells the renderer of a selection made, changed or cleared, and of nothing while nothing is selected", () => {
    const terminal = openTerminal({});
    expect(skipEmptySelectionRepaints(terminal)).toBe(true);
    const service = (terminal as unknown as { _core: { _renderService: Service } })._core._renderService;
    const told = vi.spyOn(service._renderer.value, "handleSelectionChanged");

    const a: Point = [0, 0];
    const b: Point = [5, 1];
    const c: Point = [7, 2];
    // What a click leaves: a start with the end at the same cell.
    const clicked = (): [Point, Point] => [[3, 4], [3, 4]];
    const notices: [start: Point, end: Point, tells: boolean][] = [
      [undefined, undefined, false],
      [undefined, undefined, false],
      [a, b, true],
      [a, c, true],
      [a, c, true],
      [undefined, undefined, true],
      [undefined, undefined, false],
      [a, undefined, false],
      [...clicked(), false],
      [...clicked(), false],
      [b, c, true],
      [...clicked(), true],
      [...clicked(), false],
    ];
    notices.forEach(([start, end, tells], i) => {
      told.mockClear();
      service.handleSelectionChanged(start, end, false);
      expect(told.mock.calls, `notice ${i}`).toEqual(tells ? [[start, end, false]] : []);
    });
  });

  it("leaves a terminal without the hook alone", () => {
    expect(skipEmptySelectionRepaints({} as Terminal)).toBe(false);
  });
});
