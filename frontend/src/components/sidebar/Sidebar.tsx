import { Filter, FolderOpen, GitFork, Info, PanelLeftClose, PanelLeftOpen, Plus, Search, Star, StickyNote } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type HTMLAttributes, type ReactElement } from "react";
import { useShallow } from "zustand/react/shallow";
import { useClickOutside } from "../../hooks/useClickOutside";
import { withShortcut } from "../../lib/keyNames";
import { useProjectStore } from "../../stores/projectStore";
import { useSettingsStore } from "../../stores/settingsStore";
import { useWorkspaceStore } from "../../stores/workspaceStore";
import type { ProjectConfig } from "../../types/projects";
import { DevServersSection } from "../devServers/DevServersSection";
import type { NotesListingMode } from "../notes/NotesSection";
import { WorktreesSection } from "../worktrees/WorktreesSection";
import { CurrentProjectDetails, CurrentProjectSection } from "./CurrentProjectSection";
import { filterProjects } from "./projectFilter";
import { ProjectsSection, type ProjectFilterState } from "./ProjectsSection";
import { SectionsView } from "./SectionsView";
import { SidebarNotes, type NotesViewState } from "./SidebarNotes";
import { clampSidebarWidth, shownSectionOrder, SIDEBAR_DEFAULT_WIDTH, type SectionId } from "./sizeRules";
import { StripFooter } from "./StripButtons";
import { ViewChooser } from "./ViewChooser";
import "./sidebar.css";

export interface SidebarProps {
  projects: ProjectConfig[];
  onOpenProject(projectId: string): void;
  onNewProject(): void;
  onEditProject?(projectId?: string): void;
  onDeleteProject(projectId: string): void;
  onOpenSettings(): void;
  onCloseSettings(): void;
  isSettingsOpen: boolean;
  isCollapsed: boolean;
  onToggle(): void;
  width: number;
  onWidthChange(width: number): void;
  disableNewProject?: boolean;
}

type Panel = "info" | "worktrees" | "notes" | "projects";
type Popover = "info" | "notes" | "projects";

const PANEL_OF: Partial<Record<SectionId, { panel: Panel; title: string; icon: ReactElement }>> = {
  currentProject: { panel: "info", title: "Current Project", icon: <Info size={16} /> },
  worktrees: { panel: "worktrees", title: "Worktrees", icon: <GitFork size={16} /> },
  notes: { panel: "notes", title: "Notes", icon: <StickyNote size={16} /> },
  allProjects: { panel: "projects", title: "Projects", icon: <FolderOpen size={16} /> },
};

