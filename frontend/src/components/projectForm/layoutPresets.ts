import { v4 as uuidv4 } from "uuid";
import {
  getAllPanes,
  isPaneNode,
  migrateToTreeLayout,
  type LayoutNode,
  type PaneLayout,
  type SplitDirection,
} from "../../lib/layoutTree";

// The starting layouts a project can be given, and the panes proposed for a
// project from its kind and hints. The project form and the scan review share them.

export type LayoutType = "single" | "horizontal" | "vertical" | "grid";

export interface PaneEntry {
  id: string;
  label: string;
  command: string;
  workingDir?: string;
}

/** What the core reads from a project's manifest. */
export interface ProjectHints {
  scripts: string[];
  packageManager?: string | null;
  markerFile?: string | null;
}

export const LAYOUT_TYPES: { type: LayoutType; label: string }[] = [
  { type: "single", label: "Single shell" },
  { type: "horizontal", label: "Horizontal split" },
  { type: "vertical", label: "Vertical split" },
  { type: "grid", label: "Grid layout" },
];

export const pane = (label: string, command = ""): PaneEntry => ({ id: uuidv4(), label, command });
export const shellPanes = (): PaneEntry[] => [pane("Shell")];
export const threeShells = (): PaneEntry[] => [pane("Shell 1"), pane("Shell 2"), pane("Shell 3")];

/** A new form's one pane; its id is made once per page. */
export const DEFAULT_PANES: readonly PaneEntry[] = Object.freeze([pane("Shell")]);

const SCRIPT_PREFIX: Record<string, string> = { pnpm: "pnpm", yarn: "yarn", bun: "bun run" };

function scriptPanes(scripts: string[], prefix: string, devLabel: string): PaneEntry[] {
  const dev = scripts.filter((s) => s.startsWith("dev:"));
  if (dev.length > 0) return dev.map((s) => pane(s, `${prefix} ${s}`));
  if (scripts.includes("dev")) return [pane(devLabel, `${prefix} dev`)];
  const start = ["start", "serve"].find((s) => scripts.includes(s));
  return start ? [pane(devLabel, `${prefix} ${start}`)] : [];
}

function proposedPanes(projectType: string, hints: ProjectHints | null): PaneEntry[] {
  const listed = (name: string) => hints?.scripts.includes(name) ?? false;
  switch (projectType) {
    case "node":
      return scriptPanes(hints?.scripts ?? [], SCRIPT_PREFIX[hints?.packageManager ?? ""] ?? "npm run", "Dev Server");
    case "deno":
      return scriptPanes(hints?.scripts ?? [], "deno task", "Dev");
    case "java":
      if (hints?.markerFile === "pom.xml") return [pane("Build", `${listed("mvnw") ? "./mvnw" : "mvn"} compile -q`)];
      return [pane("Build", `${listed("gradlew") ? "./gradlew" : "gradle"} build --continuous`)];
    case "python":
      return listed("manage.py") ? [pane("Dev Server", "python manage.py runserver")] : [];
    case "ruby":
      return listed("bin/rails") ? [pane("Dev Server", "bin/rails server")] : [];
    case "php":
      if (listed("artisan")) return [pane("Dev Server", "php artisan serve")];
      return listed("bin/console") ? [pane("Dev Server", "php bin/console server:start")] : [];
    case "rust":
      return [pane("Build", "cargo watch -x check")];
    case "go":
      return [pane("Run", "go run .")];
    case "dart":
      return [pane("Run", "flutter run")];
    case "swift":
      return [pane("Build", "swift build")];
    default:
      return [];
  }
}

/** The panes proposed for a project: its kind's servers or builds, then a "Shell". */
export function panesFromHints(projectType: string, hints: ProjectHints | null | undefined): PaneEntry[] {
  return [...proposedPanes(projectType, hints ?? null), pane("Shell")];
}

const toLegacy = (p: PaneEntry) => ({
  id: p.id,
  label: p.label,
  command: p.command,
  ...(p.workingDir ? { workingDir: p.workingDir } : {}),
});

/** The tree of a layout type built over the given panes (a "single" uses the first). */
export function buildLayout(type: LayoutType, panes: PaneEntry[]): PaneLayout {
  if (type === "single") {
    const first = panes[0];
    const one: PaneEntry = first
      ? { ...first, id: first.id || uuidv4(), label: first.label || "Shell" }
      : pane("Shell");
    return migrateToTreeLayout({ type: "horizontal", panes: [toLegacy(one)] });
  }
  const kept = panes.filter((p) => p.label || p.command);
  return migrateToTreeLayout({ type, panes: (kept.length > 0 ? kept : [pane("Terminal")]).map(toLegacy) });
}

/** The proposal as a layout: one pane alone (its command dropped), else a horizontal split. */
export function layoutFromHints(projectType: string, hints: ProjectHints | null | undefined): PaneLayout {
  const panes = panesFromHints(projectType, hints);
  if (panes.length === 1) return { root: { type: "pane", id: panes[0].id, label: panes[0].label } };
  return migrateToTreeLayout({ type: "horizontal", panes: panes.map(toLegacy) });
}

export function panesOfLayout(layout: PaneLayout): PaneEntry[] {
  return getAllPanes(layout.root).map((p) => ({
    id: p.id,
    label: p.label ?? "",
    command: p.command ?? "",
    ...(p.workingDir ? { workingDir: p.workingDir } : {}),
  }));
}

/** A chain of splits of one direction, each with a pane first, as the row presets build. */
function chainDirection(node: LayoutNode): SplitDirection | null {
  if (isPaneNode(node)) return null;
  const [first, second] = node.children;
  if (!isPaneNode(first)) return null;
  if (isPaneNode(second)) return node.direction;
  return chainDirection(second) === node.direction ? node.direction : null;
}

/**
 * The preset a layout reads back as. A chain of one direction is that
 * direction whatever its length; only a real grid reads as "grid".
 */
export function layoutTypeOf(root: LayoutNode): LayoutType {
  if (isPaneNode(root)) return "single";
  return chainDirection(root) ?? "grid";
}

/** The pane list after a change of layout type in a new form. */
export function panesForType(type: LayoutType, panes: PaneEntry[]): PaneEntry[] {
  if (type === "single") return shellPanes();
  const lone = panes.length === 1 && panes[0].label === "Shell" && !panes[0].command;
  return lone ? threeShells() : panes;
}

/**
 * The working folder for a chosen folder: the part below the project root,
 * "" for the root itself, null when the choice is not the root or inside it.
 */
export function workingDirWithin(root: string, chosen: string): string | null {
  const trim = (p: string) => p.replace(/\/+$/, "");
  const base = trim(root);
  const picked = trim(chosen);
  if (picked === base) return "";
  if (!picked.startsWith(`${base}/`)) return null;
  return picked.slice(base.length + 1);
}

/** A path's last part, or the whole text when it has none. */
export function lastPathPart(path: string): string {
  const trimmed = path.replace(/[/\\]+$/, "");
  const cut = Math.max(trimmed.lastIndexOf("/"), trimmed.lastIndexOf("\\"));
  return cut >= 0 ? trimmed.slice(cut + 1) : trimmed;
}
