import type { HTMLAttributes } from "react";

export interface WorktreesSectionProps {
  projectId: string;
  rootPath: string;
  /** With no toggle given, the section keeps its own collapsed flag. */
  isCollapsed?: boolean;
  onToggleCollapsed?: () => void;
  filterStarredOnly?: boolean;
  onToggleStarredFilter?: () => void;
  globalStarActive?: boolean;
  /** The sidebar's handle for reordering sections, spread onto the header. */
  dragListeners?: HTMLAttributes<HTMLElement>;
}

/** The current project's worktrees in the sidebar. */
export function WorktreesSection(_props: WorktreesSectionProps) {
  return null;
}
