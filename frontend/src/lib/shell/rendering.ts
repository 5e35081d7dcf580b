import { findBridge } from "./bridge";

// The shell decides at start how its web views draw, from the machine's GL:
// composited where the GL is hardware, without compositing on a software GL
// (llvmpipe on VMs and remote desktops). Drawing code follows that choice:
// WebGL without compositing shows the screen one update behind and is the
// slowest path there.

export type RenderingMode = "hardware" | "software";
export type TerminalRenderer = "webgl" | "dom";

/**
 * The shell's rendering mode. A page in a plain browser draws composited;
 * inside the shell anything but "hardware" counts as software, the mode
 * that is never wrong, only slower on a hardware GL.
 */
export function renderingMode(): RenderingMode {
  const bridge = findBridge();
  if (!bridge) return "hardware";
  return bridge.rendering === "hardware" ? "hardware" : "software";
}

/** WebGL only where the web view composites on a hardware GL; else the DOM renderer. */
export function terminalRendererFor(mode: RenderingMode): TerminalRenderer {
  return mode === "hardware" ? "webgl" : "dom";
}