/** The left column: the projects and groups, and the current project's sections. */
export function Sidebar(props: SidebarProps) {
  const { projects, isCollapsed } = props;
  const groups = useProjectStore((s) => s.groups);
  const tabs = useWorkspaceStore((s) => s.workspaces);
  const activeTabId = useWorkspaceStore((s) => s.activeWorkspaceId);
  const settings = useSettingsStore(
    useShallow((s) => ({
      order: s.sidebarSectionOrder,
      labsWorktrees: s.labsWorktrees,
      detailMode: s.labsWorktrees ? s.expandedDetailMode : ("panes" as const),
      toggleBinding: s.keybindings.toggleSidebar,
    })),
  );

  const [panel, setPanel] = useState<Panel | null>(null);
  const [popover, setPopover] = useState<Popover | null>(null);
  const [sectionCollapsed, setSectionCollapsed] = useState<Record<string, boolean>>({});
  const [starred, setStarred] = useState({ projects: false, worktrees: false, notes: false });
  const [openOnly, setOpenOnly] = useState(false);
  const [search, setSearch] = useState("");
  const [notesMode, setNotesMode] = useState<NotesListingMode>("project");
  const [categoryFilters, setCategoryFilters] = useState<Record<string, string[]>>({});

  const currentTab = tabs.find((t) => t.id === activeTabId) ?? null;
  const current = currentTab ? (projects.find((p) => p.id === currentTab.projectId) ?? null) : null;
  const openIds = useMemo(() => new Set(tabs.map((t) => t.projectId)), [tabs]);
  const order = shownSectionOrder(settings.order, settings.labsWorktrees);
  const anyStar = starred.projects || starred.worktrees || starred.notes;
  const allStar = starred.projects && starred.worktrees && starred.notes;

  const shown = useMemo(
    () => filterProjects(projects, groups, { openOnly, starredOnly: starred.projects, search }, (id) => openIds.has(id)),
    [projects, groups, openOnly, starred.projects, search, openIds],
  );

  // A project added while only starred ones show is starred, so it stays in sight.
  const seen = useRef<Set<string> | null>(null);
  useEffect(() => {
    const ids = new Set(projects.map((p) => p.id));
    if (seen.current && starred.projects) {
      for (const p of projects)
        if (!seen.current.has(p.id) && !p.starred) void useProjectStore.getState().toggleStarProject(p.id);
    }
    seen.current = ids;
  }, [projects, starred.projects]);

  // Panels that lost their subject close.
  useEffect(() => {
    if (!settings.labsWorktrees && panel === "worktrees") setPanel(null);
    if (!current && (panel === "info" || panel === "notes")) setPanel(null);
  }, [settings.labsWorktrees, current, panel]);

  const filters: ProjectFilterState = {
    openOnly,
    starredOnly: starred.projects,
    globalStar: allStar,
    toggleOpenOnly: () => setOpenOnly((v) => !v),
    toggleStarredOnly: () => setStarred((s) => ({ ...s, projects: !s.projects })),
  };
  const notesView: NotesViewState = {
    mode: notesMode,
    setMode: setNotesMode,
    categoryFilters,
    setCategoryFilters,
    starredOnly: starred.notes,
    toggleStarredOnly: () => setStarred((s) => ({ ...s, notes: !s.notes })),
    globalStar: allStar,
  };
  const toggleSection = (id: string) => setSectionCollapsed((c) => ({ ...c, [id]: !c[id] }));
  const editCurrent = props.onEditProject ? () => props.onEditProject?.() : undefined;
  const store = useProjectStore.getState;

  const projectsSection = (hideHeader: boolean, dragListeners?: HTMLAttributes<HTMLElement>) => (
    <ProjectsSection
      projects={projects}
      groups={groups}
      shown={shown}
      filters={filters}
      detailMode={settings.detailMode}
      offerWorktrees={settings.labsWorktrees}
      activeProjectId={current?.id ?? null}
      openProjectIds={openIds}
      isCollapsed={!!sectionCollapsed.allProjects && !hideHeader}
      onToggleCollapsed={() => toggleSection("allProjects")}
      hideHeader={hideHeader}
      dragListeners={dragListeners}
      onOpenProject={props.onOpenProject}
      onNewProject={props.onNewProject}
      onEditProject={props.onEditProject}
      onDeleteProject={props.onDeleteProject}
    />
  );
  const devServers = (project: ProjectConfig, dragListeners?: HTMLAttributes<HTMLElement>, own = false) => (
    <DevServersSection
      projectId={project.id}
      pinnedServers={project.pinnedServers ?? []}
      onPinServer={(server) => void store().pinServer(project.id, server)}
      onUnpinServer={(id) => void store().unpinServer(project.id, id)}
      {...(own ? {} : { isCollapsed: !!sectionCollapsed.devServers, onToggleCollapsed: () => toggleSection("devServers") })}
      dragListeners={dragListeners}
    />
  );

  const renderSection = (id: SectionId, dragListeners: HTMLAttributes<HTMLElement>) => {
    if (!current || !currentTab) return null;
    switch (id) {
      case "currentProject":
        return (
          <CurrentProjectSection
            project={current}
            tabId={currentTab.id}
            isCollapsed={!!sectionCollapsed.currentProject}
            onToggleCollapsed={() => toggleSection("currentProject")}
            onEditProject={editCurrent}
            dragListeners={dragListeners}
          />
        );
      case "devServers":
        return devServers(current, dragListeners);
      case "worktrees":
        return (
          <WorktreesSection
            projectId={current.id}
            rootPath={current.rootPath}
            isCollapsed={!!sectionCollapsed.worktrees}
            onToggleCollapsed={() => toggleSection("worktrees")}
            filterStarredOnly={starred.worktrees}
            onToggleStarredFilter={() => setStarred((s) => ({ ...s, worktrees: !s.worktrees }))}
            globalStarActive={allStar}
            dragListeners={dragListeners}
          />
        );
      case "notes":
        return (
          <SidebarNotes
            project={current}
            view={notesView}
            isCollapsed={!!sectionCollapsed.notes}
            onToggleCollapsed={() => toggleSection("notes")}
            dragListeners={dragListeners}
          />
        );
      case "allProjects":
        return projectsSection(false, dragListeners);
    }
  };

  // Sidebar resizing: the width follows the pointer and is saved on release.
  const onHandleDown = (e: React.PointerEvent) => {
    e.preventDefault();
    const startX = e.clientX;
    const startWidth = props.width;
    let width = startWidth;
    document.body.classList.add("resizing");
    document.body.style.cursor = "col-resize";
    const move = (ev: PointerEvent) => {
      width = clampSidebarWidth(startWidth + ev.clientX - startX, window.innerWidth);
      props.onWidthChange(width);
    };
    const up = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      document.body.classList.remove("resizing");
      document.body.style.cursor = "";
      useSettingsStore.getState().setSidebarWidth(width);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
  };
  const resetWidth = () => {
    props.onWidthChange(SIDEBAR_DEFAULT_WIDTH);
    useSettingsStore.getState().setSidebarWidth(SIDEBAR_DEFAULT_WIDTH);
  };

  const footer = (
    <StripFooter
      project={current}
      isSettingsOpen={props.isSettingsOpen}
      onOpenSettings={props.onOpenSettings}
      onCloseSettings={props.onCloseSettings}
    />
  );

  if (isCollapsed) {
    return (
      <CollapsedSidebar
        toggleTitle={withShortcut("Show sidebar", settings.toggleBinding)}
        onToggle={props.onToggle}
        popover={popover}
        setPopover={setPopover}
        hasCurrent={!!current}
        footer={footer}
        renderPopover={(which) => {
          if (which === "projects")
            return (
              <div className="sidebar-popover projects-popover">
                <div className="popover-header">
                  <span>
                    Projects ({shown.count}
                    {openOnly ? `/${projects.length}` : ""})
                  </span>
                  <button type="button" className={`section-action-btn${openOnly ? " active" : ""}`} title={openOnly ? "Show all projects" : "Show active only"} onClick={filters.toggleOpenOnly}>
                    <Filter size={13} />
                  </button>
                  <ViewChooser detailMode={settings.detailMode} offerWorktrees={settings.labsWorktrees} />
                  <button
                    type="button"
                    className="section-action-btn"
                    title="New project"
                    disabled={props.disableNewProject}
                    onClick={() => {
                      props.onNewProject();
                      setPopover(null);
                    }}
                  >
                    <Plus size={13} />
                  </button>
                </div>
                {projectsSection(true)}
              </div>
            );
          if (!current || !currentTab) return null;
          if (which === "notes")
            return (
              <div className="sidebar-popover notes-popover">
                <SidebarNotes project={current} view={notesView} />
              </div>
            );
          return (
            <div className="sidebar-popover info-popover">
              <div className="popover-header">
                <span>Current Project</span>
                {props.onEditProject && !current.isTemporary && (
                  <button
                    type="button"
                    className="section-action-btn"
                    title="Project settings"
                    onClick={() => {
                      props.onEditProject?.();
                      setPopover(null);
                    }}
                  >
                    ⚙
                  </button>
                )}
              </div>
              <CurrentProjectDetails project={current} tabId={currentTab.id} />
              {devServers(current, undefined, true)}
              <WorktreesSection projectId={current.id} rootPath={current.rootPath} />
            </div>
          );
        }}
      />
    );
  }

  const stripButtons = order
    .map((id) => ({ id, entry: PANEL_OF[id] }))
    .filter((x) => x.entry && (x.entry.panel === "projects" || current));

  let content: ReactElement | null;
  if (panel === null && currentTab && current) content = <SectionsView order={order} collapsed={sectionCollapsed} render={renderSection} />;
  else if (panel === "info" && current && currentTab)
    content = (
      <>
        <CurrentProjectSection project={current} tabId={currentTab.id} hideHeader />
        {devServers(current, undefined, true)}
      </>
    );
  else if (panel === "worktrees") content = current ? <WorktreesSection projectId={current.id} rootPath={current.rootPath} /> : null;
  else if (panel === "notes") content = current ? <SidebarNotes project={current} view={notesView} /> : null;
  else content = projectsSection(false);

  const narrowHeader = panel === "notes" || panel === "worktrees";
  return (
    <aside className="sidebar" style={{ width: props.width }}>
      <div className="sidebar-resize-handle" onPointerDown={onHandleDown} onDoubleClick={resetWidth} />
      <nav className="sidebar-strip">
        <button
          type="button"
          className="sidebar-strip-btn"
          title={withShortcut("Hide sidebar", settings.toggleBinding)}
          onClick={() => {
            setPanel(null);
            props.onToggle();
          }}
        >
          <PanelLeftClose size={16} />
        </button>
        {stripButtons.map(({ id, entry }) => (
          <button
            key={id}
            type="button"
            className={`sidebar-strip-btn${panel === entry!.panel ? " active" : ""}`}
            title={entry!.title}
            onClick={() => {
              const next = panel === entry!.panel ? null : entry!.panel;
              if (next && next !== "projects") setSearch("");
              setPanel(next);
            }}
          >
            {entry!.icon}
          </button>
        ))}
        <div className="sidebar-strip-spacer" />
        {footer}
      </nav>
      <div className="sidebar-panel">
        <div className="sidebar-panel-header">
          {narrowHeader ? (
            <span className="sidebar-panel-title" title={current?.name}>
              {current?.name}
            </span>
          ) : (
            <label className="sidebar-search">
              <Search size={13} />
              <input
                placeholder="Search projects..."
                value={search}
                onChange={(e) => setSearch(e.target.value)}
                onKeyDown={(e) => {
                  if (e.key === "Escape") {
                    setSearch("");
                    e.currentTarget.blur();
                  }
                }}
              />
            </label>
          )}
          <button
            type="button"
            className={`sidebar-star-filter-btn${anyStar ? " active" : ""}`}
            title={anyStar ? "Show all" : "Show starred only"}
            onClick={() => setStarred({ projects: !anyStar, worktrees: !anyStar, notes: !anyStar })}
          >
            <Star size={14} fill={anyStar ? "currentColor" : "none"} />
          </button>
          {!narrowHeader && (
            <button type="button" className="sidebar-add-btn" title="Add Project" disabled={props.disableNewProject} onClick={props.onNewProject}>
              <Plus size={14} />
            </button>
          )}
        </div>
        <div
          className="sidebar-content"
          onMouseDown={(e) => {
            const target = e.target as HTMLElement;
            if (e.button === 2 && !target.closest("input, textarea")) e.preventDefault();
          }}
        >
          {content}
        </div>
      </div>
    </aside>
  );
}

