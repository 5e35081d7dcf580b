// A terminal session is named by the tab it belongs to and its pane: the tab
// key (a project's or a worktree's id), "-", the pane id. The native side
// knows a session only by this name, so every window and store that reaches
// a pane's shell builds it here.

export function sessionIdOf(tabKey: string, paneId: string): string {
  return `${tabKey}-${paneId}`;
}
