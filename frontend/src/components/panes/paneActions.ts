import { logFailure } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import { invoke } from "../../lib/shell/core";
import { ask } from "../../lib/shell/dialog";
import { stripControlSequences } from "../terminal/shellText";

// What a pane's header, menu and controls do with its session.

/** The pane's absolute working folder: the root joined with its own folder. */
export function paneWorkingFolder(rootPath: string, workingDir: string | undefined): string {
  if (!workingDir) return rootPath;
  return `${rootPath}/${workingDir}`.replace(/\/+/g, "/");
}

/**
 * A chosen folder as a pane's working folder relative to the root: "" for
 * the root itself, null when it is neither the root nor inside it.
 */
export function relativeWorkingDir(rootPath: string, chosen: string): string | null {
  const root = rootPath.replace(/\/+$/, "");
  const folder = chosen.replace(/\/+$/, "");
  if (folder === root) return "";
  if (!folder.startsWith(root + "/")) return null;
  return folder.slice(root.length + 1);
}

/** The session shell's current folder, else the pane's working folder. */
export async function currentFolder(sessionId: string, fallback: string): Promise<string> {
  if (!isInShell()) return fallback;
  try {
    return (await invoke<string | null>("pty_get_cwd", { sessionId })) ?? fallback;
  } catch {
    return fallback;
  }
}

export async function copyAllOutput(sessionId: string): Promise<void> {
  if (!isInShell()) return;
  try {
    const scrollback = await invoke<string>("pty_get_scrollback", { sessionId });
    if (!scrollback) return;
    await invoke("clipboard_write", { text: stripControlSequences(scrollback) });
  } catch (error) {
    logFailure("Failed to copy terminal output:", error);
  }
}

const delay = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/**
 * Types the pane's command into its session, interrupting a running process
 * after the user agreed. False when the user declined.
 */
export async function runPaneCommand(sessionId: string, command: string, lineEnd: "\r" | "\n"): Promise<boolean> {
  if (!isInShell()) return true;
  try {
    if (await invoke<boolean>("pty_has_running_process", { sessionId })) {
      const go = await ask("This will interrupt the running process. Continue?", {
        title: "Run Command",
        kind: "warning",
      });
      if (!go) return false;
      await invoke("pty_write", { sessionId, data: "\x03" });
      await delay(100);
    }
    await invoke("pty_write", { sessionId, data: command + lineEnd });
  } catch (error) {
    logFailure("Failed to run command:", error);
  }
  return true;
}

/** Whether the pane may close: asks first while a process runs in it. */
export async function confirmClosePane(sessionId: string): Promise<boolean> {
  if (!isInShell()) return true;
  let running = false;
  try {
    running = await invoke<boolean>("pty_has_running_process", { sessionId });
  } catch (error) {
    logFailure("Failed to check process state:", error);
    return true;
  }
  if (!running) return true;
  try {
    return await ask("A process is still running in this pane. Close anyway?", {
      title: "Close Pane",
      kind: "warning",
    });
  } catch (error) {
    logFailure("Failed to ask before closing the pane:", error);
    return false;
  }
}
