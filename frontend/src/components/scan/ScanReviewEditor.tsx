import { logFailure } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import { open as openDialog } from "../../lib/shell/dialog";
import { lastPathPart, type LayoutType } from "../projectForm/layoutPresets";
import { LayoutTypeButtons, LayoutTypePreview } from "../projectForm/LayoutPreviews";
import { PaneRows } from "../projectForm/PaneRows";
import { reviewPanesForType, type ReviewEntry } from "./scanRules";

interface Props {
  entry: ReviewEntry;
  index: number;
  count: number;
  onChange(entry: ReviewEntry): void;
  onRemove(): void;
  onPrev(): void;
  onNext(): void;
}

/** One reviewed project: name, folder, layout and panes, with the way to the others. */
export function ScanReviewEditor({ entry, index, count, onChange, onRemove, onPrev, onNext }: Props) {
  const browse = async () => {
    if (!isInShell()) return;
    try {
      const chosen = await openDialog({ directory: true, multiple: false, title: "Select Project Folder", defaultPath: entry.path });
      if (typeof chosen === "string") onChange({ ...entry, path: chosen, name: lastPathPart(chosen) });
    } catch (error) {
      logFailure("Failed to pick folder:", error);
    }
  };
  const setType = (next: LayoutType) =>
    onChange({ ...entry, layoutType: next, panes: reviewPanesForType(entry.layoutType, next, entry.panes) });
  const fieldId = `scan-review-name-${index}`;

  return (
    <div className="scan-review-editor">
      <div className="scan-review-editor-top">
        <button type="button" className="btn-secondary" onClick={onRemove}>
          Remove from list
        </button>
      </div>
      <div className="form-field">
        <label className="form-label" htmlFor={fieldId}>
          Project Name
        </label>
        <input id={fieldId} placeholder="Project name" value={entry.name} onChange={(e) => onChange({ ...entry, name: e.target.value })} />
      </div>
      <div className="form-field">
        <span className="form-label">Path</span>
        <span className="scan-review-path">{entry.path}</span>
        <div className="folder-row">
          <input placeholder="/path/to/project" value={entry.path} onChange={(e) => onChange({ ...entry, path: e.target.value })} />
          <button type="button" className="browse-btn" onClick={() => void browse()}>
            Browse
          </button>
        </div>
      </div>
      <div className="form-field">
        <span className="form-label">Layout</span>
        <LayoutTypeButtons value={entry.layoutType} onChange={setType} />
        <div className="layout-preview-frame">
          <LayoutTypePreview type={entry.layoutType} panes={entry.panes} />
        </div>
      </div>
      <div className="form-field">
        <span className="form-label">Panes</span>
        <PaneRows panes={entry.panes} rootPath={entry.path} removeText="x" onChange={(panes) => onChange({ ...entry, panes })} />
      </div>
      <div className="scan-review-nav">
        <button type="button" className="btn-secondary" disabled={index === 0} onClick={onPrev}>
          Prev
        </button>
        <span>
          {index + 1} / {count}
        </span>
        <button type="button" className="btn-secondary" disabled={index >= count - 1} onClick={onNext}>
          Next
        </button>
      </div>
    </div>
  );
}
