import { ArrowLeft } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { logFailure } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import { invoke } from "../../lib/shell/core";
import { open as openDialog } from "../../lib/shell/dialog";
import { useProjectStore } from "../../stores/projectStore";
import { useSettingsStore } from "../../stores/settingsStore";
import type { ProjectHints } from "../projectForm/layoutPresets";
import "../projectForm/projectForm.css";
import { FolderTree, TypeBadge, type TreeState } from "./FolderTree";
import { ScanReviewEditor } from "./ScanReviewEditor";
import {
  allFolders,
  chosenFolders,
  entryLayout,
  groupFolderOf,
  indexAfterRemoval,
  initialExpanded,
  isSingleProject,
  plural,
  projectPaths,
  reviewEntry,
  selectionCount,
  toggleProjectsIn,
  type ReviewEntry,
  type ScannedEntry,
} from "./scanRules";
import "./scan.css";

export const SCAN_DEPTH = 4;

interface Props {
  onComplete(): void;
  onCancel(): void;
  onSingleProject(project: { name: string; rootPath: string }): void;
  skipPick?: boolean;
}

type Step = "pick" | "tree" | "review";

const toggled = (set: Set<string>, path: string) => {
  const next = new Set(set);
  if (next.has(path)) next.delete(path);
  else next.add(path);
  return next;
};

