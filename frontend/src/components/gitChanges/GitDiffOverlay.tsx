import { Code, RefreshCw, X } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useGitDiffStore, type GitFileDiff } from "../../stores/gitDiffStore";
import { useSettingsStore } from "../../stores/settingsStore";
import { editorLanguage, fileCount, shortFilePath, statusClassName, statusLetter, steppedFile } from "./changeFormat";
import { DIFF_THEME, defineDiffTheme, monaco } from "./monacoDiff";
import "./gitChanges.css";

/** Below this viewer width the diff is always unified. */
const SPLIT_MIN_WIDTH = 700;

/** The uncommitted changes of the overlay's project: its files and the selected file's diff. */
export function GitDiffOverlay() {
  const projectId = useGitDiffStore((s) => s.overlayProjectId);
  const rootPath = useGitDiffStore((s) => s.overlayRootPath);
  const stat = useGitDiffStore((s) => (s.overlayProjectId ? s.stats[s.overlayProjectId] : undefined));
  const selected = useGitDiffStore((s) => s.selectedFilePath);
  const fileDiff = useGitDiffStore((s) => s.fileDiff);
  const loading = useGitDiffStore((s) => s.fileDiffLoading);
  const stale = useGitDiffStore((s) => s.staleDiffs);
  const hasEditor = useSettingsStore((s) => s.preferredEditor !== null);
  const [split, setSplit] = useState(true);
  const [expanded, setExpanded] = useState(false);
  const preloaded = useRef<string | null>(null);
  const files = stat?.files ?? [];

  useEffect(() => {
    const store = useGitDiffStore.getState();
    if (files.length > 0 && store.selectedFilePath === null) void store.selectFile(files[0].path);
    if (rootPath && files.length > 0 && preloaded.current !== rootPath) {
      preloaded.current = rootPath;
      void store.preloadDiffs(rootPath, files);
    }
  }, [files, rootPath]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const store = useGitDiffStore.getState();
      const paths = (store.overlayProjectId ? store.stats[store.overlayProjectId]?.files ?? [] : []).map((f) => f.path);
      let step: 1 | -1 | 0 = 0;
      if (e.key === "Escape") {
        e.preventDefault();
        store.closeOverlay();
        return;
      }
      if (e.key === "ArrowDown" || e.key === "j") step = 1;
      else if (e.key === "ArrowUp" || e.key === "k") step = -1;
      if (step === 0) return;
      e.preventDefault();
      const next = steppedFile(paths, store.selectedFilePath, step);
      if (next) void store.selectFile(next);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  if (!projectId || !stat) return null;
  const hasText = !!fileDiff && (fileDiff.old_content !== "" || fileDiff.new_content !== "");
  const close = () => useGitDiffStore.getState().closeOverlay();

  return (
    <div className="git-diff-overlay">
      <div className="git-diff-header">
        <div className="git-diff-header-left">
          <span className="git-diff-header-title">Git Changes</span>
          {stat.branch && <span className="git-diff-header-branch">{stat.branch}</span>}
          <span className="git-diff-header-stats">
            {fileCount(stat.files_changed)} · <span className="git-ins">+{stat.insertions}</span>{" "}
            <span className="git-del">-{stat.deletions}</span>
          </span>
        </div>
        <div className="git-diff-header-right">
          {hasText && (
            <>
              <button
                className="git-diff-expand-btn"
                title={expanded ? "Collapse unchanged regions" : "Show full file"}
                onClick={() => setExpanded((v) => !v)}
              >
                {expanded ? "Collapse" : "Expand"}
              </button>
              <div
                className="git-diff-view-toggle"
                title={split ? "Switch to unified view" : "Switch to split view"}
                onClick={() => setSplit((v) => !v)}
              >
                <button className={split ? "active" : ""}>Split</button>
                <button className={split ? "" : "active"}>Unified</button>
              </div>
            </>
          )}
          {selected && hasEditor && rootPath && (
            <button
              className="git-diff-editor-btn"
              title="Open in editor"
              onClick={() => void useSettingsStore.getState().openInEditor(`${rootPath}/${selected}`)}
            >
              <Code size={14} />
            </button>
          )}
          {stale && (
            <button
              className="git-diff-refresh-btn"
              title="Files changed — click to refresh diffs"
              onClick={() => void useGitDiffStore.getState().refreshDiffs()}
            >
              <RefreshCw size={13} /> Refresh
            </button>
          )}
          <button className="git-diff-close" title="Close (Esc)" onClick={close}>
            <X size={16} />
          </button>
        </div>
      </div>
      <div className="git-diff-body">
        <div className="git-diff-file-list">
          {files.map((file) => (
            <button
              key={file.path}
              className={`git-diff-file-item${file.path === selected ? " selected" : ""}`}
              title={file.path}
              onClick={() => void useGitDiffStore.getState().selectFile(file.path)}
            >
              <span className={`git-diff-file-badge ${statusClassName(file.status)}`}>{statusLetter(file.status)}</span>
              <span className="git-diff-file-name">{shortFilePath(file.path)}</span>
              <span className="git-diff-file-stats">
                {file.insertions > 0 && <span className="git-ins">+{file.insertions}</span>}
                {file.deletions > 0 && <span className="git-del">-{file.deletions}</span>}
              </span>
            </button>
          ))}
        </div>
        <DiffViewer
          diff={fileDiff}
          loading={loading}
          hasSelection={selected !== null}
          hasText={hasText}
          split={split}
          expanded={expanded}
        />
      </div>
    </div>
  );
}

function DiffViewer(props: {
  diff: GitFileDiff | null;
  loading: boolean;
  hasSelection: boolean;
  hasText: boolean;
  split: boolean;
  expanded: boolean;
}) {
  const { diff, loading, hasSelection, hasText, split, expanded } = props;
  const viewerRef = useRef<HTMLDivElement>(null);
  const hostRef = useRef<HTMLDivElement>(null);
  const editorRef = useRef<monaco.editor.IStandaloneDiffEditor | null>(null);
  const [wide, setWide] = useState(true);
  const sideBySide = split && wide;

  useEffect(() => {
    const viewer = viewerRef.current;
    if (!viewer) return;
    const observer = new ResizeObserver(([entry]) => setWide(entry.contentRect.width >= SPLIT_MIN_WIDTH));
    observer.observe(viewer);
    return () => observer.disconnect();
  }, []);

  // The theme follows the page's: its attribute or its inline colours.
  useEffect(() => {
    const root = document.documentElement;
    const themeOf = () => `${root.dataset.theme}|${root.getAttribute("style")}`;
    let applied = themeOf();
    defineDiffTheme();
    // Only a change of the page's theme: the editor may touch the root's style itself.
    const observer = new MutationObserver(() => {
      if (themeOf() === applied) return;
      applied = themeOf();
      defineDiffTheme();
    });
    observer.observe(root, { attributes: true, attributeFilter: ["data-theme", "style"] });
    return () => observer.disconnect();
  }, []);

  const shown = !loading && diff && hasText ? diff : null;
  useEffect(() => {
    const host = hostRef.current;
    if (!shown || !host) return;
    const editor = monaco.editor.createDiffEditor(host, {
      theme: DIFF_THEME,
      readOnly: true,
      originalEditable: false,
      renderSideBySide: sideBySide,
      useInlineViewWhenSpaceIsLimited: false,
      enableSplitViewResizing: true,
      splitViewDefaultRatio: 0.5,
      hideUnchangedRegions: { enabled: !expanded },
      fontSize: 13,
      lineHeight: 21,
      fontFamily: '"SF Mono", "Fira Code", "JetBrains Mono", monospace',
      automaticLayout: true,
      minimap: { enabled: false },
      scrollBeyondLastLine: false,
      renderOverviewRuler: true,
      diffWordWrap: "on",
      padding: { top: 8, bottom: 8 },
    });
    const language = editorLanguage(shown.language);
    const original = monaco.editor.createModel(shown.old_content, language);
    const modified = monaco.editor.createModel(shown.new_content, language);
    editor.setModel({ original, modified });
    editorRef.current = editor;
    return () => {
      editorRef.current = null;
      editor.dispose();
      original.dispose();
      modified.dispose();
    };
    // One editor per shown file; the view options follow below.
  }, [shown]);

  useEffect(() => {
    editorRef.current?.updateOptions({ renderSideBySide: sideBySide, hideUnchangedRegions: { enabled: !expanded } });
  }, [sideBySide, expanded, shown]);

  let message: string | null = null;
  if (loading) message = "Loading diff...";
  else if (diff && !hasText) message = "No changes";
  else if (!diff) message = hasSelection ? "Failed to load diff" : "Select a file to view changes";

  return (
    <div className="git-diff-viewer" ref={viewerRef}>
      {message ? (
        <div className={loading ? "git-diff-loading" : "git-diff-empty"}>{message}</div>
      ) : (
        <div className="git-diff-editor" ref={hostRef} />
      )}
    </div>
  );
}
