import { logFailure } from "../../lib/commands";
import { sessionIdOf } from "../../lib/sessionId";
import { invoke } from "../../lib/shell/core";
import { useWorkspaceStore } from "../../stores/workspaceStore";

// "open-and-run": another window asks this one to open a project and run a
// command in one of its panes, which can happen only once the pane's
// terminal session has started.

export interface PaneCommand {
  projectId: string;
  paneId: string;
  command: string;
}

export const SESSION_POLL_MS = 200;
export const SESSION_WAIT_MS = 5000;

const delay = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

async function sessionExists(sessionId: string): Promise<boolean> {
  try {
    return (await invoke<boolean>("pty_session_exists", { sessionId })) === true;
  } catch {
    return false;
  }
}

export async function openAndRun({ projectId, paneId, command }: PaneCommand): Promise<void> {
  await useWorkspaceStore.getState().openProject(projectId);
  const sessionId = sessionIdOf(projectId, paneId);
  const deadline = Date.now() + SESSION_WAIT_MS;
  for (;;) {
    await delay(SESSION_POLL_MS);
    if (await sessionExists(sessionId)) {
      try {
        await invoke("run_in_pane", { projectId, paneId, command });
      } catch (error) {
        logFailure("Failed to run command in pane:", error);
      }
      return;
    }
    if (Date.now() >= deadline) {
      console.warn("open-and-run: PTY session did not become ready in time");
      return;
    }
  }
}
