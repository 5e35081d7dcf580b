import { v4 as uuidv4 } from "uuid";
import { create } from "zustand";
import { logFailure, ownLabel, runCommand, tryCommand } from "../lib/commands";
import { isInShell } from "../lib/env";
import { getSessionIdsForProject } from "../lib/layoutTree";
import { FOCUSED_PANE_CHANGED, TAB_ORDER_CHANGED, notify } from "../lib/notices";
import { sessionIdOf } from "../lib/sessionId";
import { invoke } from "../lib/shell/core";
import { emit } from "../lib/shell/event";
import { useProjectStore } from "./projectStore";
import { useSettingsStore } from "./settingsStore";
import { getWorktreeById } from "./worktreeStore";

// The window's tabs ("workspaces"). Keeps three parties in step: the native
// registry (which window holds which tab key, and each window's tab order),
// the other windows ("tab-order-changed"), and, in the main window only, the
// saved list of open tabs.

export interface SessionRecord {
  id: string;
  [key: string]: unknown;
}

export interface Workspace {
  id: string;
  projectId: string;
  worktreeId?: string;
  worktreePath?: string;
  sessions: SessionRecord[];
  isActive: boolean;
  isTemporary?: boolean;
}

export interface WorkspaceRef {
  id: string;
  projectId: string;
  worktreeId?: string;
  worktreePath?: string;
  isActive: boolean;
}

export interface WorkspaceData {
  workspaces: WorkspaceRef[];
  activeWorkspaceId: string | null;
}

/** Target of reorderWorkspaces that moves a tab to the end. */
export const END_OF_TABS = "__end__";

export interface CloseOptions {
  /** The tab moves to another window, which shows its temporary project. */
  keepTemporaryProject?: boolean;
}

export interface WorkspaceState {
  workspaces: Workspace[];
  activeWorkspaceId: string | null;
  focusedPaneId: string | null;

  loadWorkspaces(): Promise<void>;
  openProject(projectId: string): Promise<void>;
  openWorktree(projectId: string, worktreeId: string): Promise<void>;
  openGroup(projectIds: string[]): Promise<void>;
  openTemporaryProject(): Promise<void>;
  saveTemporaryProject(tabId: string): void;
  createWorkspaceDirectly(projectId: string, isTemporary?: boolean): void;
  closeWorkspace(tabId: string, options?: CloseOptions): Promise<void>;
  closeWorkspaceByProjectId(projectId: string): Promise<void>;
  closeWorkspaceByWorktreeId(worktreeId: string): Promise<void>;
  setActiveWorkspace(tabId: string): void;
  reorderWorkspaces(tabId: string, target: string): void;
  addSession(tabId: string, session: Omit<SessionRecord, "id">): string;
  removeSession(tabId: string, sessionId: string): void;
  setFocusedPaneId(paneId: string | null): void;
  updateWorktreeId(tabId: string, worktreeId: string): void;
  runInFocusedTerminal(command: string): Promise<void>;
}

/** The registry's key of a tab: its worktree id, else its project id. */
export function getTabKey(tab: Pick<Workspace, "projectId" | "worktreeId">): string {
  return tab.worktreeId ?? tab.projectId;
}

/** Project, group and notes windows neither load nor save the tab list. */
function isProjectWindow(): boolean {
  const params = new URLSearchParams(window.location.search);
  return params.has("project") || params.has("projects") || params.has("notes");
}

function savedForm(state: Pick<WorkspaceState, "workspaces" | "activeWorkspaceId">): WorkspaceData {
  return {
    workspaces: state.workspaces
      .filter((tab) => !tab.isTemporary)
      .map((tab) => ({
        id: tab.id,
        projectId: tab.projectId,
        ...(tab.worktreeId !== undefined ? { worktreeId: tab.worktreeId } : {}),
        ...(tab.worktreePath !== undefined ? { worktreePath: tab.worktreePath } : {}),
        isActive: tab.isActive,
      })),
    activeWorkspaceId: state.activeWorkspaceId,
  };
}

