import { useEffect, useRef, useState } from "react";
import { logFailure } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import type { PaneLayout } from "../../lib/layoutTree";
import { invoke } from "../../lib/shell/core";
import { ask, open as openDialog } from "../../lib/shell/dialog";
import {
  DEFAULT_PANES,
  buildLayout,
  lastPathPart,
  layoutTypeOf,
  panesForType,
  panesFromHints,
  panesOfLayout,
  shellPanes,
  type LayoutType,
  type PaneEntry,
  type ProjectHints,
} from "./layoutPresets";
import { LayoutTreePreview, LayoutTypeButtons, LayoutTypePreview } from "./LayoutPreviews";
import { PaneRows } from "./PaneRows";
import "./projectForm.css";

export interface ProjectFormFields {
  name: string;
  rootPath: string;
  terminalMode: "embedded";
  layout: PaneLayout;
}

export interface ProjectFormProps {
  initialData?: { name: string; rootPath: string; layout?: PaneLayout };
  onSubmit(fields: ProjectFormFields): void;
  onCancel(): void;
  onDelete?(): void;
  /** A new project's name and folder filled in beforehand (a scan that found one project). */
  prefill?: { name: string; rootPath: string };
}

interface PathState {
  exists: boolean;
  isDirectory: boolean;
  projectType: string | null;
  checking: boolean;
}

/** The delay between the last keystroke in the folder field and its check. */
export const PATH_CHECK_DELAY_MS = 300;

const OUTSIDE_HOME = "CONFIRM_OUTSIDE_HOME";

