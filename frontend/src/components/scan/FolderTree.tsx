import { ChevronRight, Folder, FolderTree as GroupIcon, ListChecks } from "lucide-react";
import { PROJECT_TYPE_BADGES, plural, shownChildren, type ScannedEntry } from "./scanRules";

export interface TreeState {
  selected: Set<string>;
  expanded: Set<string>;
  revealed: Set<string>;
  groups: Set<string>;
}

interface Props {
  root: ScannedEntry;
  state: TreeState;
  onToggleSelect(path: string): void;
  onToggleExpand(path: string): void;
  onToggleReveal(path: string): void;
  onToggleGroup(path: string): void;
  onSelectAllIn(folder: ScannedEntry): void;
}

const indent = (depth: number) => ({ paddingLeft: depth * 20 + 8 });

export function TypeBadge({ type }: { type: string | null }) {
  const badge = type ? PROJECT_TYPE_BADGES[type] : undefined;
  return badge ? <span className={`type-badge ${badge.className}`}>{badge.label}</span> : null;
}

/** The scanned folders, nested, with selection, groups and the hidden plain folders. */
export function FolderTree(props: Props) {
  return <div className="folder-tree">{renderFolder(props.root, 0, props)}</div>;
}

function renderFolder(folder: ScannedEntry, depth: number, props: Props): React.ReactNode {
  const { state } = props;
  const isGroup = state.groups.has(folder.path);
  const isSelected = state.selected.has(folder.path);
  const expanded = state.expanded.has(folder.path);
  const revealed = state.revealed.has(folder.path);
  const hasChildren = folder.children.length > 0;
  const classes = [
    "folder-tree-row",
    isSelected && "selected",
    folder.projectType && "is-project",
    isGroup && "is-group",
    !folder.projectType && !isGroup && !folder.hasProjectDescendants && "is-plain",
  ];
  const { shown, hidden } = shownChildren(folder, revealed);
  return (
    <div key={folder.path}>
      <div className={classes.filter(Boolean).join(" ")} style={indent(depth)} data-path={folder.path}>
        {hasChildren ? (
          <button type="button" className="folder-tree-chevron" onClick={() => props.onToggleExpand(folder.path)}>
            <ChevronRight size={13} className={expanded ? "expanded" : ""} />
          </button>
        ) : (
          <span className="folder-tree-spacer" />
        )}
        {isGroup ? (
          <Folder size={14} className="folder-tree-group-icon" />
        ) : (
          <input type="checkbox" checked={isSelected} onChange={() => props.onToggleSelect(folder.path)} />
        )}
        <span className="folder-tree-name" onClick={() => !isGroup && props.onToggleSelect(folder.path)}>
          {folder.name}
        </span>
        <TypeBadge type={folder.projectType} />
        {isGroup && <span className="type-badge badge-group">Group</span>}
        <span className="folder-tree-actions">
          {folder.hasProjectDescendants && !isGroup && (
            <button type="button" title="Select all projects in this folder" onClick={() => props.onSelectAllIn(folder)}>
              <ListChecks size={13} />
            </button>
          )}
          {hasChildren && (
            <button
              type="button"
              className={isGroup ? "active" : ""}
              title={isGroup ? "Unmark as group" : "Mark as group"}
              onClick={() => props.onToggleGroup(folder.path)}
            >
              <GroupIcon size={13} />
            </button>
          )}
        </span>
      </div>
      {expanded && (
        <>
          {shown.map((child) => renderFolder(child, depth + 1, props))}
          {hidden > 0 && (
            <div className="folder-tree-reveal" style={indent(depth + 1)}>
              <button type="button" onClick={() => props.onToggleReveal(folder.path)}>
                {revealed ? "Hide non-project folders" : `${hidden} more folder${plural(hidden)}...`}
              </button>
            </div>
          )}
        </>
      )}
    </div>
  );
}
