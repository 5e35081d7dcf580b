import { getAllPanes, type PaneLayout } from "../../lib/layoutTree";
import type { PaneCommand } from "../../lib/paneCommands";

/** The panes of a layout that start with a command, in leaf order. */
export function panesWithCommands(layout: PaneLayout | null | undefined): PaneCommand[] {
  if (!layout?.root) return [];
  return getAllPanes(layout.root).flatMap((p) => (p.command ? [{ id: p.id, command: p.command }] : []));
}