/** Adds a project or edits one: name, folder and starting panes. */
export function ProjectForm({ initialData, onSubmit, onCancel, onDelete, prefill }: ProjectFormProps) {
  const editing = initialData !== undefined;
  const [name, setName] = useState(initialData?.name ?? prefill?.name ?? "");
  const [rootPath, setRootPath] = useState(initialData?.rootPath ?? prefill?.rootPath ?? "");
  const [type, setType] = useState<LayoutType>(() =>
    initialData?.layout ? layoutTypeOf(initialData.layout.root) : "single",
  );
  const [panes, setPanes] = useState<PaneEntry[]>(() =>
    initialData?.layout ? panesOfLayout(initialData.layout) : [...DEFAULT_PANES],
  );
  const [pathState, setPathState] = useState<PathState | null>(null);
  const [creating, setCreating] = useState(false);
  const hintedPath = useRef<string | null>(null);

  // The typed folder is checked once typing pauses; a project folder proposes panes once.
  useEffect(() => {
    if (editing) return;
    const path = rootPath.trim();
    if (!path) {
      setPathState(null);
      return;
    }
    setPathState((s) => ({ ...(s ?? { exists: false, isDirectory: false, projectType: null }), checking: true }));
    if (!isInShell()) return;
    let live = true;
    const timer = setTimeout(async () => {
      let info: { exists: boolean; isDirectory: boolean; projectType: string | null };
      try {
        info = await invoke("check_path", { path });
      } catch {
        if (live) setPathState(null);
        return;
      }
      if (!live) return;
      setPathState({ ...info, checking: false });
      if (!info.exists || !info.isDirectory || !info.projectType || hintedPath.current === path) return;
      hintedPath.current = path;
      let hints: ProjectHints | null = null;
      try {
        hints = await invoke<ProjectHints>("read_project_hints", { path, projectType: info.projectType });
      } catch {
        hints = null;
      }
      if (!live) return;
      const proposal = panesFromHints(info.projectType, hints);
      setPanes(proposal);
      if (proposal.length > 1) setType("horizontal");
    }, PATH_CHECK_DELAY_MS);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [rootPath, editing]);

  const willCreate = !editing && pathState !== null && !pathState.checking && !pathState.exists;
  const notFolder = !editing && pathState !== null && pathState.exists && !pathState.isDirectory;
  const canSubmit = rootPath.trim() !== "" && !creating && !notFolder;

  const browse = async () => {
    try {
      let chosen: string | null;
      if (isInShell()) {
        const picked = await openDialog({ directory: true, multiple: false, title: "Select Project Folder" });
        chosen = typeof picked === "string" ? picked : null;
      } else chosen = window.prompt("Enter project path:");
      if (!chosen) return;
      setRootPath(chosen);
      if (!name.trim()) setName(lastPathPart(chosen) || (isInShell() ? chosen : "New Project"));
    } catch (error) {
      logFailure("Failed to pick folder:", error);
    }
  };

  const changeType = (next: LayoutType) => {
    setType(next);
    if (!editing) setPanes((list) => panesForType(next, list));
  };

  const createFolder = async (path: string): Promise<boolean> => {
    try {
      await invoke("create_directory", { path, confirmed: false });
      return true;
    } catch (error) {
      if (String(error) !== OUTSIDE_HOME) {
        logFailure("Failed to create directory:", error);
        return false;
      }
    }
    const go = await ask(`This will create a directory outside your home folder:\n${path}\n\nContinue?`, {
      title: "Unusual Location",
      kind: "warning",
    }).catch(() => false);
    if (!go) return false;
    try {
      await invoke("create_directory", { path, confirmed: true });
      return true;
    } catch (error) {
      logFailure("Failed to create directory:", error);
      return false;
    }
  };

  const submit = async (e?: React.FormEvent) => {
    e?.preventDefault();
    const path = rootPath.trim();
    if (!path || !canSubmit) return;
    if (willCreate && isInShell()) {
      setCreating(true);
      const made = await createFolder(path);
      setCreating(false);
      if (!made) return;
    }
    onSubmit({
      name: name.trim() || lastPathPart(path) || "New Project",
      rootPath: path,
      terminalMode: "embedded",
      layout: buildLayout(type, panes.length > 0 ? panes : shellPanes()),
    });
  };

  const submitLabel = creating
    ? "Creating..."
    : editing
      ? "Save Changes"
      : willCreate
        ? "Create & Add Project"
        : "Add Project";

  return (
    <form className="project-form" onSubmit={(e) => void submit(e)}>
      <div className="project-form-body">
        <h2>{editing ? "Edit Project" : "Add Project"}</h2>
        <label className="form-field">
          <span className="form-label">
            Project Name <span className="form-hint">(optional, defaults to folder name)</span>
          </span>
          <input className="project-name-input" placeholder="My Awesome Project" value={name} onChange={(e) => setName(e.target.value)} />
        </label>
        <div className="form-field">
          <span className="form-label">Project Folder</span>
          <div className="folder-row">
            <input
              className="project-folder-input"
              required
              placeholder="/path/to/project"
              value={rootPath}
              onChange={(e) => setRootPath(e.target.value)}
            />
            <button type="button" className="browse-btn" onClick={() => void browse()}>
              Browse
            </button>
          </div>
          {!editing && rootPath.trim() && pathState && <PathStatus state={pathState} />}
        </div>
        <div className="form-field">
          <span className="form-label">
            Layout <span className="form-hint">(can be changed later)</span>
          </span>
          <LayoutTypeButtons value={type} onChange={changeType} />
          <div className="layout-preview-frame">
            {editing && initialData?.layout ? (
              <LayoutTreePreview node={initialData.layout.root} />
            ) : (
              <LayoutTypePreview type={type} panes={panes} />
            )}
          </div>
        </div>
        <div className="form-field">
          <span className="form-label">Panes</span>
          <PaneRows panes={panes} rootPath={rootPath} onChange={setPanes} removeText="×" />
        </div>
      </div>
      <div className="project-form-actions">
        {editing && onDelete && (
          <button type="button" className="btn-danger" onClick={onDelete}>
            Delete Project
          </button>
        )}
        <span className="actions-spacer" />
        <button type="button" className="btn-secondary" onClick={onCancel}>
          Cancel
        </button>
        <button type="submit" className="btn-primary" disabled={!canSubmit}>
          {submitLabel}
        </button>
      </div>
    </form>
  );
}

function PathStatus({ state }: { state: PathState }) {
  if (state.checking) return <div className="path-status path-checking">Checking path...</div>;
  if (state.exists && state.isDirectory)
    return (
      <div className="path-status path-exists">
        Existing folder
        {state.projectType && (
          <>
            {" — detected as "}
            <b>{state.projectType}</b>
            {" project"}
          </>
        )}
      </div>
    );
  if (state.exists) return <div className="path-status path-warning">Path exists but is not a directory</div>;
  return <div className="path-status path-new">New folder — will be created</div>;
}
