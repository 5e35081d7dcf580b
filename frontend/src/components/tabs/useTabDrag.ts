import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type RefObject } from "react";
import { logFailure, ownLabel } from "../../lib/commands";
import { measureCalibration, screenToPage, type Point } from "../../lib/dragCoordinates";
import { isInShell } from "../../lib/env";
import { getSessionIdsForProject } from "../../lib/layoutTree";
import { findBridge } from "../../lib/shell/bridge";
import { invoke } from "../../lib/shell/core";
import { emit, emitTo, listen, type UnlistenFn } from "../../lib/shell/event";
import { getCurrentWindow, ShellWindow } from "../../lib/shell/window";
import { useProjectStore } from "../../stores/projectStore";
import { getTabKey, useWorkspaceStore } from "../../stores/workspaceStore";
import { getWorktreeById } from "../../stores/worktreeStore";
import { GHOST_THEME_VARIABLES } from "../ghost/ghostThemeVariables";
import { getCalibration, setCalibration } from "./dragCalibration";
import { findDropTargetIn } from "./findDropTarget";
import type { TabDisplayInfo } from "./tabDisplay";
import {
  detachedDrop,
  GHOST_MARGIN_PX,
  isInReturnBand,
  PARKED_POSITION,
  phaseAfterMove,
  reorderTarget,
  WINDOW_LOOKUP_MS,
  type DragPhase,
} from "./tabDragRules";

// A tab dragged with the pointer: reordered within its bar (a ghost window
// shows it under the cursor, outside the window too), or pulled away from
// the bar into a window of its own that follows the cursor, then dropped on
// another window's bar, back on its own, or anywhere else.

