import { Suspense, lazy, useCallback, useEffect, useRef, useState } from "react";
import "./styles/app.css";
import { firstViewsLoaded, preloadFirstViews, welcomeView, workspaceView } from "./app/firstViews";
import { readWindowKind, takeStartedWindow } from "./app/windowStart";
import { ErrorBoundary } from "./components/panes/ErrorBoundary";
import { CommandPalette } from "./components/palette/CommandPalette";
import { TabBar } from "./components/tabs/TabBar";
import { confirmAndDeleteProject } from "./components/projects/projectActions";
import { UpdaterViews } from "./components/updater/UpdaterViews";
import { TermsGate } from "./components/workspace/TermsGate";
import { useProjectStore } from "./stores/projectStore";
import { useSettingsStore } from "./stores/settingsStore";
import { useStartupStore } from "./stores/startupStore";
import { useWorkspaceStore } from "./stores/workspaceStore";

const WelcomeView = welcomeView.Component;
const WorkspaceView = workspaceView.Component;
const loadSidebar = () => import("./components/sidebar/Sidebar");
const Sidebar = lazy(() => loadSidebar().then((m) => ({ default: m.Sidebar })));
const ProjectForm = lazy(() => import("./components/projectForm/ProjectForm").then((m) => ({ default: m.ProjectForm })));
const ScanWizard = lazy(() => import("./components/scan/ScanWizard").then((m) => ({ default: m.ScanWizard })));
const SettingsWindow = lazy(() =>
  import("./components/settings/SettingsWindow").then((m) => ({ default: m.SettingsWindow })),
);
const NotesPanel = lazy(() => import("./components/notes/NotesPanel"));

/** How long the welcome view stays over a tab made from its quick terminal. */
const QUICK_TERMINAL_EXPANSION_MS = 350;

type Overlay = "settings" | "chooser" | "scan" | "newProject" | "editProject" | null;

/** The project of this window's active tab. */
function currentProjectId(): string | null {
  const { workspaces, activeWorkspaceId } = useWorkspaceStore.getState();
  return workspaces.find((t) => t.id === activeWorkspaceId)?.projectId ?? null;
}

