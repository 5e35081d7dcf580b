import { Suspense, lazy, useCallback, useEffect, useRef, useState } from "react";
import type { PaneLayout } from "../../lib/layoutTree";
import { useProjectStore } from "../../stores/projectStore";
import { getTabKey, useWorkspaceStore, type Workspace } from "../../stores/workspaceStore";
import { findTabWorktree, useWorktreeStore } from "../../stores/worktreeStore";
import { useGitDiffStore } from "../../stores/gitDiffStore";
import { useSettingsStore } from "../../stores/settingsStore";
import { GitStatusIndicator } from "../gitChanges/GitStatusIndicator";
import { ErrorBoundary } from "../panes/ErrorBoundary";
import { PaneGrid } from "../panes/PaneGrid";

// The overlay brings the diff editor: a chunk of its own, fetched on first use.
const GitDiffOverlay = lazy(() => import("../gitChanges/GitDiffOverlay").then((m) => ({ default: m.GitDiffOverlay })));

/** Automatic reloads of an unresolved worktree, and their delays. */
export const WORKTREE_RELOAD_ATTEMPTS = 3;
export const FIRST_RELOAD_DELAY = 200;
export const NEXT_RELOAD_DELAY = 1000;

interface Props {
  workspace: Workspace;
  isActive: boolean;
}

/** One tab: its pane grid, or a recovery screen when its project or worktree is missing. */
export function WorkspaceView({ workspace, isActive }: Props) {
  const project = useProjectStore((s) => s.projects.find((p) => p.id === workspace.projectId));
  // Follows the records: the list's identity changes with every change.
  useWorktreeStore((s) => s.worktrees);
  const overlayOpen = useGitDiffStore((s) => s.overlayProjectId !== null && s.overlayProjectId === workspace.projectId);
  const gitHidden = useSettingsStore((s) => s.presentationMode && s.presentationHideGitIndicator);
  const worktree = findTabWorktree(workspace);
  const unresolved = workspace.worktreeId !== undefined && worktree === undefined;
  const [attempts, setAttempts] = useState(0);
  const [reloading, setReloading] = useState(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const close = () => void useWorkspaceStore.getState().closeWorkspace(workspace.id);

  const reload = useCallback(async () => {
    if (!project) return;
    await useWorktreeStore.getState().loadWorktrees(project.id, project.rootPath);
  }, [project]);

  // Up to three reloads of a worktree that does not resolve.
  useEffect(() => {
    if (!unresolved) {
      setAttempts(0);
      return;
    }
    if (reloading || attempts >= WORKTREE_RELOAD_ATTEMPTS) return;
    const timer = setTimeout(
      () => {
        setAttempts((n) => n + 1);
        setReloading(true);
        reload()
          .catch(() => {})
          .finally(() => {
            if (mounted.current) setReloading(false);
          });
      },
      attempts === 0 ? FIRST_RELOAD_DELAY : NEXT_RELOAD_DELAY,
    );
    return () => clearTimeout(timer);
    // The record, worktree id and project id restart a pending attempt.
  }, [unresolved, reloading, attempts, reload, workspace.worktreeId, worktree, workspace.projectId]);

  const retry = () => {
    setReloading(true);
    setAttempts(0);
    reload()
      .catch(() => {})
      .finally(() => {
        if (mounted.current) setReloading(false);
      });
  };

  const onLayoutChange = useCallback(
    (layout: PaneLayout) => {
      if (workspace.worktreeId) useWorktreeStore.getState().updateWorktreeLayout(workspace.worktreeId, layout);
      else void useProjectStore.getState().updateProject(workspace.projectId, { layout });
    },
    [workspace.worktreeId, workspace.projectId],
  );

  const container = (content: React.ReactNode) => (
    <div
      className={`workspace-view ${isActive ? "active" : "hidden"}`}
      style={{ display: isActive ? "flex" : "none" }}
      data-tab-id={workspace.id}
    >
      {content}
    </div>
  );

  if (!project) {
    return container(
      <div className="error-state">
        <p>Project not found</p>
        <p className="error-detail">ID: {workspace.projectId}</p>
        <button className="error-close-btn" onClick={close}>
          Close Tab
        </button>
      </div>,
    );
  }

  if (unresolved) {
    if (reloading || attempts < WORKTREE_RELOAD_ATTEMPTS) {
      return container(
        <div className="error-state">
          <p>Loading worktree...</p>
          <p className="error-detail">Reconnecting to worktree session</p>
        </div>,
      );
    }
    return container(
      <div className="error-state">
        <p>Worktree not found</p>
        <p className="error-detail">
          The worktree for this tab could not be resolved. It may have been deleted or the git data is temporarily
          unavailable.
        </p>
        <p className="error-detail">Worktree ID: {workspace.worktreeId}</p>
        <RetryOrClose onRetry={retry} onClose={close} />
      </div>,
    );
  }

  const rootPath = worktree ? worktree.path : project.rootPath;
  const layout = worktree?.layout ?? project.layout;
  return container(
    <div className="workspace-terminals">
      <ErrorBoundary
        resetKeys={[workspace.id]}
        fallback={(error, reset) => (
          <div className="error-state">
            <p>Workspace crashed</p>
            <p className="error-detail">{error.message}</p>
            <RetryOrClose onRetry={reset} onClose={close} />
          </div>
        )}
      >
        <PaneGrid
          projectId={getTabKey(workspace)}
          rootPath={rootPath}
          layout={layout}
          isActive={isActive}
          onLayoutChange={onLayoutChange}
        />
      </ErrorBoundary>
      {isActive && !gitHidden && <GitStatusIndicator projectId={project.id} rootPath={project.rootPath} />}
      {isActive && overlayOpen && (
        <Suspense fallback={null}>
          <GitDiffOverlay />
        </Suspense>
      )}
    </div>,
  );
}

function RetryOrClose({ onRetry, onClose }: { onRetry(): void; onClose(): void }) {
  return (
    <div style={{ display: "flex", gap: 8, marginTop: 8 }}>
      <button className="error-close-btn" onClick={onRetry}>
        Retry
      </button>
      <button className="error-close-btn" onClick={onClose}>
        Close Tab
      </button>
    </div>
  );
}