/** The active tab after removing a tab: the one before it, else the new first. */
function nextActiveAfterRemoval(
  tabs: Workspace[],
  removed: Workspace,
  remaining: Workspace[],
  activeId: string | null,
): string | null {
  if (activeId !== removed.id) return activeId;
  const index = tabs.indexOf(removed);
  return remaining[Math.min(Math.max(index - 1, 0), remaining.length - 1)]?.id ?? null;
}

const delay = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export const useWorkspaceStore = create<WorkspaceState>()((set, get) => {
  const plainTab = (projectId: string) => get().workspaces.find((t) => t.projectId === projectId && !t.worktreeId);
  const worktreeTab = (worktreeId: string) => get().workspaces.find((t) => t.worktreeId === worktreeId);

  const persistWorkspaces = (): void => {
    if (!isInShell() || isProjectWindow()) return;
    void runCommand("Failed to persist workspaces:", "save_workspaces", { data: savedForm(get()) });
  };

  const syncTabOrder = (tabs: Workspace[]): void => {
    if (!isInShell()) return;
    const windowLabel = ownLabel();
    const projectIds = tabs.map(getTabKey);
    void (async () => {
      try {
        await invoke("registry_set_tab_order", { windowLabel, projectIds });
        await emit(TAB_ORDER_CHANGED, { source: windowLabel });
      } catch (error) {
        logFailure("Failed to sync tab order:", error);
      }
    })();
  };

  /** Asks the registry for the key; true when another window held it and the tab is on its way here. */
  const claimOrTransfer = async (
    key: string,
    transferArgs: { projectId: string; worktreeId: string | null },
    sessionIds: () => string[] | null,
    failureText: string,
  ): Promise<boolean> => {
    if (!isInShell()) return false;
    const windowLabel = ownLabel();
    try {
      const owner = await invoke<string | null>("registry_try_claim", { projectId: key, windowLabel });
      if (!owner || owner === windowLabel) return false;
      await invoke("transfer_tab_to_window", {
        ...transferArgs,
        sourceWindow: owner,
        targetWindow: windowLabel,
        sessionIds: sessionIds(),
      });
      return true;
    } catch (error) {
      logFailure(failureText, error);
      return false;
    }
  };

  /** Appends the tab unless one with the same key exists by now, and activates it. */
  const addOrActivate = (tab: Workspace): boolean => {
    let added = false;
    set((state) => {
      const existing = state.workspaces.find((t) => getTabKey(t) === getTabKey(tab));
      if (existing) return { activeWorkspaceId: existing.id };
      added = true;
      return { workspaces: [...state.workspaces, tab], activeWorkspaceId: tab.id };
    });
    return added;
  };

  const removeMovedTab = async (tab: Workspace | undefined): Promise<void> => {
    if (!tab) return;
    const { workspaces, activeWorkspaceId } = get();
    const remaining = workspaces.filter((t) => t !== tab);
    set({ workspaces: remaining, activeWorkspaceId: nextActiveAfterRemoval(workspaces, tab, remaining, activeWorkspaceId) });
    persistWorkspaces();
    syncTabOrder(remaining);
    if (remaining.length === 0) await runCommand("Failed to close empty window:", "close_window");
  };

  return {
    workspaces: [],
    activeWorkspaceId: null,
    focusedPaneId: null,

    async loadWorkspaces() {
      if (!isInShell() || isProjectWindow()) return;
      const answer = await tryCommand<WorkspaceData | null>("Failed to load workspaces:", "get_workspaces");
      if (!answer.ok) return;
      const data = answer.value;
      const workspaces: Workspace[] = (data?.workspaces ?? []).map((ref) => ({
        id: ref.id,
        projectId: ref.projectId,
        ...(ref.worktreeId != null ? { worktreeId: ref.worktreeId } : {}),
        ...(ref.worktreePath != null ? { worktreePath: ref.worktreePath } : {}),
        sessions: [],
        isActive: ref.isActive,
      }));
      set({ workspaces, activeWorkspaceId: data?.activeWorkspaceId ?? null });
      syncTabOrder(workspaces);
    },

    async openProject(projectId) {
      const open = plainTab(projectId);
      if (open) {
        set({ activeWorkspaceId: open.id });
        return;
      }
      const moving = await claimOrTransfer(
        projectId,
        { projectId, worktreeId: null },
        () => {
          const project = useProjectStore.getState().projects.find((p) => p.id === projectId);
          return project ? getSessionIdsForProject(projectId, project.layout) : null;
        },
        "Registry check failed:",
      );
      if (moving) return;
      const added = addOrActivate({ id: uuidv4(), projectId, sessions: [], isActive: true });
      if (!added) return;
      persistWorkspaces();
      syncTabOrder(get().workspaces);
    },

    async openWorktree(projectId, worktreeId) {
      const open = worktreeTab(worktreeId);
      if (open) {
        set({ activeWorkspaceId: open.id });
        return;
      }
      const moving = await claimOrTransfer(
        worktreeId,
        { projectId, worktreeId },
        () => {
          const projectKnown = useProjectStore.getState().projects.some((p) => p.id === projectId);
          const layout = getWorktreeById(worktreeId)?.layout;
          return projectKnown && layout ? getSessionIdsForProject(worktreeId, layout) : null;
        },
        "Registry check failed for worktree:",
      );
      if (moving) return;
      const worktree = getWorktreeById(worktreeId);
      // Re-checked inside the update: two overlapping opens of one worktree
      // must not make two tabs for one key.
      const added = addOrActivate({
        id: uuidv4(),
        projectId,
        worktreeId,
        ...(worktree?.path !== undefined ? { worktreePath: worktree.path } : {}),
        sessions: [],
        isActive: true,
      });
      if (!added) return;
      persistWorkspaces();
      syncTabOrder(get().workspaces);
    },

    async openGroup(projectIds) {
      const toOpen = projectIds.filter((id, i) => !plainTab(id) && projectIds.indexOf(id) === i);
      if (toOpen.length === 0) return;
      await Promise.all(toOpen.map((id) => get().openProject(id)));
      const first = plainTab(toOpen[0]);
      if (first) get().setActiveWorkspace(first.id);
    },

    async openTemporaryProject() {
      let rootPath = useSettingsStore.getState().defaultProjectRoot;
      if (!rootPath && isInShell()) {
        try {
          const { homeDir } = await import("../lib/shell/path");
          rootPath = await homeDir();
        } catch {
          // Falls back to /tmp below.
        }
      }
      const project = await useProjectStore.getState().createProject({
        name: "Untitled",
        rootPath: rootPath || "/tmp",
        terminalMode: "embedded",
        layout: { root: { type: "pane", id: uuidv4() } },
        isTemporary: true,
      });
      const tab: Workspace = { id: uuidv4(), projectId: project.id, sessions: [], isActive: true, isTemporary: true };
      set((state) => ({ workspaces: [...state.workspaces, tab], activeWorkspaceId: tab.id }));
    },

    saveTemporaryProject(tabId) {
      const tab = get().workspaces.find((t) => t.id === tabId);
      if (tab) void useProjectStore.getState().updateProject(tab.projectId, { isTemporary: false });
      set((state) => ({
        workspaces: state.workspaces.map((t) => (t.id === tabId ? { ...t, isTemporary: false } : t)),
      }));
      persistWorkspaces();
    },

    createWorkspaceDirectly(projectId, isTemporary) {
      const open = plainTab(projectId);
      if (open) {
        set({ activeWorkspaceId: open.id });
        return;
      }
      const tab: Workspace = {
        id: uuidv4(),
        projectId,
        sessions: [],
        isActive: true,
        ...(isTemporary ? { isTemporary: true } : {}),
      };
      set((state) => ({ workspaces: [...state.workspaces, tab], activeWorkspaceId: tab.id }));
      syncTabOrder(get().workspaces);
    },

    async closeWorkspace(tabId, options = {}) {
      const { workspaces, activeWorkspaceId } = get();
      const closed = workspaces.find((t) => t.id === tabId);
      const remaining = workspaces.filter((t) => t.id !== tabId);
      if (closed && isInShell() && !remaining.some((t) => getTabKey(t) === getTabKey(closed))) {
        void runCommand("Failed to release from registry:", "registry_release", {
          projectId: getTabKey(closed),
          windowLabel: ownLabel(),
        });
      }
      const nextActive = closed ? nextActiveAfterRemoval(workspaces, closed, remaining, activeWorkspaceId) : activeWorkspaceId;
      set({ workspaces: remaining, activeWorkspaceId: nextActive });
      persistWorkspaces();
      syncTabOrder(remaining);
      if (!closed || options.keepTemporaryProject) return;
      const projects = useProjectStore.getState();
      if (projects.projects.find((p) => p.id === closed.projectId)?.isTemporary) {
        void projects.deleteProject(closed.projectId);
      }
    },

    closeWorkspaceByProjectId(projectId) {
      return removeMovedTab(plainTab(projectId));
    },

    closeWorkspaceByWorktreeId(worktreeId) {
      return removeMovedTab(worktreeTab(worktreeId));
    },

    setActiveWorkspace(tabId) {
      set({ activeWorkspaceId: tabId });
      persistWorkspaces();
    },

    reorderWorkspaces(tabId, target) {
      if (tabId === target) return;
      const tabs = get().workspaces;
      const moved = tabs.find((t) => t.id === tabId);
      let reordered = tabs;
      if (moved) {
        const rest = tabs.filter((t) => t !== moved);
        const index = target === END_OF_TABS ? rest.length : rest.findIndex((t) => t.id === target);
        if (index >= 0) reordered = [...rest.slice(0, index), moved, ...rest.slice(index)];
      }
      set({ workspaces: reordered });
      persistWorkspaces();
      syncTabOrder(reordered);
    },

    addSession(tabId, session) {
      const record: SessionRecord = { id: uuidv4(), ...session };
      set((state) => ({
        workspaces: state.workspaces.map((t) => (t.id === tabId ? { ...t, sessions: [...t.sessions, record] } : t)),
      }));
      return record.id;
    },

    removeSession(tabId, sessionId) {
      set((state) => ({
        workspaces: state.workspaces.map((t) =>
          t.id === tabId ? { ...t, sessions: t.sessions.filter((s) => s.id !== sessionId) } : t,
        ),
      }));
    },

    setFocusedPaneId(paneId) {
      set({ focusedPaneId: paneId });
      const { workspaces, activeWorkspaceId } = get();
      const active = workspaces.find((t) => t.id === activeWorkspaceId);
      if (paneId !== null && active) {
        void notify(FOCUSED_PANE_CHANGED, { sessionId: sessionIdOf(getTabKey(active), paneId) });
      }
    },

    updateWorktreeId(tabId, worktreeId) {
      set((state) => ({
        workspaces: state.workspaces.map((t) => (t.id === tabId ? { ...t, worktreeId } : t)),
      }));
      persistWorkspaces();
    },

    async runInFocusedTerminal(command) {
      const { workspaces, activeWorkspaceId, focusedPaneId } = get();
      const active = workspaces.find((t) => t.id === activeWorkspaceId);
      if (!focusedPaneId || !active || !isInShell()) return;
      const sessionId = sessionIdOf(getTabKey(active), focusedPaneId);
      try {
        await invoke("pty_write", { sessionId, data: command });
        await delay(10);
        await invoke("pty_write", { sessionId, data: "\r" });
      } catch (error) {
        logFailure("Failed to run command:", error);
      }
    },
  };
});
