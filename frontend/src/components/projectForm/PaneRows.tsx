import { DndContext, PointerSensor, closestCenter, useSensor, useSensors, type DragEndEvent } from "@dnd-kit/core";
import { SortableContext, arrayMove, useSortable, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { FolderOpen, GripVertical } from "lucide-react";
import { logFailure } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import { message, open as openDialog } from "../../lib/shell/dialog";
import { pane, workingDirWithin, type PaneEntry } from "./layoutPresets";

export type PaneField = "label" | "command" | "workingDir";

interface Props {
  panes: PaneEntry[];
  rootPath: string;
  onChange(panes: PaneEntry[]): void;
  /** The remove button's text: "×" in the form, "x" in the scan review. */
  removeText: string;
}

/** The column header, the sortable pane rows and "+ Add Pane". */
export function PaneRows({ panes, rootPath, onChange, removeText }: Props) {
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 8 } }));
  const onDragEnd = ({ active, over }: DragEndEvent) => {
    if (!over || active.id === over.id) return;
    const from = panes.findIndex((p) => p.id === active.id);
    const to = panes.findIndex((p) => p.id === over.id);
    if (from >= 0 && to >= 0) onChange(arrayMove(panes, from, to));
  };
  const change = (id: string, field: PaneField, value: string) =>
    onChange(panes.map((p) => (p.id === id ? { ...p, [field]: value } : p)));
  const remove = (id: string) => {
    if (panes.length > 1) onChange(panes.filter((p) => p.id !== id));
  };
  return (
    <div className="pane-rows">
      <div className="pane-row pane-row-header">
        <span />
        <span />
        <span>
          Label <span className="hint" title="Display name shown on the pane tab">?</span>
        </span>
        <span>
          Dir <span className="hint" title="Working directory relative to project root">?</span>
        </span>
        <span>
          Command <span className="hint" title="Runs automatically when the terminal opens">?</span>
        </span>
        <span />
      </div>
      <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
        <SortableContext items={panes.map((p) => p.id)} strategy={verticalListSortingStrategy}>
          {panes.map((p, i) => (
            <PaneRow
              key={p.id}
              pane={p}
              index={i}
              paneCount={panes.length}
              rootPath={rootPath}
              removeText={removeText}
              onPaneChange={change}
              onRemovePane={remove}
            />
          ))}
        </SortableContext>
      </DndContext>
      <button type="button" className="add-pane-btn" onClick={() => onChange([...panes, pane("")])}>
        + Add Pane
      </button>
    </div>
  );
}

interface RowProps {
  pane: PaneEntry;
  index: number;
  paneCount: number;
  rootPath: string;
  removeText: string;
  onPaneChange(paneId: string, field: PaneField, value: string): void;
  onRemovePane(paneId: string): void;
}

export function PaneRow({ pane: entry, index, paneCount, rootPath, removeText, onPaneChange, onRemovePane }: RowProps) {
  const sortable = useSortable({ id: entry.id });
  const style = { transform: CSS.Translate.toString(sortable.transform), transition: sortable.transition };

  const browse = async () => {
    const root = rootPath.trim();
    if (!root || !isInShell()) return;
    try {
      const chosen = await openDialog({ directory: true, multiple: false, title: "Select Working Directory", defaultPath: root });
      if (typeof chosen !== "string") return;
      const dir = workingDirWithin(root, chosen);
      if (dir === null) {
        await message("Selected folder must be within the project root directory.", { title: "Invalid Selection", kind: "error" });
        return;
      }
      onPaneChange(entry.id, "workingDir", dir);
    } catch (error) {
      logFailure("Failed to pick folder:", error);
    }
  };

  return (
    <div ref={sortable.setNodeRef} style={style} className={`pane-row${sortable.isDragging ? " dragging" : ""}`}>
      <span className="pane-drag-handle" {...sortable.attributes} {...sortable.listeners}>
        <GripVertical size={12} />
      </span>
      <span className="pane-number">{index + 1}</span>
      <input className="pane-label-input" value={entry.label} onChange={(e) => onPaneChange(entry.id, "label", e.target.value)} />
      <span className="pane-dir">
        <input
          className="pane-dir-input"
          placeholder="./"
          value={entry.workingDir ?? ""}
          onChange={(e) => onPaneChange(entry.id, "workingDir", e.target.value)}
        />
        <button type="button" className="pane-dir-browse" title="Browse folder" onClick={() => void browse()}>
          <FolderOpen size={12} />
        </button>
      </span>
      <input className="pane-command-input" value={entry.command} onChange={(e) => onPaneChange(entry.id, "command", e.target.value)} />
      <button type="button" className="pane-remove-btn" title="Remove pane" disabled={paneCount <= 1} onClick={() => onRemovePane(entry.id)}>
        {removeText}
      </button>
    </div>
  );
}
