import type { PaneNode } from "../../lib/layoutTree";

/**
 * The names the detail list shows: a pane's label, else "Terminal" for the
 * only unlabelled pane, else "Terminal N" counted among the unlabelled ones.
 */
export function paneListLabels(panes: PaneNode[]): string[] {
  const unlabelled = panes.filter((p) => !p.label).length;
  let n = 0;
  return panes.map((p) => {
    if (p.label) return p.label;
    n += 1;
    return unlabelled === 1 ? "Terminal" : `Terminal ${n}`;
  });
}
