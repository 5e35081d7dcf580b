import { useState } from "react";
import { useGitDiffStore } from "../../stores/gitDiffStore";
import { useSettingsStore } from "../../stores/settingsStore";
import { fileCount, insertionShare } from "./changeFormat";
import "./gitChanges.css";

interface Props {
  projectId: string;
  rootPath: string;
}

/** The active tab's corner badge of uncommitted changes; a click opens the overlay. */
export function GitStatusIndicator({ projectId, rootPath }: Props) {
  const stat = useGitDiffStore((s) => s.stats[projectId]);
  const mode = useSettingsStore((s) => s.gitIndicatorMode);
  const [hovered, setHovered] = useState(false);
  if (!stat || !stat.is_git_repo || stat.files_changed === 0 || mode === "none") return null;

  const { insertions: ins, deletions: del, files_changed: files } = stat;
  const share = insertionShare(ins, del);
  const dot = (
    <span
      className="git-diff-dot"
      style={{ background: `conic-gradient(var(--success) 0% ${share}%, var(--error) ${share}% 100%)` }}
    />
  );
  const lines = (
    <span className="git-diff-lines">
      <span className="git-ins">+{ins}</span>
      <span className="git-diff-lines-sep">/</span>
      <span className="git-del">-{del}</span>
    </span>
  );
  const title = stat.branch ? `Uncommitted changes on ${stat.branch}` : "Uncommitted changes";
  const detail =
    mode === "dot" ? (
      <>
        <span className="git-ins">+{ins}</span> / <span className="git-del">-{del}</span> / {files} files
      </>
    ) : mode === "dot-count" ? (
      <>
        <span className="git-ins">+{ins}</span> / <span className="git-del">-{del}</span>
      </>
    ) : mode === "lines" ? (
      `${fileCount(files)} changed`
    ) : null;

  return (
    <button
      className={`git-diff-indicator${mode === "dot" ? " git-diff-indicator-dot-only" : ""}`}
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
      onClick={() => useGitDiffStore.getState().openOverlay(projectId, rootPath)}
    >
      {(mode === "dot" || mode === "dot-count") && dot}
      {mode === "dot-count" && <span className="git-diff-count">{files}</span>}
      {(mode === "lines" || mode === "all") && lines}
      {mode === "all" && (
        <span className="git-diff-lines">
          <span className="git-diff-lines-sep">/</span>
          <span className="git-diff-count">{files}</span>
        </span>
      )}
      {hovered && (
        <span className="git-diff-tooltip">
          <span className="git-diff-tooltip-title">{title}</span>
          {detail && <span className="git-diff-tooltip-stat">{detail}</span>}
        </span>
      )}
    </button>
  );
}
