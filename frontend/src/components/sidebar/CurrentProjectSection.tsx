import { AlertTriangle, ChevronRight, ExternalLink, Eye, EyeOff, FolderOpen, Settings } from "lucide-react";
import { useState, type HTMLAttributes } from "react";
import { logFailure, runCommand } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import { open as openDialog } from "../../lib/shell/dialog";
import { useProjectStore } from "../../stores/projectStore";
import { useWorkspaceStore } from "../../stores/workspaceStore";
import type { ProjectConfig } from "../../types/projects";
import { maskUserName, userNameOf } from "./pathMask";

interface Props {
  project: ProjectConfig;
  tabId: string;
  isCollapsed?: boolean;
  onToggleCollapsed?(): void;
  onEditProject?(): void;
  hideHeader?: boolean;
  dragListeners?: HTMLAttributes<HTMLElement>;
}

export async function revealInFileManager(path: string): Promise<void> {
  await runCommand("Failed to reveal in file manager:", "reveal_in_file_manager", { path });
}

/** The current project's name, folder and, for a temporary one, its folder and save controls. */
export function CurrentProjectSection({ project, tabId, isCollapsed, onToggleCollapsed, onEditProject, hideHeader, dragListeners }: Props) {
  return (
    <div className="current-project-section sidebar-section">
      {!hideHeader && (
        <div className="section-header" {...dragListeners}>
          <button
            type="button"
            className="section-toggle"
            title={isCollapsed ? "Expand current project" : "Collapse current project"}
            onClick={onToggleCollapsed}
          >
            <ChevronRight size={12} className={`section-chevron${isCollapsed ? "" : " expanded"}`} />
            <span className="section-title">Current Project</span>
          </button>
          <div className="section-actions" onPointerDown={(e) => e.stopPropagation()}>
            {project.isTemporary ? (
              <span className="temporary-badge" title="Temporary project — save it or it will be lost on restart">
                <AlertTriangle size={13} />
              </span>
            ) : (
              onEditProject && (
                <button type="button" className="section-action-btn" title="Project settings" onClick={onEditProject}>
                  <Settings size={13} />
                </button>
              )
            )}
          </div>
        </div>
      )}
      {!isCollapsed && <CurrentProjectDetails project={project} tabId={tabId} />}
    </div>
  );
}

/** Name field, folder row and temporary-project controls; the popover shows them too. */
export function CurrentProjectDetails({ project, tabId }: { project: ProjectConfig; tabId: string }) {
  const [typed, setTyped] = useState<string | null>(null);
  const [masked, setMasked] = useState(false);
  const hasUser = userNameOf(project.rootPath) !== null;

  const saveName = () => {
    const name = typed?.trim();
    if (name && name !== project.name) void useProjectStore.getState().updateProject(project.id, { name });
    setTyped(null);
  };
  const chooseFolder = async () => {
    if (!isInShell()) return;
    try {
      const folder = await openDialog({ directory: true, multiple: false, title: "Choose project folder" });
      if (typeof folder === "string") await useProjectStore.getState().updateProject(project.id, { rootPath: folder });
    } catch (error) {
      logFailure("Failed to pick folder:", error);
    }
  };

  return (
    <div className="section-body current-project-body">
      <input
        className="current-project-name"
        value={typed ?? project.name}
        onChange={(e) => setTyped(e.target.value)}
        onBlur={saveName}
        onKeyDown={(e) => {
          if (e.key === "Enter") saveName();
        }}
      />
      <div className="current-project-path-row">
        <span className="current-project-path" title={masked ? undefined : project.rootPath}>
          {masked ? maskUserName(project.rootPath) : project.rootPath}
        </span>
        {hasUser && (
          <button type="button" className="path-action-btn" title={masked ? "Show username" : "Hide username"} onClick={() => setMasked((v) => !v)}>
            {masked ? <Eye size={12} /> : <EyeOff size={12} />}
          </button>
        )}
        <button
          type="button"
          className="path-action-btn"
          title="Reveal in file manager"
          onClick={() => void revealInFileManager(project.rootPath)}
        >
          <ExternalLink size={12} />
        </button>
      </div>
      {project.isTemporary && (
        <div className="temporary-controls">
          <button type="button" className="path-action-btn" title="Choose folder" onClick={() => void chooseFolder()}>
            <FolderOpen size={12} />
          </button>
          <button type="button" className="save-project-btn" onClick={() => useWorkspaceStore.getState().saveTemporaryProject(tabId)}>
            Save Project
          </button>
        </div>
      )}
    </div>
  );
}
