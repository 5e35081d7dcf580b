import { logFailure } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import { getAllPanes, type PaneLayout, type PaneNode } from "../../lib/layoutTree";
import { sessionIdOf } from "../../lib/sessionId";
import { invoke } from "../../lib/shell/core";

/** How long a command waits between tries while its pane's terminal has not started. */
export const PANE_RETRY_MS = 400;

const delay = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** The panes of a layout that start with a command, in leaf order. */
export function panesWithCommands(layout: PaneLayout | null | undefined): PaneNode[] {
  return layout?.root ? getAllPanes(layout.root).filter((p) => p.command) : [];
}

/**
 * Types each pane's command into its terminal, retrying every 400 ms while the
 * terminal has not started, up to `attempts` tries per pane.
 */
export async function sendPaneCommands(tabKey: string, panes: PaneNode[], attempts: number): Promise<void> {
  if (!isInShell()) return;
  await Promise.all(
    panes.map(async (pane) => {
      const data = `${pane.command}\r`;
      for (let attempt = 1; ; attempt++) {
        try {
          await invoke("pty_write", { sessionId: sessionIdOf(tabKey, pane.id), data });
          return;
        } catch (error) {
          if (attempt >= attempts) {
            logFailure("Failed to write to PTY:", error);
            return;
          }
          await delay(PANE_RETRY_MS);
        }
      }
    }),
  );
}
