import type { TabOrderEntry } from "../notices";
import type { ProjectConfig, ProjectGroup } from "../../types/projects";

// The tabs of the notes window's board: which projects are open where, and
// which owners get a tab.

export interface OpenTabs {
  /** Each tab key once, in the registry's order: a notes window's own project counts, so it has a tab. */
  keys: string[];
  /**
   * The first window that shows each key. A notes window's hidden tab does
   * not make a project open: "Focus project window" must reach a window that
   * shows the project.
   */
  windows: Map<string, string>;
}

export function openTabs(order: TabOrderEntry[]): OpenTabs {
  const keys = [...new Set(order.map(([, key]) => key))];
  const windows = new Map<string, string>();
  for (const [label, key] of order) if (!label.startsWith("notes-") && !windows.has(key)) windows.set(key, label);
  return { keys, windows };
}

export interface PanelTab {
  id: string;
  name: string;
  color?: string;
  isManuallyAdded: boolean;
  kind: "project" | "group";
}

/** Open projects, projects with notes, groups with notes, then the pinned owners: each once. */
export function panelTabs(
  projects: ProjectConfig[],
  groups: ProjectGroup[],
  openKeys: string[],
  pinned: string[],
): PanelTab[] {
  const byId = new Map<string, PanelTab>();
  const tabOf = (id: string): PanelTab | undefined => {
    const project = projects.find((p) => p.id === id);
    if (project) {
      const color = project.color ?? groups.find((g) => g.id === project.groupId)?.color;
      return { id, name: project.name, color, isManuallyAdded: pinned.includes(id), kind: "project" };
    }
    const group = groups.find((g) => g.id === id);
    return group && { id, name: group.name, color: group.color, isManuallyAdded: pinned.includes(id), kind: "group" };
  };
  const ids = [
    ...openKeys.filter((k) => projects.some((p) => p.id === k)),
    ...projects.filter((p) => p.notes?.length).map((p) => p.id),
    ...groups.filter((g) => g.notes?.length).map((g) => g.id),
    ...pinned,
  ];
  for (const id of ids) {
    if (byId.has(id)) continue;
    const tab = tabOf(id);
    if (tab) byId.set(id, tab);
  }
  return [...byId.values()];
}

/** Columns for a grid width: the count the width allows and the largest the slider offers. */
export function columnLayout(width: number, minColumnWidth: number): { columns: number; maxColumns: number } {
  return {
    columns: Math.max(1, Math.floor(width / Math.max(1, minColumnWidth))),
    maxColumns: Math.max(1, Math.floor(width / 200)),
  };
}

/**
 * While a note is edited the list keeps its order: notes keep their former
 * places, new ones go in front, gone ones drop out.
 */
export function frozenOrder<T extends { id: string }>(items: T[], previous: string[]): T[] {
  const byId = new Map(items.map((item) => [item.id, item]));
  const kept = previous.filter((id) => byId.has(id)).map((id) => byId.get(id)!);
  const fresh = items.filter((item) => !previous.includes(item.id));
  return [...fresh, ...kept];
}
