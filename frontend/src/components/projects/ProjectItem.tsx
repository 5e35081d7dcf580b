import { useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import {
  FolderInput,
  GripVertical,
  Palette,
  Pencil,
  Play,
  Settings,
  SquareArrowOutUpRight,
  SquareArrowRight,
  Star,
  Trash2,
  X,
  Zap,
} from "lucide-react";
import { useLayoutEffect, useRef, useState, type CSSProperties } from "react";
import { useShallow } from "zustand/react/shallow";
import { useClickOutside } from "../../hooks/useClickOutside";
import { useContextMenu } from "../../hooks/useContextMenu";
import { getAllPanes } from "../../lib/layoutTree";
import { hasEditors, useSettingsStore } from "../../stores/settingsStore";
import type { ExpandedDetailMode } from "../../stores/settingsStore";
import type { ProjectConfig, ProjectGroup } from "../../types/projects";
import { ContextMenuFrame } from "../ContextMenuFrame";
import { ColorChoices, ColorPopover } from "./ColorPopover";
import { placeBeside } from "./popoverPlacement";
import { ProjectPaneList } from "./ProjectPaneList";
import { ProjectWorktreeList } from "./ProjectWorktreeList";

export const UNGROUPED = "__ungrouped__";
const NO_EDITORS: never[] = [];

export interface ProjectItemProps {
  project: ProjectConfig;
  isOpen: boolean;
  isActive: boolean;
  isDropTarget: boolean;
  showPath: boolean;
  groupColor?: string;
  detailMode: ExpandedDetailMode;
  groups: ProjectGroup[];
  isStarred: boolean;
  onClick?(): void;
  onDeleteProject?(id: string): void;
  onMoveToGroup?(groupId: string | null): void;
  onCreateGroup?(name: string): Promise<ProjectGroup>;
  onFocusPane?(paneId: string): void;
  onRunPaneCommand?(paneId: string, command: string): void;
  onRunAllCommands?(): void;
  onEditProject?(id: string): void;
  onCloseProject?(id: string): void;
  onColorChange?(color: string | undefined): void;
  onRenameProject?(id: string, name: string): void;
  onToggleStar?(): void;
  onOpenWorktree?(projectId: string, worktreeId: string): void;
  onRunAllWorktreeCommands?(projectId: string, worktreeId: string): void;
  onOpenInNewWindow?(id: string): void;
}

type Submenu = "color" | "group" | null;

/** One project in the sidebar: a sortable row with its detail list, menu and colour. */
export function ProjectItem(props: ProjectItemProps) {
  const { project, isOpen, isActive, groupColor, onColorChange } = props;
  const sortable = useSortable({
    id: project.id,
    data: { type: "project", groupId: project.groupId ?? UNGROUPED },
  });
  const menu = useContextMenu();
  const [submenu, setSubmenu] = useState<Submenu>(null);
  const [renaming, setRenaming] = useState<string | null>(null);
  const [newGroup, setNewGroup] = useState<string | null>(null);
  const [colorOpen, setColorOpen] = useState(false);
  const [place, setPlace] = useState<{ top: number; left: number } | null>(null);
  const [editorsOpen, setEditorsOpen] = useState(false);
  const border = useRef<HTMLDivElement>(null);
  const popover = useRef<HTMLDivElement>(null);
  const buttons = useRef<HTMLDivElement>(null);
  const editor = useSettingsStore(
    useShallow((s) => ({
      available: hasEditors(s) ? s.availableEditors : NO_EDITORS,
      preferred: s.preferredEditor,
    })),
  );

  useClickOutside([popover, border], () => setColorOpen(false), colorOpen);
  useClickOutside([buttons], () => setEditorsOpen(false), editorsOpen);
  useLayoutEffect(() => {
    if (!colorOpen || !border.current || !popover.current) return;
    setPlace(
      placeBeside(border.current.getBoundingClientRect(), popover.current.getBoundingClientRect(), {
        width: window.innerWidth,
        height: window.innerHeight,
      }),
    );
  }, [colorOpen]);

  const hasCommand = !!project.layout?.root && getAllPanes(project.layout.root).some((p) => p.command);
  const canRunAll = hasCommand && !!props.onRunAllCommands;
  const preferred = editor.available.find((e) => e.id === editor.preferred);
  const editorTitle = editor.preferred ? `Open in ${preferred?.name ?? editor.preferred}` : "Open in editor";
  const ownColor = project.color;

  const closeMenu = () => {
    menu.close();
    setSubmenu(null);
    setRenaming(null);
    setNewGroup(null);
  };
  const act = (action?: () => void) => () => {
    closeMenu();
    action?.();
  };
  const openMenu = (e: React.MouseEvent) => {
    if (sortable.isDragging) return;
    setRenaming(null);
    setNewGroup(null);
    setSubmenu(null);
    menu.open(e);
  };
  const openEditor = (id: string) => {
    const settings = useSettingsStore.getState();
    settings.setPreferredEditor(id);
    setEditorsOpen(false);
    void settings.openInEditor(project.rootPath);
  };

  const classes = [
    "project-item",
    isOpen && "open",
    isActive && "active",
    sortable.isDragging && "dragging",
    props.isDropTarget && "drop-target",
  ];
  const style: CSSProperties & Record<string, string | undefined> = {
    transform: CSS.Translate.toString(sortable.transform),
    transition: sortable.transition,
    ...(groupColor ? { "--group-color": groupColor } : {}),
  };

  return (
    <li
      ref={sortable.setNodeRef}
      className={classes.filter(Boolean).join(" ")}
      style={style}
      data-project-id={project.id}
      onClick={props.onClick}
      onContextMenu={openMenu}
    >
      {(isOpen || isActive) && onColorChange && (
        <div
          ref={border}
          className="project-border-trigger"
          title="Change project color"
          onClick={(e) => {
            e.stopPropagation();
            setColorOpen((v) => !v);
          }}
        />
      )}
      <div className="project-item-header">
        <span
          ref={sortable.setActivatorNodeRef}
          className="drag-handle"
          {...sortable.attributes}
          {...sortable.listeners}
          onClick={(e) => e.stopPropagation()}
        >
          <GripVertical size={12} />
        </span>
        <span className="project-name">{project.name}</span>
        {isActive && <span className="project-active-dot" title="Active project" />}
        {(editor.available.length > 0 || canRunAll || props.onToggleStar) && (
          <div ref={buttons} className="project-item-buttons" onClick={(e) => e.stopPropagation()}>
            {props.onToggleStar && (
              <button
                type="button"
                className={`project-star-btn${props.isStarred ? " starred" : ""}`}
                title={props.isStarred ? "Unstar project" : "Star project"}
                onClick={props.onToggleStar}
              >
                <Star size={12} fill={props.isStarred ? "currentColor" : "none"} />
              </button>
            )}
            {canRunAll && (
              <button type="button" className="project-run-btn" title="Run all commands" onClick={props.onRunAllCommands}>
                <Play size={12} />
              </button>
            )}
            {editor.available.length > 0 && (
              <button
                type="button"
                className="project-editor-btn"
                title={editorTitle}
                onClick={() => (preferred ? void useSettingsStore.getState().openInEditor(project.rootPath) : setEditorsOpen((v) => !v))}
              >
                {"</>"}
              </button>
            )}
            {editorsOpen && (
              <div className="project-editor-menu">
                {editor.available.map((e) => (
                  <button key={e.id} type="button" className="context-menu-item" onClick={() => openEditor(e.id)}>
                    {e.name}
                    {e.id === editor.preferred && <span className="context-menu-check">✓</span>}
                  </button>
                ))}
              </div>
            )}
          </div>
        )}
      </div>
      {props.showPath && (
        <div onClick={(e) => e.stopPropagation()}>
          {props.detailMode === "worktrees" ? (
            <ProjectWorktreeList
              projectId={project.id}
              rootPath={project.rootPath}
              layout={project.layout}
              onOpenWorktree={props.onOpenWorktree}
              onRunAllWorktreeCommands={props.onRunAllWorktreeCommands}
            />
          ) : (
            <ProjectPaneList project={project} onFocusPane={props.onFocusPane} onRunPaneCommand={props.onRunPaneCommand} />
          )}
        </div>
      )}
      {colorOpen && onColorChange && (
        <ColorPopover
          ref={popover}
          color={groupColor}
          style={{ position: "fixed", top: place?.top ?? -9999, left: place?.left ?? -9999 }}
          onPick={(c) => {
            onColorChange(c);
            setColorOpen(false);
          }}
          onCustom={onColorChange}
          onReset={
            ownColor
              ? () => {
                  onColorChange(undefined);
                  setColorOpen(false);
                }
              : undefined
          }
        />
      )}
      {menu.position && (
        <ContextMenuFrame position={menu.position} menuRef={menu.menuRef} className="project-context-menu">
          <div onClick={(e) => e.stopPropagation()}>
            <MenuItem icon={<SquareArrowRight size={14} />} label="Open" onClick={act(props.onClick)} />
            {props.onOpenInNewWindow && (
              <MenuItem
                icon={<SquareArrowOutUpRight size={14} />}
                label="Open in New Window"
                onClick={act(() => props.onOpenInNewWindow?.(project.id))}
              />
            )}
            {canRunAll &&
              (isOpen ? (
                <MenuItem icon={<Play size={14} />} label="Run Commands" onClick={act(props.onRunAllCommands)} />
              ) : (
                <MenuItem icon={<Zap size={14} />} label="Quick Launch" onClick={act(props.onRunAllCommands)} />
              ))}
            <div className="context-menu-separator" />
            {props.onToggleStar && (
              <MenuItem
                icon={<Star size={14} fill={props.isStarred ? "currentColor" : "none"} />}
                label={props.isStarred ? "Unstar" : "Star"}
                onClick={act(props.onToggleStar)}
              />
            )}
            {props.onRenameProject &&
              (renaming === null ? (
                <MenuItem icon={<Pencil size={14} />} label="Rename" onClick={() => setRenaming(project.name)} />
              ) : (
                <MenuField
                  value={renaming}
                  placeholder="Project name"
                  selectAll
                  onChange={setRenaming}
                  onCommit={(name) => {
                    closeMenu();
                    props.onRenameProject?.(project.id, name);
                  }}
                  onCancel={() => setRenaming(null)}
                />
              ))}
            {props.onEditProject && (
              <MenuItem
                icon={<Settings size={14} />}
                label="Project Settings"
                onClick={act(() => props.onEditProject?.(project.id))}
              />
            )}
            {onColorChange && (
              <div className="context-menu-submenu-host" onMouseEnter={() => setSubmenu("color")}>
                <MenuItem icon={<Palette size={14} />} label="Color" arrow onClick={() => setSubmenu("color")} />
                {submenu === "color" && (
                  <div className="context-menu context-menu-submenu color-submenu">
                    <ColorChoices
                      color={groupColor}
                      onPick={(c) => {
                        closeMenu();
                        onColorChange(c);
                      }}
                      onCustom={onColorChange}
                      onReset={
                        ownColor
                          ? () => {
                              closeMenu();
                              onColorChange(undefined);
                            }
                          : undefined
                      }
                    />
                  </div>
                )}
              </div>
            )}
            {(props.onRenameProject || props.onEditProject || onColorChange) && <div className="context-menu-separator" />}
            {props.onMoveToGroup && (props.groups.length > 0 || props.onCreateGroup) && (
              <>
                <div className="context-menu-submenu-host" onMouseEnter={() => setSubmenu("group")}>
                  <MenuItem icon={<FolderInput size={14} />} label="Move to Group" arrow onClick={() => setSubmenu("group")} />
                  {submenu === "group" && (
                    <div className="context-menu context-menu-submenu group-submenu">
                      {props.groups.map((g) => (
                        <button
                          key={g.id}
                          className={`context-menu-item${g.id === project.groupId ? " selected" : ""}`}
                          onClick={act(() => props.onMoveToGroup?.(g.id))}
                        >
                          <span className="context-menu-text">{g.name}</span>
                          {g.id === project.groupId && <span className="context-menu-check">✓</span>}
                        </button>
                      ))}
                      {project.groupId && (
                        <>
                          <div className="context-menu-separator" />
                          <button className="context-menu-item" onClick={act(() => props.onMoveToGroup?.(null))}>
                            Remove from Group
                          </button>
                        </>
                      )}
                      {props.onCreateGroup && (
                        <>
                          <div className="context-menu-separator" />
                          {newGroup === null ? (
                            <button className="context-menu-item" onClick={() => setNewGroup("")}>
                              New Group...
                            </button>
                          ) : (
                            <MenuField
                              value={newGroup}
                              placeholder="Group name"
                              onChange={setNewGroup}
                              onCommit={async (name) => {
                                closeMenu();
                                const created = await props.onCreateGroup?.(name);
                                if (created) props.onMoveToGroup?.(created.id);
                              }}
                              onCancel={() => setNewGroup(null)}
                            />
                          )}
                        </>
                      )}
                    </div>
                  )}
                </div>
                <div className="context-menu-separator" />
              </>
            )}
            {isOpen && props.onCloseProject && (
              <MenuItem
                className="warning"
                icon={<X size={14} />}
                label="Close Tab"
                onClick={act(() => props.onCloseProject?.(project.id))}
              />
            )}
            {props.onDeleteProject && (
              <MenuItem
                className="danger"
                icon={<Trash2 size={14} />}
                label="Delete Project"
                title="Removes from QuillPane. The project folder is not affected."
                onClick={act(() => props.onDeleteProject?.(project.id))}
              />
            )}
          </div>
        </ContextMenuFrame>
      )}
    </li>
  );
}

interface MenuItemProps {
  icon: React.ReactNode;
  label: string;
  onClick(): void;
  className?: string;
  title?: string;
  arrow?: boolean;
}

function MenuItem({ icon, label, onClick, className, title, arrow }: MenuItemProps) {
  return (
    <button className={`context-menu-item${className ? ` ${className}` : ""}`} title={title} onClick={onClick}>
      <span className="context-menu-icon">{icon}</span>
      <span className="context-menu-text">{label}</span>
      {arrow && <span className="context-menu-arrow">›</span>}
    </button>
  );
}

interface MenuFieldProps {
  value: string;
  placeholder: string;
  selectAll?: boolean;
  onChange(value: string): void;
  onCommit(value: string): void;
  onCancel(): void;
}

/** A text field inside a menu: Enter with a non-blank text commits the trimmed text, Escape leaves. */
export function MenuField({ value, placeholder, selectAll, onChange, onCommit, onCancel }: MenuFieldProps) {
  const input = useRef<HTMLInputElement>(null);
  useLayoutEffect(() => {
    input.current?.focus();
    if (selectAll) input.current?.select();
    // Only when the field appears.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  return (
    <input
      ref={input}
      className="context-menu-input"
      value={value}
      placeholder={placeholder}
      onClick={(e) => e.stopPropagation()}
      onChange={(e) => onChange(e.target.value)}
      onKeyDown={(e) => {
        e.stopPropagation();
        if (e.key === "Enter" && value.trim()) onCommit(value.trim());
        else if (e.key === "Escape") onCancel();
      }}
    />
  );
}
