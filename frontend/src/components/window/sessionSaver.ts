import { logFailure } from "../../lib/commands";
import { invoke } from "../../lib/shell/core";
import { getCurrentWindow } from "../../lib/shell/window";
import { holdListener } from "../../lib/listeners";
import { watch } from "../../lib/storeWatch";
import { isGroupWindow } from "../../lib/windowKind";
import { getTabKey, useWorkspaceStore } from "../../stores/workspaceStore";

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
 * the tabs, so a burst of them is saved once; once at the start too. Gives
 * back the stop function.
 */
export function followWindowSession(): () => void {
  let timer: ReturnType<typeof setTimeout> | null = null;
  const schedule = () => {
    if (timer) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = null;
      void saveWindowSession();
    }, SESSION_SAVE_DELAY);
  };
  const win = getCurrentWindow();
  const stops = [
    holdListener(win.onMoved(schedule)),
    holdListener(win.onResized(schedule)),
    watch(useWorkspaceStore, (s) => s.workspaces, schedule),
    watch(useWorkspaceStore, (s) => s.activeWorkspaceId, schedule),
  ];
  schedule();
  return () => {
    if (timer) clearTimeout(timer);
    stops.forEach((stop) => stop());
  };
}