/** Adds many projects at once from a scanned folder. */
export function ScanWizard({ onComplete, onCancel, onSingleProject, skipPick }: Props) {
  const [step, setStep] = useState<Step>("pick");
  const [root, setRoot] = useState<ScannedEntry | null>(null);
  const [tree, setTree] = useState<TreeState>({ selected: new Set(), expanded: new Set(), revealed: new Set(), groups: new Set() });
  const [smart, setSmart] = useState(true);
  const [review, setReview] = useState<ReviewEntry[]>([]);
  const [shown, setShown] = useState(0);
  const [adding, setAdding] = useState(false);
  const started = useRef(false);

  /** Picks and scans a folder; false when no folder came of it. */
  const pickAndScan = async (): Promise<boolean> => {
    if (!isInShell()) return false;
    let path: string | null = null;
    try {
      const start = useSettingsStore.getState().defaultProjectRoot;
      const picked = await openDialog({ directory: true, multiple: false, title: "Select Folder to Scan", ...(start ? { defaultPath: start } : {}) });
      path = typeof picked === "string" ? picked : null;
    } catch (error) {
      logFailure("Failed to pick folder:", error);
    }
    if (!path) return false;
    setStep("pick");
    let scanned: ScannedEntry;
    try {
      scanned = await invoke<ScannedEntry>("scan_directory", { path, maxDepth: SCAN_DEPTH });
    } catch (error) {
      logFailure("Scan failed:", error);
      return false;
    }
    if (isSingleProject(scanned)) {
      onSingleProject({ name: scanned.name, rootPath: scanned.path });
      return true;
    }
    setRoot(scanned);
    setTree({ selected: new Set(), expanded: initialExpanded(scanned), revealed: new Set(), groups: new Set() });
    setStep("tree");
    return true;
  };

  useEffect(() => {
    if (!skipPick || started.current) return;
    started.current = true;
    void pickAndScan().then((ok) => {
      if (!ok) onCancel();
    });
    // Once, on the wizard's own start.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const scanAgain = async () => {
    const previous = step;
    const ok = await pickAndScan();
    if (!ok) setStep(previous);
  };

  const buildReview = async () => {
    if (!root) return;
    const chosen = chosenFolders(root, tree.selected, tree.groups);
    const hints = new Map<string, ProjectHints>();
    if (smart && isInShell()) {
      await Promise.all(
        chosen
          .filter((f) => f.projectType)
          .map(async (f) => {
            try {
              hints.set(f.path, await invoke<ProjectHints>("read_project_hints", { path: f.path, projectType: f.projectType }));
            } catch {
              // The proposal for the kind alone.
            }
          }),
      );
    }
    setReview(chosen.map((f) => reviewEntry(f, smart, hints.get(f.path) ?? null)));
    setShown(0);
    setStep("review");
  };

  const add = async () => {
    if (!root || review.length === 0) return;
    setAdding(true);
    try {
      const names = new Map(allFolders(root).map((f) => [f.path, f.name]));
      const groupPaths = [...tree.groups].sort((a, b) => b.length - a.length);
      const groupIds = new Map<string, string>();
      for (const path of groupPaths) {
        const name = names.get(path) || path.split(/[/\\]/).filter(Boolean).pop() || "Group";
        groupIds.set(path, (await useProjectStore.getState().createGroup(name)).id);
      }
      await useProjectStore.getState().createProjectsBatch(
        review.map((entry) => {
          const group = groupFolderOf(entry.path, groupPaths);
          return {
            name: entry.name,
            rootPath: entry.path,
            terminalMode: "embedded",
            layout: entryLayout(entry),
            ...(group ? { groupId: groupIds.get(group) } : {}),
          };
        }),
      );
      onComplete();
    } catch (error) {
      logFailure("Failed to add projects:", error);
    } finally {
      setAdding(false);
    }
  };

  if (step === "pick" || !root) {
    return (
      <div className="project-form scan-wizard">
        <div className="project-form-body scan-pick">
          <div className="scan-spinner" />
          <p>Opening folder picker...</p>
        </div>
      </div>
    );
  }

  const selectedCount = [...tree.selected].filter((p) => !tree.groups.has(p)).length;
  const groupCount = tree.groups.size;

  if (step === "tree") {
    return (
      <div className="project-form scan-wizard">
        <div className="project-form-body scanner-tree-phase scanner-tree-phase-content">
          <button type="button" className="scan-back-btn" onClick={() => void scanAgain()}>
            <ArrowLeft size={13} /> Scan again
          </button>
          <h2>Scan Folder for Projects</h2>
          <div className="scan-root">
            Scanned <code>{root.path}</code>
          </div>
          <div className="scan-toolbar">
            <button
              type="button"
              onClick={() => setTree((t) => ({ ...t, selected: new Set(projectPaths(allFolders(root), t.groups)) }))}
            >
              Select all
            </button>
            <span>|</span>
            <button type="button" onClick={() => setTree((t) => ({ ...t, selected: new Set() }))}>
              Deselect all
            </button>
            <span className="scan-count">{selectionCount(root, tree.selected, tree.groups)}</span>
          </div>
          <FolderTree
            root={root}
            state={tree}
            onToggleSelect={(path) => setTree((t) => ({ ...t, selected: toggled(t.selected, path) }))}
            onToggleExpand={(path) => setTree((t) => ({ ...t, expanded: toggled(t.expanded, path) }))}
            onToggleReveal={(path) => setTree((t) => ({ ...t, revealed: toggled(t.revealed, path) }))}
            onToggleGroup={(path) =>
              setTree((t) => {
                const groups = toggled(t.groups, path);
                const selected = new Set(t.selected);
                if (groups.has(path)) selected.delete(path);
                return { ...t, groups, selected };
              })
            }
            onSelectAllIn={(folder) => setTree((t) => ({ ...t, selected: toggleProjectsIn(folder, t.selected, t.groups) }))}
          />
          {groupCount > 0 && (
            <div className="scan-group-count">
              {groupCount} group{plural(groupCount)} will be created
            </div>
          )}
          <div className="scan-defaults">
            <span className="form-label">Layout Defaults</span>
            <label>
              <input type="radio" name="defaults" checked={smart} onChange={() => setSmart(true)} />
              <span>
                <b>Smart defaults</b> Auto-generate layout per project type
              </span>
            </label>
            <label>
              <input type="radio" name="defaults" checked={!smart} onChange={() => setSmart(false)} />
              <span>
                <b>Single shell</b> One terminal pane per project
              </span>
            </label>
          </div>
        </div>
        <div className="project-form-actions">
          <span className="actions-spacer" />
          <button type="button" className="btn-secondary" onClick={onCancel}>
            Cancel
          </button>
          <button type="button" className="btn-primary" disabled={selectedCount === 0} onClick={() => void buildReview()}>
            Review {selectedCount} Project{plural(selectedCount)}
          </button>
        </div>
      </div>
    );
  }

  const entry = review[shown];
  return (
    <div className="project-form scan-wizard">
      <div className="project-form-body scanner-tree-phase scanner-tree-phase-content">
        <button type="button" className="scan-back-btn" onClick={() => setStep("tree")}>
          <ArrowLeft size={13} /> Back to selection
        </button>
        <h2>Review Projects</h2>
        {review.length === 0 ? (
          <p className="scan-empty">No projects to review. Go back and select some.</p>
        ) : (
          <>
            <p className="form-hint">Review and customize each project before adding.</p>
            <div className="scan-review">
              <ul className="scan-review-list">
                {review.map((e, i) => (
                  <li key={`${e.path}-${i}`} className={i === shown ? "active" : ""} onClick={() => setShown(i)}>
                    <span className="scan-review-name">{e.name}</span>
                    <TypeBadge type={e.projectType} />
                  </li>
                ))}
              </ul>
              {entry && (
                <ScanReviewEditor
                  entry={entry}
                  index={shown}
                  count={review.length}
                  onChange={(next) => setReview((list) => list.map((e, i) => (i === shown ? next : e)))}
                  onRemove={() => {
                    setShown(indexAfterRemoval(shown, review.length));
                    setReview((list) => list.filter((_, i) => i !== shown));
                  }}
                  onPrev={() => setShown((i) => Math.max(0, i - 1))}
                  onNext={() => setShown((i) => Math.min(review.length - 1, i + 1))}
                />
              )}
            </div>
          </>
        )}
      </div>
      <div className="project-form-actions">
        <span className="actions-spacer" />
        <button type="button" className="btn-secondary" onClick={onCancel}>
          Cancel
        </button>
        <button type="button" className="btn-primary" disabled={review.length === 0 || adding} onClick={() => void add()}>
          {adding ? "Adding..." : `Add ${review.length} Project${plural(review.length)}`}
        </button>
      </div>
    </div>
  );
}
