import type { WebglAddon } from "@xterm/addon-webgl";
import type { ITerminalAddon, Terminal } from "@xterm/xterm";
import { renderingMode, terminalRendererFor } from "../../lib/shell/rendering";

// The terminal draws with WebGL where the web view composites on a hardware
// GL, its code fetched on first use (the first screen does not wait for it);
// elsewhere, and after a lost context, the DOM renderer draws. A window that
// was away for long may come back with stale glyphs in the WebGL atlas, which
// is then redrawn.

export const ATLAS_REFRESH_AFTER_BLUR = 300_000;

export class RendererAddon implements ITerminalAddon {
  webglLoaded = false;
  webglAddon: WebglAddon | null = null;
  private terminal: Terminal | null = null;
  private blurredAt: number | null = null;

  activate(terminal: Terminal): void {
    this.terminal = terminal;
  }

  dispose(): void {
    this.fallBack();
    this.terminal = null;
  }

  /** Loads the WebGL renderer where it suits the machine; call once the terminal is open. */
  load(): void {
    if (this.webglLoaded || !this.terminal || terminalRendererFor(renderingMode()) !== "webgl") return;
    this.webglLoaded = true;
    import("@xterm/addon-webgl").then(({ WebglAddon }) => {
      const terminal = this.terminal;
      // A terminal disposed meanwhile gets no renderer.
      if (!this.webglLoaded || !terminal) return this.fallBack();
      try {
        const addon = new WebglAddon();
        addon.onContextLoss(() => {
          addon.dispose();
          this.fallBack();
        });
        terminal.loadAddon(addon);
        this.webglAddon = addon;
        window.addEventListener("blur", this.blurred);
        window.addEventListener("focus", this.focused);
      } catch {
        // No WebGL2 here: the default renderer draws.
        this.fallBack();
      }
    }, () => this.fallBack());
  }

  private fallBack(): void {
    window.removeEventListener("blur", this.blurred);
    window.removeEventListener("focus", this.focused);
    this.webglAddon?.dispose();
    this.webglLoaded = false;
    this.webglAddon = null;
  }

  private readonly blurred = () => {
    this.blurredAt = Date.now();
  };

  private readonly focused = () => {
    const since = this.blurredAt;
    this.blurredAt = null;
    if (since === null || Date.now() - since < ATLAS_REFRESH_AFTER_BLUR) return;
    const { terminal, webglAddon } = this;
    if (!terminal || !webglAddon) return;
    try {
      webglAddon.clearTextureAtlas();
      terminal.refresh(0, terminal.rows - 1);
    } catch {
      // ignored
    }
  };
}
