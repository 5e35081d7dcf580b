import { afterEach, describe, expect, it } from "vitest";
import type { ShellBridge } from "./bridge";
import { renderingMode, terminalRendererFor } from "./rendering";

afterEach(() => {
  delete window.__SHELL__;
});

describe("rendering mode", () => {
  it.each([
    // [what the bridge says (absent: no bridge at all), mode, terminal renderer]
    ["hardware", "hardware", "webgl"],
    ["software", "software", "dom"],
    ["something new", "software", "dom"],
    [undefined, "software", "dom"],
  ] as const)("bridge %s draws in %s mode with the %s renderer", (rendering, mode, renderer) => {
    window.__SHELL__ = { label: "main", ...(rendering === undefined ? {} : { rendering }) } as unknown as ShellBridge;
    expect(renderingMode()).toBe(mode);
    expect(terminalRendererFor(renderingMode())).toBe(renderer);
  });

  it("draws composited in a plain browser", () => {
    expect(renderingMode()).toBe("hardware");
    expect(terminalRendererFor(renderingMode())).toBe("webgl");
  });
});
