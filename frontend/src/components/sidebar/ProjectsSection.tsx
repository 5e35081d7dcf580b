import {
  DndContext,
  DragOverlay,
  PointerSensor,
  useSensor,
  useSensors,
  type DragEndEvent,
  type DragOverEvent,
  type DragStartEvent,
} from "@dnd-kit/core";
import { SortableContext, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { ChevronRight, Filter, Star } from "lucide-react";
import { useMemo, useState, type HTMLAttributes } from "react";
import { useContextMenu } from "../../hooks/useContextMenu";
import { useProjectStore } from "../../stores/projectStore";
import { hasEditors, useSettingsStore, type ExpandedDetailMode } from "../../stores/settingsStore";
import { useWorkspaceStore } from "../../stores/workspaceStore";
import type { ProjectConfig, ProjectGroup } from "../../types/projects";
import { ContextMenuFrame } from "../ContextMenuFrame";
import { commonFolder } from "../projects/commonFolder";
import { MenuField, ProjectItem, UNGROUPED } from "../projects/ProjectItem";
import { GROUP_DRAG_PREFIX, SidebarGroup } from "../projects/SidebarGroup";
import { dropAction, projectsCollision, type DragItem } from "./dragRules";
import { projectsTitle, type ShownProjects } from "./projectFilter";
import * as actions from "./rowActions";
import { ViewChooser } from "./ViewChooser";

export interface ProjectFilterState {
  openOnly: boolean;
  starredOnly: boolean;
  /** All three starred-only filters are on. */
  globalStar: boolean;
  toggleOpenOnly(): void;
  toggleStarredOnly(): void;
}

export interface ProjectsSectionProps {
  projects: ProjectConfig[];
  groups: ProjectGroup[];
  shown: ShownProjects;
  filters: ProjectFilterState;
  detailMode: ExpandedDetailMode;
  offerWorktrees: boolean;
  activeProjectId: string | null;
  openProjectIds: Set<string>;
  isCollapsed: boolean;
  onToggleCollapsed(): void;
  hideHeader?: boolean;
  dragListeners?: HTMLAttributes<HTMLElement>;
  onOpenProject(projectId: string): void;
  onNewProject(): void;
  onEditProject?(projectId?: string): void;
  onDeleteProject(projectId: string): void;
}

const itemOf = (data: Record<string, unknown> | undefined, id: string): DragItem | null =>
  data && (data.type === "project" || data.type === "group")
    ? { id, type: data.type, groupId: String(data.groupId) }
    : null;

/** All projects: the header with its filters and views, then the groups and rows, sortable. */
export function ProjectsSection(props: ProjectsSectionProps) {
  const { shown, filters, groups, openProjectIds } = props;
  const menu = useContextMenu();
  const ungroupedMenu = useContextMenu();
  const [groupField, setGroupField] = useState<string | null>(null);
  const [collapsedGroups, setCollapsedGroups] = useState<Set<string>>(new Set());
  const [dragged, setDragged] = useState<DragItem | null>(null);
  const [overId, setOverId] = useState<string | null>(null);
  const viewMode = useSettingsStore((s) => s.projectViewMode);
  const editorReady = useSettingsStore((s) => hasEditors(s) && !!s.preferredEditor);
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 8 } }));
  const store = useProjectStore.getState;

  const toggleGroup = (id: string) =>
    setCollapsedGroups((set) => {
      const next = new Set(set);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });

  const openMenu = (e: React.MouseEvent, withField = false) => {
    setGroupField(withField ? "" : null);
    menu.open(e);
  };
  const closeMenu = () => {
    menu.close();
    setGroupField(null);
  };

  const onDragStart = (e: DragStartEvent) => setDragged(itemOf(e.active.data.current, String(e.active.id)));
  const onDragOver = (e: DragOverEvent) => setOverId(e.over ? String(e.over.id) : null);
  const onDragEnd = (e: DragEndEvent) => {
    const from = itemOf(e.active.data.current, String(e.active.id));
    const to = e.over ? itemOf(e.over.data.current, String(e.over.id)) : null;
    setDragged(null);
    setOverId(null);
    const action = from ? dropAction(from, to) : null;
    if (!action) return;
    if (action.kind === "reorderGroups") void store().reorderGroups(action.moved, action.target);
    else if (action.kind === "reorderProjects") void store().reorderProjects(action.moved, action.target);
    else void store().moveProjectToPosition(action.projectId, action.groupId, action.targetId ?? undefined);
  };
  const onDragCancel = () => {
    setDragged(null);
    setOverId(null);
  };

  const draggedProject = dragged?.type === "project" ? props.projects.find((p) => p.id === dragged.id) : undefined;
  const draggedGroup =
    dragged?.type === "group" ? shown.groups.find((g) => GROUP_DRAG_PREFIX + g.group.id === dragged.id) : undefined;
  const overGroupId =
    dragged?.type === "project" && overId?.startsWith(GROUP_DRAG_PREFIX) ? overId.slice(GROUP_DRAG_PREFIX.length) : null;

  const row = (project: ProjectConfig, group: ProjectGroup | null, allowRename: boolean) => (
    <ProjectItem
      key={project.id}
      project={project}
      isOpen={openProjectIds.has(project.id)}
      isActive={project.id === props.activeProjectId}
      isDropTarget={dragged?.type === "project" && overId === project.id && dragged.id !== project.id}
      showPath={viewMode === "expanded"}
      groupColor={project.color ?? group?.color}
      detailMode={props.detailMode}
      groups={groups}
      isStarred={project.starred === true}
      onClick={() => props.onOpenProject(project.id)}
      onDeleteProject={props.onDeleteProject}
      onMoveToGroup={(groupId) => void store().assignProjectToGroup(project.id, groupId)}
      onCreateGroup={(name) => store().createGroup(name)}
      onFocusPane={(paneId) => actions.focusPane(props.onOpenProject, project.id, paneId)}
      onRunPaneCommand={(paneId, command) => void actions.runPaneCommand(props.onOpenProject, project.id, paneId, command)}
      onRunAllCommands={() => void actions.runAllCommands(props.onOpenProject, project.id)}
      onRunAllWorktreeCommands={(projectId, worktreeId) => void actions.runWorktreeCommands(projectId, worktreeId)}
      onOpenWorktree={(projectId, worktreeId) => void useWorkspaceStore.getState().openWorktree(projectId, worktreeId)}
      onEditProject={props.onEditProject ? (id) => props.onEditProject?.(id) : undefined}
      onCloseProject={(id) => void actions.closeProjectTab(id)}
      onColorChange={(color) => void store().updateProject(project.id, { color })}
      onRenameProject={allowRename ? (id, name) => void store().updateProject(id, { name }) : undefined}
      onToggleStar={() => void store().toggleStarProject(project.id)}
      onOpenInNewWindow={() => void actions.openInNewWindow(project)}
    />
  );
  const rows = (list: ProjectConfig[], group: ProjectGroup | null, allowRename: boolean) => (
    <SortableContext items={list.map((p) => p.id)} strategy={verticalListSortingStrategy}>
      <ul className="project-list">{list.map((p) => row(p, group, allowRename))}</ul>
    </SortableContext>
  );

  const emptyText = filters.starredOnly
    ? "No projects starred yet"
    : filters.openOnly
      ? "No active projects"
      : "No projects yet";
  const ungroupedCollapsed = collapsedGroups.has(UNGROUPED);
  const groupIds = useMemo(() => shown.groups.map((g) => GROUP_DRAG_PREFIX + g.group.id), [shown.groups]);

  return (
    <div className="projects-section sidebar-section" onContextMenu={(e) => openMenu(e)}>
      {!props.hideHeader && (
        <div className="section-header" {...props.dragListeners}>
          <button
            type="button"
            className="section-toggle"
            title={props.isCollapsed ? "Expand projects" : "Collapse projects"}
            onClick={props.onToggleCollapsed}
          >
            <ChevronRight size={12} className={`section-chevron${props.isCollapsed ? "" : " expanded"}`} />
            <span className="section-title">{projectsTitle(filters, shown.count, props.projects.length)}</span>
          </button>
          <div className="section-actions" onPointerDown={(e) => e.stopPropagation()}>
            <button
              type="button"
              className={`section-action-btn${filters.starredOnly ? " active" : ""}${filters.globalStar ? " global-star-active" : ""}`}
              title={filters.starredOnly ? "Show all projects" : "Show starred only"}
              onClick={filters.toggleStarredOnly}
            >
              <Star size={13} fill={filters.starredOnly ? "currentColor" : "none"} />
            </button>
            <button
              type="button"
              className={`section-action-btn${filters.openOnly ? " active" : ""}`}
              title={filters.openOnly ? "Show all projects" : "Show active only"}
              onClick={filters.toggleOpenOnly}
            >
              <Filter size={13} />
            </button>
            <ViewChooser detailMode={props.detailMode} offerWorktrees={props.offerWorktrees} />
          </div>
        </div>
      )}
      {!props.isCollapsed && (
        <div className="section-body">
          {shown.count === 0 && shown.groups.length === 0 ? (
            <div className="section-empty">{emptyText}</div>
          ) : (
            <DndContext
              sensors={sensors}
              collisionDetection={projectsCollision}
              onDragStart={onDragStart}
              onDragOver={onDragOver}
              onDragEnd={onDragEnd}
              onDragCancel={onDragCancel}
            >
              {groups.length > 0 ? (
                <>
                  <SortableContext items={groupIds} strategy={verticalListSortingStrategy}>
                    {shown.groups.map(({ group, projects }) => (
                      <SidebarGroup
                        key={group.id}
                        groupId={group.id}
                        groupName={group.name}
                        groupColor={group.color}
                        projectCount={projects.length}
                        isCollapsed={collapsedGroups.has(group.id)}
                        isDropTarget={overGroupId === group.id}
                        onToggle={() => toggleGroup(group.id)}
                        onLaunchAll={() => void actions.launchGroup(projects)}
                        onPopOut={() => void actions.popOutGroup(group.name, projects)}
                        onRename={(name) => void store().updateGroup(group.id, { name })}
                        onColorChange={(color) => void store().updateGroup(group.id, { color })}
                        onDelete={() => void actions.deleteGroup(group.id)}
                        onDeleteProjects={() => void actions.deleteGroupProjects(group.name, projects)}
                        {...(editorReady && projects.length > 0
                          ? {
                              editorPath: commonFolder(projects.map((p) => p.rootPath)),
                              onOpenInEditor: () =>
                                void useSettingsStore.getState().openInEditor(commonFolder(projects.map((p) => p.rootPath))),
                            }
                          : {})}
                      >
                        {!collapsedGroups.has(group.id) && rows(projects, group, true)}
                      </SidebarGroup>
                    ))}
                  </SortableContext>
                  {shown.ungrouped.length > 0 && (
                    <div className="sidebar-group ungrouped-block">
                      <div
                        className="group-header ungrouped-header"
                        onContextMenu={(e) => {
                          e.stopPropagation();
                          ungroupedMenu.open(e);
                        }}
                      >
                        <button type="button" className="group-toggle" onClick={() => toggleGroup(UNGROUPED)}>
                          <ChevronRight size={12} className={`group-chevron${ungroupedCollapsed ? "" : " expanded"}`} />
                          <span className="group-name">Ungrouped</span>
                          <span className="group-count">{shown.ungrouped.length}</span>
                        </button>
                      </div>
                      {!ungroupedCollapsed && rows(shown.ungrouped, null, false)}
                    </div>
                  )}
                </>
              ) : (
                rows(shown.ungrouped, null, false)
              )}
              <DragOverlay>
                {draggedGroup ? (
                  <div className="drag-overlay-group">
                    {draggedGroup.group.name} <span className="group-count">{draggedGroup.projects.length}</span>
                  </div>
                ) : draggedProject ? (
                  <div className="drag-overlay-project">{draggedProject.name}</div>
                ) : null}
              </DragOverlay>
            </DndContext>
          )}
        </div>
      )}
      {menu.position && (
        <ContextMenuFrame position={menu.position} menuRef={menu.menuRef} className="projects-context-menu">
          <button
            className="context-menu-item"
            onClick={() => {
              closeMenu();
              props.onNewProject();
            }}
          >
            Add Project
          </button>
          <div className="context-menu-separator" />
          {groupField === null ? (
            <button className="context-menu-item" onClick={() => setGroupField("")}>
              Add Group
            </button>
          ) : (
            <MenuField
              value={groupField}
              placeholder="Group name"
              onChange={setGroupField}
              onCommit={(name) => {
                closeMenu();
                void store().createGroup(name);
              }}
              onCancel={() => setGroupField(null)}
            />
          )}
        </ContextMenuFrame>
      )}
      {ungroupedMenu.position && (
        <ContextMenuFrame position={ungroupedMenu.position} menuRef={ungroupedMenu.menuRef} className="ungrouped-context-menu">
          <button
            className="context-menu-item"
            onClick={() => {
              const at = ungroupedMenu.position!;
              ungroupedMenu.close();
              setGroupField("");
              menu.openAt(at);
            }}
          >
            Add Group
          </button>
          <div className="context-menu-separator" />
          <button
            className="context-menu-item danger"
            onClick={() => {
              ungroupedMenu.close();
              void actions.deleteGroupProjects("Ungrouped", shown.ungrouped);
            }}
          >
            Delete Ungrouped Projects ({shown.ungrouped.length})
          </button>
        </ContextMenuFrame>
      )}
    </div>
  );
}
