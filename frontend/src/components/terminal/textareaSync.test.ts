import type { Terminal } from "@xterm/xterm";
import { afterEach, describe, expect, it, vi } from "vitest";
import { syncTextareaOnRender } from "./textareaSync";
import { closeTerminals, nextRender, openTerminal } from "../../test/openTerminal";

afterEach(closeTerminals);

describe("the input field follows the cursor when the rows are drawn", () => {
  it("moves once per render however many writes moved the cursor, and to where the cursor ended", async () => {
    const opened = openTerminal({ rows: 5, cols: 20 });
    const core = (opened as unknown as { _core: { _syncTextArea(): void } })._core;
    const sync = vi.spyOn(core, "_syncTextArea");
    expect(syncTextareaOnRender(opened)).toBe(true);

    await nextRender(opened);
    // Writes parsed one after the other, each moving the cursor.
    for (let i = 0; i < 20; i++) opened.write(`line ${i}\r\n`);
    await new Promise<void>((resolve) => opened.write("ab", resolve));
    expect(sync).not.toHaveBeenCalled();
    await nextRender(opened);
    expect(sync).toHaveBeenCalledTimes(1);
    // Called on the terminal itself, after the last write: it reads the cursor then.
    expect(sync.mock.contexts[0]).toBe(core);

    opened.refresh(0, 4);
    await nextRender(opened);
    expect(sync, "a render without a cursor move").toHaveBeenCalledTimes(1);
  });

  it("leaves a terminal without the hook alone", () => {
    expect(syncTextareaOnRender({} as Terminal)).toBe(false);
  });
});