/** The tab drawn at the pointer inside this page. */
export interface InPageGhost {
  tabId: string;
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface TabDragView {
  dragPhase: DragPhase;
  draggedId: string | null;
  dropTarget: string | null;
  ghost: InPageGhost | null;
}

const IDLE: TabDragView = { dragPhase: "idle", draggedId: null, dropTarget: null, ghost: null };

/** Whether the shell can move windows under the pointer, which dragging tabs out needs. */
export function canDragAcrossWindows(): boolean {
  return findBridge()?.windowDrag === true;
}

interface Drag {
  phase: DragPhase;
  tabId: string;
  element: HTMLElement;
  pointerId: number;
  start: Point;
  pointer: Point;
  offset: Point;
  width: number;
  height: number;
  target: string | null;
  ghostLabel: string | null;
  ghostCreation: Promise<void> | null;
  detachedLabel: string | null;
  detachedHidden: boolean;
  returned: boolean;
  savedOuter: Point | null;
  sourceHidden: boolean;
  sourceParked: boolean;
  crossTarget: string | null;
  pendingDetach: Promise<void> | null;
  dropping: boolean;
  lookingUp: boolean;
  lookupTimer: ReturnType<typeof setInterval> | null;
  stopPointerUp: UnlistenFn | null;
  stopListening: () => void;
}

const pixelRatio = () => window.devicePixelRatio || 1;

/** The click that ends a drag is not a click on the tab. */
function swallowNextClick(): void {
  const swallow = (e: MouseEvent) => {
    e.stopPropagation();
    e.preventDefault();
  };
  window.addEventListener("click", swallow, { capture: true, once: true });
  setTimeout(() => window.removeEventListener("click", swallow, { capture: true }), 0);
}

async function cursorPosition(): Promise<Point | null> {
  const at = await invoke<[number, number] | null>("get_cursor_position");
  return at ? { x: at[0], y: at[1] } : null;
}

const windowAt = (at: Point, excludeWindow: string) =>
  invoke<string | null>("get_window_at_position", { x: at.x, y: at.y, excludeWindow });

function themeVariables(): string {
  const style = getComputedStyle(document.documentElement);
  return GHOST_THEME_VARIABLES.map((name) => style.getPropertyValue(name).trim()).join(",");
}

function tabAndProject(tabId: string) {
  const tab = useWorkspaceStore.getState().workspaces.find((t) => t.id === tabId);
  const project = tab && useProjectStore.getState().projects.find((p) => p.id === tab.projectId);
  return tab && project ? { tab, project } : null;
}

function sessionIdsOf(tabId: string): string[] {
  const found = tabAndProject(tabId);
  if (!found) return [];
  const worktreeLayout = found.tab.worktreeId ? getWorktreeById(found.tab.worktreeId)?.layout : undefined;
  return getSessionIdsForProject(getTabKey(found.tab), worktreeLayout ?? found.project.layout);
}

export function useTabDrag(
  barRef: RefObject<HTMLElement | null>,
  getDisplayInfo: (tabId: string) => TabDisplayInfo | null,
): TabDragView & { onPointerDown: (event: ReactPointerEvent<HTMLElement>, tabId: string) => void } {
  const [view, setView] = useState<TabDragView>(IDLE);
  const dragRef = useRef<Drag | null>(null);
  const infoRef = useRef(getDisplayInfo);
  infoRef.current = getDisplayInfo;

  const publish = useCallback((drag: Drag | null) => {
    if (!drag || dragRef.current !== drag) return setView(IDLE);
    const showGhost = drag.phase === "reorder" ? !drag.ghostLabel && !drag.ghostCreation : drag.returned;
    setView({
      dragPhase: drag.phase,
      draggedId: drag.tabId,
      dropTarget: drag.target,
      ghost: showGhost
        ? {
            tabId: drag.tabId,
            left: drag.pointer.x - drag.offset.x,
            top: drag.pointer.y - drag.offset.y,
            width: drag.width,
            height: drag.height,
          }
        : null,
    });
  }, []);

  const reset = useCallback(
    (drag: Drag) => {
      drag.stopListening();
      drag.stopPointerUp?.();
      drag.stopPointerUp = null;
      if (drag.lookupTimer) clearInterval(drag.lookupTimer);
      drag.lookupTimer = null;
      drag.phase = "idle";
      if (dragRef.current === drag) {
        dragRef.current = null;
        setView(IDLE);
      }
    },
    [],
  );

  const destroyGhost = useCallback(async (drag: Drag) => {
    await drag.ghostCreation?.catch(() => {});
    const label = drag.ghostLabel;
    drag.ghostLabel = null;
    if (label) await invoke("destroy_ghost_window", { windowLabel: label }).catch((e) => logFailure("Failed to destroy ghost window:", e));
  }, []);

  const leaveCrossTarget = (drag: Drag, event = "tab-drag-leave") => {
    if (drag.crossTarget) void emitTo(drag.crossTarget, event, {}).catch(() => {});
    drag.crossTarget = null;
  };

  /** Brings this window back from hidden or parked. */
  const restoreSource = async (drag: Drag) => {
    const own = getCurrentWindow();
    try {
      if (drag.sourceHidden) await own.show();
      else if (drag.sourceParked && drag.savedOuter) await own.setPosition(drag.savedOuter);
      drag.sourceHidden = false;
      drag.sourceParked = false;
    } catch (error) {
      logFailure("Failed to restore source window:", error);
    }
  };

  /** A window whose last tab was dragged away: a project or group window closes, the main window comes back. */
  const settleEmptySource = async (drag: Drag) => {
    if (useWorkspaceStore.getState().workspaces.length > 0) return;
    if (ownLabel() === "main") await restoreSource(drag);
    else await invoke("close_window").catch((e) => logFailure("Failed to close window:", e));
  };

  const transferBack = async (drag: Drag, failureText: string): Promise<boolean> => {
    const found = tabAndProject(drag.tabId);
    if (!found || !drag.detachedLabel) return false;
    try {
      await invoke("transfer_tab_to_window", {
        projectId: found.tab.projectId,
        worktreeId: found.tab.worktreeId ?? null,
        sourceWindow: drag.detachedLabel,
        targetWindow: ownLabel(),
        sessionIds: null,
      });
      return true;
    } catch (error) {
      logFailure(failureText, error);
      return false;
    }
  };

  const destroyDetached = async (drag: Drag) => {
    const label = drag.detachedLabel;
    drag.detachedLabel = null;
    if (label) await invoke("destroy_ghost_window", { windowLabel: label }).catch(() => {});
  };

  /** Shows a detached window that stays, lets it take clicks and gives it the keyboard (it came up without). */
  const releaseDetached = async (drag: Drag) => {
    if (!drag.detachedLabel) return;
    const detached = new ShellWindow(drag.detachedLabel);
    await detached.show().catch(() => {});
    await detached.setIgnoreCursorEvents(false).catch(() => {});
    await invoke("focus_window", { windowLabel: drag.detachedLabel }).catch(() => {});
  };

  // While detached: which window is under the cursor, and is it our own bar?
  const lookUpWindow = useCallback(
    async (drag: Drag) => {
      if (drag.lookingUp || drag.phase !== "detached") return;
      drag.lookingUp = true;
      try {
        const cursor = await cursorPosition();
        if (!cursor || drag.phase !== "detached") return;
        const under = await windowAt(cursor, drag.detachedLabel ?? "");
        if (drag.phase !== "detached" || drag.dropping) return;
        const detached = drag.detachedLabel ? new ShellWindow(drag.detachedLabel) : null;
        const bar = barRef.current?.getBoundingClientRect();
        if (under === ownLabel()) {
          const inner = await getCurrentWindow().innerPosition();
          const page = screenToPage(cursor, inner, getCalibration());
          drag.pointer = page;
          if (bar && isInReturnBand(page.y, bar)) {
            if (!drag.returned) {
              drag.returned = true;
              drag.detachedHidden = true;
              await detached?.hide();
            }
            drag.target = findDropTargetIn(barRef.current, page.x, page.y, drag.tabId);
          } else {
            drag.returned = false;
            drag.target = null;
            if (drag.detachedHidden) {
              drag.detachedHidden = false;
              await detached?.show();
            }
          }
          leaveCrossTarget(drag);
        } else if (under) {
          drag.returned = false;
          drag.target = null;
          if (!drag.detachedHidden) {
            drag.detachedHidden = true;
            await detached?.hide();
          }
          if (drag.crossTarget && drag.crossTarget !== under) leaveCrossTarget(drag);
          drag.crossTarget = under;
          const info = infoRef.current(drag.tabId);
          const { pixelScale, titleBarOffset } = getCalibration();
          await emitTo(under, "tab-drag-hover", {
            screenX: cursor.x,
            screenY: cursor.y,
            pixelScale,
            titleBarOffset,
            tabWidth: drag.width,
            offsetX: drag.offset.x,
            offsetY: drag.offset.y,
            projectName: info?.projectName ?? "",
            ...(info?.highlightColor ? { highlightColor: info.highlightColor } : {}),
            tabIndex: info?.tabIndex ?? 0,
          });
        } else {
          drag.returned = false;
          drag.target = null;
          if (drag.detachedHidden) {
            drag.detachedHidden = false;
            await detached?.show();
          }
          leaveCrossTarget(drag);
        }
        publish(drag);
      } catch {
        // The next lookup tries again.
      } finally {
        drag.lookingUp = false;
      }
    },
    [barRef, publish],
  );

  const startGhost = useCallback((drag: Drag) => {
    drag.ghostCreation = (async () => {
      const cursor = await cursorPosition();
      if (!cursor) return;
      const inner = await getCurrentWindow().innerPosition();
      const calibration = measureCalibration(cursor, inner, drag.pointer, pixelRatio());
      setCalibration(calibration);
      void emit("tab-drag-calibration", calibration).catch(() => {});
      const info = infoRef.current(drag.tabId);
      if (!info || drag.phase !== "reorder") return;
      const offsetX = (drag.offset.x + GHOST_MARGIN_PX) * pixelRatio();
      const offsetY = (drag.offset.y + GHOST_MARGIN_PX) * pixelRatio();
      drag.ghostLabel = await invoke<string>("create_ghost_window", {
        name: info.projectName,
        index: info.tabIndex,
        color: info.highlightColor ?? null,
        theme: document.documentElement.getAttribute("data-theme"),
        cssVars: themeVariables(),
        width: drag.width + 2 * GHOST_MARGIN_PX,
        height: drag.height + 2 * GHOST_MARGIN_PX,
        x: cursor.x - offsetX,
        y: cursor.y - offsetY,
      });
      if (drag.phase !== "reorder") return;
      await invoke("start_cursor_follow", { windowLabel: drag.ghostLabel, offsetX, offsetY });
    })().catch(() => {});
  }, []);

  const detach = useCallback(
    (drag: Drag) => {
      const found = tabAndProject(drag.tabId);
      if (!found) return;
      drag.phase = "detached";
      drag.target = null;
      publish(drag);
      void destroyGhost(drag);
      drag.pendingDetach = (async () => {
        try {
          const cursor = await cursorPosition();
          if (!cursor) return;
          const own = getCurrentWindow();
          const [inner, outer] = await Promise.all([own.innerPosition(), own.outerPosition()]);
          const titleBar = inner.y - outer.y;
          const offsetX = drag.offset.x * pixelRatio();
          const offsetY = drag.offset.y * pixelRatio() + titleBar;
          drag.detachedLabel = await invoke<string>("create_window", {
            projectId: found.tab.projectId,
            projectName: found.project.name,
            worktreeId: found.tab.worktreeId ?? null,
            x: cursor.x - offsetX,
            y: cursor.y - offsetY,
            sessionIds: sessionIdsOf(drag.tabId),
            isTemporary: found.tab.isTemporary ?? false,
          });
          await new ShellWindow(drag.detachedLabel).setIgnoreCursorEvents(true);
          const single = useWorkspaceStore.getState().workspaces.length === 1;
          const detecting = await invoke<boolean>("start_cursor_follow", {
            windowLabel: drag.detachedLabel,
            offsetX,
            offsetY,
            showOnFirstPosition: true,
            ...(single ? { detectPointerUp: true } : {}),
          });
          if (single) {
            drag.savedOuter = outer;
            if (detecting) {
              const label = drag.detachedLabel;
              drag.stopPointerUp = await listen<string>("cursor-follow-pointer-up", (e) => {
                if (e.payload === label) void finishRef.current(drag);
              });
              await own.hide();
              drag.sourceHidden = true;
            } else {
              await own.setPosition(PARKED_POSITION);
              drag.sourceParked = true;
            }
          }
          drag.lookupTimer = setInterval(() => void lookUpWindow(drag), WINDOW_LOOKUP_MS);
        } catch (error) {
          logFailure("Failed to transition to detached:", error);
          if (drag.detachedLabel) {
            await invoke("stop_cursor_follow", { windowLabel: drag.detachedLabel }).catch(() => {});
            await destroyDetached(drag);
          }
          await restoreSource(drag);
          reset(drag);
        }
      })();
    },
    [publish, destroyGhost, lookUpWindow, reset],
  );

  const finish = async (drag: Drag) => {
    drag.stopListening();
    void destroyGhost(drag);
    if (drag.phase === "pending") return reset(drag);
    swallowNextClick();
    if (drag.phase === "reorder") {
      const target = reorderTarget(drag.tabId, drag.target);
      if (target) useWorkspaceStore.getState().reorderWorkspaces(drag.tabId, target);
      leaveCrossTarget(drag, "tab-drag-end");
      return reset(drag);
    }
    if (drag.phase !== "detached") return;
    await drag.pendingDetach;
    if (drag.phase !== "detached" || drag.dropping) return;
    drag.dropping = true;
    if (drag.lookupTimer) clearInterval(drag.lookupTimer);
    drag.lookupTimer = null;
    const found = tabAndProject(drag.tabId);
    if (!drag.detachedLabel || !found) {
      await restoreSource(drag);
      return reset(drag);
    }
    await invoke("stop_cursor_follow", { windowLabel: drag.detachedLabel }).catch(() => {});
    const cursor = await cursorPosition().catch(() => null);
    const under = cursor ? await windowAt(cursor, drag.detachedLabel).catch(() => null) : null;
    if (!drag.returned && under === ownLabel() && cursor) {
      // Released over the bar before the last lookup saw it.
      const inner = await getCurrentWindow().innerPosition().catch(() => null);
      const bar = barRef.current?.getBoundingClientRect();
      const page = inner && screenToPage(cursor, inner, getCalibration());
      if (page && bar && isInReturnBand(page.y, bar)) {
        drag.returned = true;
        drag.target = findDropTargetIn(barRef.current, page.x, page.y, drag.tabId);
      }
    }
    const drop = detachedDrop(drag.returned, under, ownLabel());
    const store = useWorkspaceStore.getState();
    if (drop.kind === "return") {
      const moved = await transferBack(drag, "Failed to transfer tab back to source:");
      await restoreSource(drag);
      if (moved) await destroyDetached(drag);
      const target = reorderTarget(drag.tabId, drag.target);
      if (target) useWorkspaceStore.getState().reorderWorkspaces(drag.tabId, target);
    } else if (drop.kind === "window") {
      void emitTo(drop.label, "tab-drag-end", {}).catch(() => {});
      if (drag.crossTarget === drop.label) drag.crossTarget = null;
      try {
        await invoke("transfer_tab_to_window", {
          projectId: found.tab.projectId,
          worktreeId: found.tab.worktreeId ?? null,
          sourceWindow: drag.detachedLabel,
          targetWindow: drop.label,
          sessionIds: null,
        });
        await destroyDetached(drag);
      } catch (error) {
        // The tab stays in its detached window, which is shown below.
        logFailure("Failed to transfer tab:", error);
      }
      // The tab lives on in another window, which shows its temporary project.
      await store.closeWorkspace(drag.tabId, { keepTemporaryProject: true });
      await settleEmptySource(drag);
    } else {
      try {
        await releaseDetached(drag);
        await store.closeWorkspace(drag.tabId, { keepTemporaryProject: true });
        await settleEmptySource(drag);
      } catch {
        await restoreSource(drag);
      }
    }
    await releaseDetached(drag);
    leaveCrossTarget(drag);
    reset(drag);
  };
  const finishRef = useRef(finish);
  finishRef.current = finish;

  const cancel = async (drag: Drag) => {
    drag.stopListening();
    void destroyGhost(drag);
    if (drag.phase !== "detached") {
      leaveCrossTarget(drag);
      return reset(drag);
    }
    await drag.pendingDetach;
    if (drag.phase !== "detached" || drag.dropping) return;
    drag.dropping = true;
    if (drag.detachedLabel) await invoke("stop_cursor_follow", { windowLabel: drag.detachedLabel }).catch(() => {});
    await restoreSource(drag);
    // Without the transfer the tab's shells live in the detached window: it stays.
    if (await transferBack(drag, "Failed to cancel detach:")) await destroyDetached(drag);
    await releaseDetached(drag);
    leaveCrossTarget(drag);
    reset(drag);
  };
  const cancelRef = useRef(cancel);
  cancelRef.current = cancel;

  const onPointerDown = useCallback(
    (event: ReactPointerEvent<HTMLElement>, tabId: string) => {
      if (event.button !== 0 || dragRef.current) return;
      if ((event.target as HTMLElement).closest(".tab-close")) return;
      const element = event.currentTarget;
      const rect = element.getBoundingClientRect();
      const pointerId = event.pointerId;
      try {
        element.setPointerCapture(pointerId);
      } catch {
        // Not every pointer can be captured (synthetic events); the drag still works inside the tab's window.
      }
      const acrossWindows = isInShell() && canDragAcrossWindows();
      const drag: Drag = {
        phase: "pending",
        tabId,
        element,
        pointerId,
        start: { x: event.clientX, y: event.clientY },
        pointer: { x: event.clientX, y: event.clientY },
        offset: { x: event.clientX - rect.left, y: event.clientY - rect.top },
        width: rect.width,
        height: rect.height,
        target: null,
        ghostLabel: null,
        ghostCreation: null,
        detachedLabel: null,
        detachedHidden: false,
        returned: false,
        savedOuter: null,
        sourceHidden: false,
        sourceParked: false,
        crossTarget: null,
        pendingDetach: null,
        dropping: false,
        lookingUp: false,
        lookupTimer: null,
        stopPointerUp: null,
        stopListening: () => {},
      };

      const onMove = (e: PointerEvent) => {
        if (e.pointerId !== pointerId) return;
        drag.pointer = { x: e.clientX, y: e.clientY };
        const bar = barRef.current?.getBoundingClientRect() ?? null;
        const before = drag.phase;
        const next = phaseAfterMove(before, { start: drag.start, point: drag.pointer, bar, canDetach: acrossWindows });
        if (before === "pending" && next === "reorder") {
          drag.phase = "reorder";
          if (acrossWindows) startGhost(drag);
        }
        if (drag.phase === "reorder") {
          if (next === "detached") return detach(drag);
          drag.target = findDropTargetIn(barRef.current, e.clientX, e.clientY, tabId);
          publish(drag);
        } else if (drag.phase === "detached" && drag.returned) {
          drag.target = findDropTargetIn(barRef.current, e.clientX, e.clientY, tabId);
          publish(drag);
        }
      };
      const onUp = (e: PointerEvent) => {
        if (e.pointerId === pointerId) void finishRef.current(drag);
      };
      const onLostCapture = () => {
        if (drag.phase === "pending" || drag.phase === "reorder") void finishRef.current(drag);
      };
      const onKey = (e: KeyboardEvent) => {
        if (e.key !== "Escape") return;
        e.preventDefault();
        e.stopPropagation();
        void cancelRef.current(drag);
      };
      // Captured events still bubble to the window, which also sees them uncaptured.
      window.addEventListener("pointermove", onMove);
      window.addEventListener("pointerup", onUp);
      element.addEventListener("lostpointercapture", onLostCapture);
      window.addEventListener("keydown", onKey, true);
      drag.stopListening = () => {
        window.removeEventListener("pointermove", onMove);
        window.removeEventListener("pointerup", onUp);
        element.removeEventListener("lostpointercapture", onLostCapture);
        window.removeEventListener("keydown", onKey, true);
      };
      dragRef.current = drag;
      publish(drag);
    },
    [barRef, detach, publish, startGhost],
  );

  // A bar that goes away mid-drag leaves nothing behind.
  useEffect(
    () => () => {
      const drag = dragRef.current;
      if (drag && drag.phase !== "detached") {
        drag.stopListening();
        void destroyGhost(drag);
        reset(drag);
      }
    },
    [destroyGhost, reset],
  );

  return { ...view, onPointerDown };
}
