import type { PaneLayout } from "../../lib/layoutTree";
import {
  buildLayout,
  layoutFromHints,
  layoutTypeOf,
  pane,
  panesOfLayout,
  type LayoutType,
  type PaneEntry,
  type ProjectHints,
} from "../projectForm/layoutPresets";

// The folder scan's tree and its choices, as pure rules over the core's answer.

export interface ScannedEntry {
  path: string;
  name: string;
  projectType: string | null;
  markerFile: string | null;
  children: ScannedEntry[];
  hasProjectDescendants: boolean;
}

export interface ReviewEntry {
  path: string;
  name: string;
  projectType: string | null;
  layoutType: LayoutType;
  panes: PaneEntry[];
}

export const PROJECT_TYPE_BADGES: Record<string, { label: string; className: string }> = {
  node: { label: "Node", className: "badge-node" },
  rust: { label: "Rust", className: "badge-rust" },
  go: { label: "Go", className: "badge-go" },
  python: { label: "Python", className: "badge-python" },
  ruby: { label: "Ruby", className: "badge-ruby" },
  php: { label: "PHP", className: "badge-php" },
  java: { label: "Java", className: "badge-java" },
  swift: { label: "Swift", className: "badge-swift" },
  dart: { label: "Dart", className: "badge-dart" },
  elixir: { label: "Elixir", className: "badge-elixir" },
  cpp: { label: "C++", className: "badge-cpp" },
  dotnet: { label: ".NET", className: "badge-dotnet" },
  zig: { label: "Zig", className: "badge-zig" },
  terraform: { label: "Terraform", className: "badge-terraform" },
  docker: { label: "Docker", className: "badge-docker" },
  deno: { label: "Deno", className: "badge-deno" },
  generic: { label: "Git", className: "badge-generic" },
};

/** "s" unless the count is 1. */
export const plural = (n: number) => (n === 1 ? "" : "s");

/** Every folder of the tree, a folder before its sub-folders. */
export function allFolders(root: ScannedEntry): ScannedEntry[] {
  return [root, ...root.children.flatMap(allFolders)];
}

/** A scan that found one project and nothing below it skips the tree. */
export function isSingleProject(root: ScannedEntry): boolean {
  return root.projectType !== null && !root.hasProjectDescendants;
}

/** Expanded at first: folders with sub-folders and no type of their own. */
export function initialExpanded(root: ScannedEntry): Set<string> {
  return new Set(allFolders(root).filter((f) => f.children.length > 0 && !f.projectType).map((f) => f.path));
}

export function projectPaths(folders: ScannedEntry[], groups: Set<string>): string[] {
  return folders.filter((f) => f.projectType && !groups.has(f.path)).map((f) => f.path);
}

/** The "{} of {} project{} selected" count. */
export function selectionCount(root: ScannedEntry, selected: Set<string>, groups: Set<string>): string {
  const chosen = [...selected].filter((p) => !groups.has(p)).length;
  const total = projectPaths(allFolders(root), groups).length;
  return `${chosen} of ${total} project${plural(total)} selected`;
}

/** "Select all projects in this folder": all of them selected → none; else all. */
export function toggleProjectsIn(folder: ScannedEntry, selected: Set<string>, groups: Set<string>): Set<string> {
  const paths = projectPaths(allFolders(folder), groups);
  const next = new Set(selected);
  const all = paths.every((p) => next.has(p));
  for (const p of paths) {
    if (all) next.delete(p);
    else next.add(p);
  }
  return next;
}

/** Sub-folders shown under an expanded folder, and how many plain ones are hidden. */
export function shownChildren(folder: ScannedEntry, revealed: boolean): { shown: ScannedEntry[]; hidden: number } {
  const plain = folder.children.filter((c) => !c.projectType && !c.hasProjectDescendants);
  return {
    shown: revealed ? folder.children : folder.children.filter((c) => c.projectType || c.hasProjectDescendants),
    hidden: plain.length,
  };
}

/** The folders to add: selected and not groups, in tree order. */
export function chosenFolders(root: ScannedEntry, selected: Set<string>, groups: Set<string>): ScannedEntry[] {
  return allFolders(root).filter((f) => selected.has(f.path) && !groups.has(f.path));
}

/** A review entry: the proposal of the folder's kind, or one shell. */
export function reviewEntry(folder: ScannedEntry, smart: boolean, hints: ProjectHints | null): ReviewEntry {
  const layout: PaneLayout =
    smart && folder.projectType ? layoutFromHints(folder.projectType, hints) : buildLayout("single", [pane("Shell")]);
  return {
    path: folder.path,
    name: folder.name,
    projectType: folder.projectType,
    layoutType: layoutTypeOf(layout.root),
    panes: panesOfLayout(layout),
  };
}

/** The innermost marked folder holding the path (longest first), or none. */
export function groupFolderOf(path: string, groupPaths: string[]): string | null {
  const longestFirst = [...groupPaths].sort((a, b) => b.length - a.length);
  return longestFirst.find((g) => path.startsWith(`${g}/`) || path.startsWith(`${g}\\`)) ?? null;
}

/** The layout an entry is added with. */
export function entryLayout(entry: ReviewEntry): PaneLayout {
  return buildLayout(entry.layoutType, entry.panes.length > 0 ? entry.panes : [pane("Shell")]);
}

/** The panes after choosing a layout type in the review. */
export function reviewPanesForType(current: LayoutType, next: LayoutType, panes: PaneEntry[]): PaneEntry[] {
  if (next === "single") return [pane("Shell")];
  if (current === "single") return [pane("Dev Server"), pane("Shell")];
  return panes;
}

/** The shown index after removing the entry at `index` from a list of `length`. */
export function indexAfterRemoval(index: number, length: number): number {
  return Math.max(0, Math.min(index, length - 2));
}
