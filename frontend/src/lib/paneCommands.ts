import { isInShell } from "./env";
import { sessionIdOf } from "./sessionId";
import { invoke } from "./shell/core";

// Typing a command into the panes of a tab that may have just been opened:
// a pane whose terminal has not started yet refuses the write, so the
// refused ones are tried again together until they start or the attempts
// run out.

export interface PaneCommand {
  id: string;
  command: string;
}

export const PANE_COMMAND_RETRY_MS = 400;

const delay = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** Writes each pane's command and a line feed; panes still refusing after the last attempt are dropped. */
export async function sendPaneCommands(tabKey: string, panes: PaneCommand[], attempts: number): Promise<void> {
  if (!isInShell() || panes.length === 0) return;
  let pending = panes;
  for (let attempt = 1; pending.length > 0; attempt++) {
    const results = await Promise.all(
      pending.map((pane) =>
        invoke("pty_write", { sessionId: sessionIdOf(tabKey, pane.id), data: `${pane.command}\n` }).then(
          () => true,
          () => false,
        ),
      ),
    );
    pending = pending.filter((_, i) => !results[i]);
    if (pending.length === 0 || attempt >= attempts) return;
    await delay(PANE_COMMAND_RETRY_MS);
  }
}