export default function App() {
  const [windowKind] = useState(readWindowKind);
  const dedicated = windowKind.dedicated;

  const storesLoading = useStartupStore((s) => s.phase === "loading");
  // Most often in before the first render: the page's entry fetched them.
  const [viewsLoaded, setViewsLoaded] = useState(firstViewsLoaded);
  const loading = storesLoading || (!windowKind.notes && !viewsLoaded);
  // The main window starts with the sidebar expanded.
  const [sidebarExpanded, setSidebarExpanded] = useState(!dedicated);
  const savedSidebarWidth = useSettingsStore((s) => s.sidebarWidth);
  const [sidebarWidth, setSidebarWidth] = useState(savedSidebarWidth);
  useEffect(() => setSidebarWidth(savedSidebarWidth), [savedSidebarWidth]);
  const sidebarHidden = useSettingsStore(
    (s) => (s.minimalMode && s.minimalHideSidebar) || (s.presentationMode && s.presentationHideSidebar),
  );
  const [overlay, setOverlay] = useState<Overlay>(null);
  const [editingProjectId, setEditingProjectId] = useState<string | null>(null);
  const [scannedProject, setScannedProject] = useState<{ name: string; rootPath: string } | null>(null);
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [expanding, setExpanding] = useState(false);

  const projects = useProjectStore((s) => s.projects);
  const groups = useProjectStore((s) => s.groups);
  const workspaces = useWorkspaceStore((s) => s.workspaces);
  const activeWorkspaceId = useWorkspaceStore((s) => s.activeWorkspaceId);
  const termsAcceptedAt = useSettingsStore((s) => s.termsAcceptedAt);
  const presentationMode = useSettingsStore((s) => s.presentationMode);
  const tabBarHidden = useSettingsStore(
    (s) => (s.minimalMode && s.minimalHideTabBar) || (s.presentationMode && s.presentationHideTabBar),
  );

  const toggleSidebar = useCallback(() => setSidebarExpanded((v) => !v), []);

  // The areas and the start-up they added steps to, most often started by
  // the page's entry already.
  useEffect(() => {
    const started = takeStartedWindow(windowKind);
    const disconnect = started.connect({ openCommandPalette: () => setPaletteOpen(true), toggleSidebar });
    // Whichever of the two the stores call for, it is on its way by then. A
    // notes window shows neither them nor the sidebar.
    let live = true;
    if (!windowKind.notes) {
      void preloadFirstViews().then(() => {
        if (live) setViewsLoaded(true);
      });
      void loadSidebar().catch(() => {});
    }
    return () => {
      live = false;
      disconnect();
      started.dispose();
    };
  }, [windowKind, toggleSidebar]);

  // A tab change closes whatever overlay is open.
  useEffect(() => {
    setOverlay(null);
    setEditingProjectId(null);
  }, [activeWorkspaceId]);

  const openOverlay = useCallback((next: Exclude<Overlay, null>) => {
    setPaletteOpen(false);
    setEditingProjectId(null);
    setScannedProject(null);
    setOverlay(next);
  }, []);
  const toggleSettings = useCallback(() => {
    setEditingProjectId(null);
    setOverlay((current) => (current === "settings" ? null : "settings"));
  }, []);
  const closePalette = useCallback(() => setPaletteOpen(false), []);
  const paletteNewProject = useCallback(() => openOverlay("newProject"), [openOverlay]);
  const paletteScanFolder = useCallback(() => openOverlay("scan"), [openOverlay]);
  const newTemporaryTab = useCallback(() => void useWorkspaceStore.getState().openTemporaryProject(), []);
  const onTabClick = useCallback(() => {
    setOverlay(null);
    setEditingProjectId(null);
  }, []);
  const openProjectTab = useCallback((projectId: string) => {
    setOverlay((current) => (current === "chooser" ? current : null));
    setEditingProjectId(null);
    void useWorkspaceStore.getState().openProject(projectId);
  }, []);
  const editProject = useCallback((projectId?: string) => {
    const id = projectId ?? currentProjectId();
    if (!id) return;
    setPaletteOpen(false);
    setScannedProject(null);
    setEditingProjectId(id);
    setOverlay("editProject");
  }, []);
  const deleteProject = useCallback((projectId: string) => void confirmAndDeleteProject(projectId), []);
  const changeProjectColor = useCallback(
    (projectId: string, color: string | undefined) => void useProjectStore.getState().updateProject(projectId, { color }),
    [],
  );

  useEffect(() => {
    const onOpenSettings = () => toggleSettings();
    window.addEventListener("open-settings", onOpenSettings);
    return () => window.removeEventListener("open-settings", onOpenSettings);
  }, [toggleSettings]);

  const expansionTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const expandingRef = useRef(false);
  const quickTermExpand = useCallback((projectId: string) => {
    if (expandingRef.current) return;
    expandingRef.current = true;
    setExpanding(true);
    useWorkspaceStore.getState().createWorkspaceDirectly(projectId, true);
    expansionTimer.current = setTimeout(() => {
      expandingRef.current = false;
      setExpanding(false);
    }, QUICK_TERMINAL_EXPANSION_MS);
  }, []);
  useEffect(
    () => () => {
      if (expansionTimer.current) clearTimeout(expansionTimer.current);
    },
    [],
  );

  if (loading) {
    return (
      <div className="app loading">
        <div className="loading-spinner">Loading...</div>
      </div>
    );
  }

  if (windowKind.notes) {
    return (
      <div className="app notes-window">
        <Suspense fallback={null}>
          <NotesPanel />
        </Suspense>
      </div>
    );
  }

  const welcomeActions = {
    onScanFolder: () => openOverlay("scan"),
    onManualProject: () => openOverlay("newProject"),
    onCommandPalette: () => setPaletteOpen(true),
    onNewTemporaryTab: newTemporaryTab,
    onToggleSidebar: toggleSidebar,
  };
  const closeOverlay = () => {
    setOverlay(null);
    setEditingProjectId(null);
    setScannedProject(null);
  };
  const editedProject = overlay === "editProject" ? projects.find((p) => p.id === editingProjectId) : undefined;
  // Only overlays with a view of their own cover the tabs.
  const overlayContent =
    overlay === "settings" ? (
      <Suspense fallback={null}>
        <SettingsWindow onClose={toggleSettings} />
      </Suspense>
    ) : overlay === "chooser" ? (
      <Suspense fallback={null}>
        <WelcomeView {...welcomeActions} />
      </Suspense>
    ) : overlay === "scan" ? (
      <Suspense fallback={null}>
        <ScanWizard
          skipPick
          onComplete={closeOverlay}
          onCancel={closeOverlay}
          onSingleProject={(found) => {
            setScannedProject(found);
            setOverlay("newProject");
          }}
        />
      </Suspense>
    ) : overlay === "newProject" ? (
      <Suspense fallback={null}>
        <ProjectForm
          key={scannedProject?.rootPath ?? "new"}
          prefill={scannedProject ?? undefined}
          onCancel={closeOverlay}
          onSubmit={async (fields) => {
            const created = await useProjectStore.getState().createProject({ ...fields });
            closeOverlay();
            await useWorkspaceStore.getState().openProject(created.id);
          }}
        />
      </Suspense>
    ) : editedProject ? (
      <Suspense fallback={null}>
        <ProjectForm
          key={editedProject.id}
          initialData={editedProject}
          onCancel={closeOverlay}
          onSubmit={(fields) => {
            closeOverlay();
            void useProjectStore.getState().updateProject(editedProject.id, { ...fields });
          }}
          onDelete={async () => {
            if (await confirmAndDeleteProject(editedProject.id)) closeOverlay();
          }}
        />
      </Suspense>
    ) : null;
  const overlayActive = overlayContent !== null;

  return (
    <>
      {!termsAcceptedAt && <TermsGate />}
      <div className="app" style={termsAcceptedAt ? undefined : { display: "none" }}>
        {!sidebarHidden && (
          <ErrorBoundary>
            <Suspense fallback={null}>
              <Sidebar
                projects={projects}
                onOpenProject={openProjectTab}
                onNewProject={() => openOverlay("chooser")}
                onEditProject={editProject}
                onDeleteProject={deleteProject}
                onOpenSettings={toggleSettings}
                onCloseSettings={() => setOverlay((current) => (current === "settings" ? null : current))}
                isSettingsOpen={overlay === "settings"}
                isCollapsed={!sidebarExpanded}
                onToggle={toggleSidebar}
                width={sidebarWidth}
                onWidthChange={setSidebarWidth}
                disableNewProject={workspaces.length === 0 || overlay === "chooser"}
              />
            </Suspense>
          </ErrorBoundary>
        )}
        <div className="main-area">
          {presentationMode && (
            <div className="presentation-exit-strip">
              <button
                className="presentation-exit-btn"
                onClick={() => useSettingsStore.getState().setPresentationMode(false)}
              >
                Exit Presentation
              </button>
            </div>
          )}
          {!tabBarHidden && (
            <TabBar
              projects={projects}
              groups={groups}
              overlayActive={overlayActive}
              onTabClick={onTabClick}
              onNewTab={newTemporaryTab}
              onProjectColorChange={changeProjectColor}
            />
          )}
          <main className="main-content">
            <ErrorBoundary>{overlayContent}</ErrorBoundary>
            <div className="workspace-container" style={{ display: overlayActive ? "none" : "contents" }}>
              {(workspaces.length === 0 || expanding) && (
                <Suspense fallback={null}>
                  <WelcomeView {...welcomeActions} isDedicatedWindow={dedicated} onQuickTermExpand={quickTermExpand} />
                </Suspense>
              )}
              {workspaces.map((tab) => (
                <Suspense key={tab.id} fallback={null}>
                  <WorkspaceView workspace={tab} isActive={tab.id === activeWorkspaceId} />
                </Suspense>
              ))}
            </div>
          </main>
        </div>
      </div>
      <CommandPalette
        isOpen={paletteOpen}
        onClose={closePalette}
        projects={projects}
        onNewProject={paletteNewProject}
        onScanFolder={paletteScanFolder}
      />
      <UpdaterViews />
    </>
  );
}
