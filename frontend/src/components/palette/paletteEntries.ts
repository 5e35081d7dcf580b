import type { Workspace } from "../../stores/workspaceStore";
import type { ProjectConfig } from "../../types/projects";

// What the palette lists and how a query and the arrow keys pick from it.
// Pure: the component supplies the callbacks and runs the chosen action.

export interface PaletteEntry {
  id: string;
  type: "project" | "action";
  label: string;
  description?: string;
  icon: string;
  action: () => void;
}

export interface PaletteActions {
  /** Opens the project's tab, or activates it when it is open. */
  openProject(projectId: string): void;
  /** Activates a tab that is already open. */
  activateTab(tabId: string): void;
  onNewProject(): void;
  onScanFolder?: () => void;
  toggleMinimalView(): void;
  togglePresentation(): void;
  close(): void;
}

export interface PaletteSources {
  projects: readonly ProjectConfig[];
  tabs: readonly Pick<Workspace, "id" | "projectId" | "worktreeId">[];
  minimalMode: boolean;
  presentationMode: boolean;
}

export function buildPaletteEntries(sources: PaletteSources, actions: PaletteActions): PaletteEntry[] {
  const then = (run: () => void) => () => {
    run();
    actions.close();
  };
  const tabsOf = (projectId: string) => sources.tabs.filter((t) => t.projectId === projectId);
  const closed = sources.projects.filter((p) => tabsOf(p.id).length === 0);
  const open = sources.projects.filter((p) => tabsOf(p.id).length > 0);

  const entries: PaletteEntry[] = [
    ...closed.map((p) => ({
      id: `open-${p.id}`,
      type: "project" as const,
      label: p.name,
      description: p.rootPath,
      icon: "📁",
      action: then(() => actions.openProject(p.id)),
    })),
    ...open.map((p) => {
      // A project open only as a worktree tab switches to that tab; opening
      // it would add a second, plain tab beside it.
      const tabs = tabsOf(p.id);
      const plain = tabs.some((t) => !t.worktreeId);
      return {
        id: `switch-${p.id}`,
        type: "project" as const,
        label: p.name,
        description: `${p.rootPath} (open)`,
        icon: "📂",
        action: then(() => (plain ? actions.openProject(p.id) : actions.activateTab(tabs[0].id))),
      };
    }),
  ];
  const scan = actions.onScanFolder;
  if (scan) {
    entries.push({
      id: "scan-folder",
      type: "action",
      label: "Scan Folder for Projects",
      description: "Detect projects and monorepos in a folder",
      icon: "🔍",
      action: then(scan),
    });
  }
  entries.push(
    {
      id: "new-project",
      type: "action",
      label: "Add Project",
      description: "Add an existing folder or create a new project",
      icon: "➕",
      action: then(actions.onNewProject),
    },
    {
      id: "toggle-minimal-view",
      type: "action",
      label: sources.minimalMode ? "Exit Minimal View" : "Minimal View",
      icon: "👁",
      action: then(actions.toggleMinimalView),
    },
    {
      id: "toggle-presentation",
      type: "action",
      label: sources.presentationMode ? "Exit Presentation Mode" : "Presentation Mode",
      icon: "🖥",
      action: then(actions.togglePresentation),
    },
  );
  return entries;
}

/** A blank query shows everything; otherwise the query as typed, blanks kept, in label or description. */
export function filterEntries<T extends Pick<PaletteEntry, "label" | "description">>(entries: readonly T[], query: string): T[] {
  if (query.trim() === "") return [...entries];
  const needle = query.toLowerCase();
  return entries.filter(
    (e) => e.label.toLowerCase().includes(needle) || (e.description ?? "").toLowerCase().includes(needle),
  );
}

/** The selection after an arrow key, wrapping at both ends. */
export function moveSelection(index: number, count: number, key: "ArrowDown" | "ArrowUp"): number {
  if (count === 0) return 0;
  return key === "ArrowDown" ? (index + 1) % count : (index - 1 + count) % count;
}
