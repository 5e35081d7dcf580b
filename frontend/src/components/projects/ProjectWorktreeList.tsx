import { GitFork, Play } from "lucide-react";
import { useEffect } from "react";
import { getAllPanes, type PaneLayout } from "../../lib/layoutTree";
import { hasEditors, useSettingsStore } from "../../stores/settingsStore";
import { useWorkspaceStore } from "../../stores/workspaceStore";
import { useWorktreeStore } from "../../stores/worktreeStore";

interface Props {
  projectId: string;
  rootPath: string;
  layout: PaneLayout;
  onOpenWorktree?(projectId: string, worktreeId: string): void;
  onRunAllWorktreeCommands?(projectId: string, worktreeId: string): void;
}

const hasCommand = (layout: PaneLayout | null | undefined) =>
  !!layout?.root && getAllPanes(layout.root).some((p) => p.command);

/** The project's worktrees, each opening as a tab of its own. */
export function ProjectWorktreeList({ projectId, rootPath, layout, onOpenWorktree, onRunAllWorktreeCommands }: Props) {
  const own = useWorktreeStore((s) => s.getWorktreesForProject(projectId));
  const tabs = useWorkspaceStore((s) => s.workspaces);
  const activeId = useWorkspaceStore((s) => s.activeWorkspaceId);
  const editorName = useSettingsStore((s) => {
    if (!hasEditors(s) || !s.preferredEditor) return null;
    return s.availableEditors.find((e) => e.id === s.preferredEditor)?.name ?? s.preferredEditor;
  });

  useEffect(() => {
    void useWorktreeStore.getState().loadWorktrees(projectId, rootPath);
  }, [projectId, rootPath]);

  if (own.length === 0) return null;
  return (
    <ul className="project-worktree-list" onClick={(e) => e.stopPropagation()}>
      {own.map((w) => {
        const tab = tabs.find((t) => t.worktreeId === w.id);
        const state = tab ? (tab.id === activeId ? " active" : " open") : "";
        return (
          <li key={w.id} className={`project-worktree-item${state}`} onClick={() => onOpenWorktree?.(projectId, w.id)}>
            <GitFork size={12} />
            <span className="project-worktree-branch">{w.branchName ?? w.path}</span>
            {onRunAllWorktreeCommands && hasCommand(w.layout ?? layout) && (
              <button
                type="button"
                title="Run all commands"
                onClick={(e) => {
                  e.stopPropagation();
                  onRunAllWorktreeCommands(projectId, w.id);
                }}
              >
                <Play size={10} />
              </button>
            )}
            {editorName && (
              <button
                type="button"
                title={`Open in ${editorName}`}
                onClick={(e) => {
                  e.stopPropagation();
                  void useSettingsStore.getState().openInEditor(w.path);
                }}
              >
                {"</>"}
              </button>
            )}
          </li>
        );
      })}
    </ul>
  );
}