interface CollapsedProps {
  toggleTitle: string;
  onToggle(): void;
  popover: Popover | null;
  setPopover(p: Popover | null): void;
  hasCurrent: boolean;
  footer: ReactElement;
  renderPopover(which: Popover): ReactElement | null;
}

function CollapsedSidebar({ toggleTitle, onToggle, popover, setPopover, hasCurrent, footer, renderPopover }: CollapsedProps) {
  const box = useRef<HTMLDivElement>(null);
  const buttons = useRef<HTMLDivElement>(null);
  useClickOutside(
    [box, buttons],
    () => {
      if (popover === "notes" && box.current?.contains(document.activeElement)) (document.activeElement as HTMLElement).blur();
      setPopover(null);
    },
    popover !== null,
  );
  const toggle = (which: Popover) => setPopover(popover === which ? null : which);
  return (
    <aside className="sidebar sidebar-collapsed">
      <nav className="sidebar-strip">
        <button type="button" className="sidebar-strip-btn" title={toggleTitle} onClick={onToggle}>
          <PanelLeftOpen size={16} />
        </button>
        <div ref={buttons} className="sidebar-strip-group">
          {hasCurrent && (
            <>
              <button type="button" className={`sidebar-strip-btn${popover === "info" ? " active" : ""}`} title="Current Project" onClick={() => toggle("info")}>
                <Info size={16} />
              </button>
              <button type="button" className={`sidebar-strip-btn${popover === "notes" ? " active" : ""}`} title="Notes" onClick={() => toggle("notes")}>
                <StickyNote size={16} />
              </button>
            </>
          )}
          <button type="button" className={`sidebar-strip-btn${popover === "projects" ? " active" : ""}`} title="Projects" onClick={() => toggle("projects")}>
            <FolderOpen size={16} />
          </button>
        </div>
        <div className="sidebar-strip-spacer" />
        {footer}
      </nav>
      {popover && (
        <div ref={box} className="sidebar-popover-host">
          {renderPopover(popover)}
        </div>
      )}
    </aside>
  );
}
