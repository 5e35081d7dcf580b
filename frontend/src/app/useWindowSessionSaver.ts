import { useEffect } from "react";
import { logFailure } from "../lib/commands";
import { isInShell } from "../lib/env";
import { invoke } from "../lib/shell/core";
import { getCurrentWindow } from "../lib/shell/window";
import { holdListener } from "../lib/listeners";
import { isGroupWindow } from "../lib/windowKind";
import { getTabKey, useWorkspaceStore } from "../stores/workspaceStore";

export const SESSION_SAVE_DELAY = 500;

export function windowTypeOf(label: string, groupWindow: boolean): "main" | "group" | "dedicated" {
  if (label === "main") return "main";
  return groupWindow ? "group" : "dedicated";
}

/** Saves this window's place, size and tabs. */
export async function saveWindowSession(): Promise<void> {
  try {
    const win = getCurrentWindow();
    const [position, size, maximized] = await Promise.all([win.outerPosition(), win.outerSize(), win.isMaximized()]);
    const { workspaces, activeWorkspaceId } = useWorkspaceStore.getState();
    const active = workspaces.find((t) => t.id === activeWorkspaceId);
    await invoke("save_window_session", {
      windowLabel: win.label,
      windowType: windowTypeOf(win.label, isGroupWindow()),
      projectIds: workspaces.map(getTabKey),
      activeProjectId: active?.projectId ?? null,
      x: position.x,
      y: position.y,
      width: size.width,
      height: size.height,
      isMaximized: maximized,
    });
  } catch (error) {
    logFailure("Failed to save window session:", error);
  }
}

/**
 * Saves the window session 500 ms after the last move, resize or change of
 * the tabs, so a burst of them is saved once.
 */
export function useWindowSessionSaver(): void {
  const workspaces = useWorkspaceStore((s) => s.workspaces);
  const activeWorkspaceId = useWorkspaceStore((s) => s.activeWorkspaceId);

  useEffect(() => {
    if (!isInShell()) return;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const schedule = () => {
      if (timer) clearTimeout(timer);
      timer = setTimeout(() => {
        timer = null;
        void saveWindowSession();
      }, SESSION_SAVE_DELAY);
    };
    const win = getCurrentWindow();
    const stopMoved = holdListener(win.onMoved(schedule));
    const stopResized = holdListener(win.onResized(schedule));
    schedule();
    return () => {
      if (timer) clearTimeout(timer);
      stopMoved();
      stopResized();
    };
  }, [workspaces, activeWorkspaceId]);
}
