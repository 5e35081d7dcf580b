import { Suspense, lazy, useCallback, useEffect, useMemo, useRef, useState } from "react";
import "./styles/app.css";
import { appServices, type Release } from "./app/appServices";
import { migrateLocalStorage } from "./app/migrateLocalStorage";
import { resolveShortcut } from "./app/shortcuts";
import { jumpToGlobalTab, navigateGlobalTab, popOutActiveTab, stepTabInWindow } from "./app/tabNavigation";
import { useWindowSessionSaver } from "./app/useWindowSessionSaver";
import { windowTitle } from "./app/windowTitle";
import { ErrorBoundary } from "./components/panes/ErrorBoundary";
import { TabBar } from "./components/tabs/TabBar";
import { TermsGate } from "./components/workspace/TermsGate";
import { logFailure, ownLabel } from "./lib/commands";
import { isInShell } from "./lib/env";
import { homeFolder } from "./lib/homeFolder";
import { holdListener } from "./lib/listeners";
import { SETTINGS_CHANGED, listenForOtherWindows } from "./lib/notices";
import { getVersion } from "./lib/shell/app";
import { invoke } from "./lib/shell/core";
import { getCurrentWindow } from "./lib/shell/window";
import {
  getUrlProjectId,
  getUrlProjectIds,
  getUrlWorktreeId,
  isDedicatedWindow,
  isNotesWindow,
  isUrlTemporary,
} from "./lib/windowKind";
import { isTypingInTextField } from "./stores/keybindings";
import { listenForStoreChanges, useProjectStore } from "./stores/projectStore";
import { useSettingsStore } from "./stores/settingsStore";
import { getTabKey, useWorkspaceStore } from "./stores/workspaceStore";
import { worktreeAccess } from "./stores/worktreeAccess";
import { applyThemeToDocument } from "./themes/applyTheme";

// The views that hold terminals bring xterm.js, most of the page's code: they
// come in a chunk of their own, fetched once the start-up commands are on
// their way, so that neither the first command nor the stores wait for it.
const loadWelcomeView = () => import("./components/workspace/WelcomeView");
const loadWorkspaceView = () => import("./components/workspace/WorkspaceView");
const WelcomeView = lazy(() => loadWelcomeView().then((m) => ({ default: m.WelcomeView })));
const WorkspaceView = lazy(() => loadWorkspaceView().then((m) => ({ default: m.WorkspaceView })));

/** How long the welcome view stays over a tab made from its quick terminal. */
const QUICK_TERMINAL_EXPANSION_MS = 350;
const UPDATE_CHECK_DELAY_MS = 3000;
// Editor and shell detection start about fourteen small programs; nothing on
// the first screen needs their answers, so they wait until it has settled.
const DETECTION_DELAY_MS = 1500;

type Overlay = "settings" | "chooser" | "scan" | "newProject" | "editProject" | null;

export default function App() {
  const dedicated = useMemo(isDedicatedWindow, []);
  const notesWindow = useMemo(isNotesWindow, []);

  const [loading, setLoading] = useState(true);
  const [loaded, setLoaded] = useState(false);
  const projectsReadOk = useRef(false);
  // Read by the sidebar; the main window starts with it expanded.
  const [, setSidebarExpanded] = useState(!dedicated);
  const [overlay, setOverlay] = useState<Overlay>(null);
  const [, setEditingProjectId] = useState<string | null>(null);
  const [, setScannedProject] = useState<{ name: string; rootPath: string } | null>(null);
  const [paletteOpen, setPaletteOpen] = useState(false);
  // The release-notes overlay shows the first of these while shown.
  const [, setReleases] = useState<Release[]>([]);
  const [, setWhatsNewShown] = useState(false);
  const currentVersion = useRef<string | null>(null);
  const [expanding, setExpanding] = useState(false);

  const projects = useProjectStore((s) => s.projects);
  const groups = useProjectStore((s) => s.groups);
  const workspaces = useWorkspaceStore((s) => s.workspaces);
  const activeWorkspaceId = useWorkspaceStore((s) => s.activeWorkspaceId);
  const termsAcceptedAt = useSettingsStore((s) => s.termsAcceptedAt);
  const lastSeenVersion = useSettingsStore((s) => s.lastSeenVersion);
  const autoUpdateMode = useSettingsStore((s) => s.autoUpdateMode);
  const labsWorktrees = useSettingsStore((s) => s.labsWorktrees);
  const presentationMode = useSettingsStore((s) => s.presentationMode);
  const tabBarHidden = useSettingsStore(
    (s) => (s.minimalMode && s.minimalHideTabBar) || (s.presentationMode && s.presentationHideTabBar),
  );

  const activeTab = workspaces.find((t) => t.id === activeWorkspaceId);
  const activeProject = projects.find((p) => p.id === activeTab?.projectId);

  // Start-up: migrate, load every store, then mark loaded.
  useEffect(() => {
    const stops: (() => void)[] = [];
    const services = appServices();
    void (async () => {
      try {
        await migrateLocalStorage();
        const [projectsOk] = await Promise.all([
          useProjectStore.getState().loadProjects(),
          useProjectStore.getState().loadGroups(),
          useSettingsStore.getState().loadSettings(),
          services.loadCustomThemes(),
          services.loadCommunityThemes(),
          dedicated ? Promise.resolve() : useWorkspaceStore.getState().loadWorkspaces(),
        ]);
        projectsReadOk.current = projectsOk;
        const { theme } = useSettingsStore.getState();
        // Again, now that custom themes are known.
        if (theme) useSettingsStore.getState().setTheme(theme);

        const known = useProjectStore.getState().projects;
        const tabs = useWorkspaceStore.getState().workspaces;
        const withTabs = known.filter((p) => tabs.some((t) => t.projectId === p.id));
        await Promise.all(withTabs.map((p) => worktreeAccess().loadWorktrees(p.id, p.rootPath)));
        for (const tab of tabs) {
          const project = known.find((p) => p.id === tab.projectId);
          if (project) worktreeAccess().startWatching(project.id, project.rootPath);
        }
        if (useSettingsStore.getState().labsWorktrees) {
          stops.push(
            services.initWorktreeSync(
              (projectId) => useProjectStore.getState().projects.find((p) => p.id === projectId)?.rootPath,
            ),
          );
        }
        setLoaded(true);
      } catch (error) {
        console.error("Start-up failed:", error);
        setLoaded(false);
      } finally {
        setLoading(false);
      }
    })();

    stops.push(holdListener(listenForStoreChanges()));
    void services.loadNotesConfig().catch(() => {});
    stops.push(services.initNotesSync(), services.initForegroundProcessSync(), services.initAgentExecutionSync());
    if (isInShell()) {
      stops.push(
        holdListener(listenForOtherWindows(SETTINGS_CHANGED, () => void useSettingsStore.getState().loadSettings())),
      );
    }

    const settings = useSettingsStore.getState();
    const detection = setTimeout(() => {
      void useSettingsStore.getState().detectEditors();
      void useSettingsStore.getState().detectShells();
    }, DETECTION_DELAY_MS);
    stops.push(() => clearTimeout(detection));
    applyThemeToDocument(settings.theme);
    if (settings.uiScale !== 1) document.documentElement.style.fontSize = `${16 * settings.uiScale}px`;
    // Whichever of the two the stores call for, it is on its way by then,
    // and so is the folder of the welcome view's quick terminal.
    void loadWelcomeView().catch(() => {});
    void loadWorkspaceView().catch(() => {});
    if (isInShell() && !dedicated) void homeFolder().catch(() => {});

    return () => stops.forEach((stop) => stop());
  }, [dedicated]);

  // Tabs whose project is gone are closed (only once the project list was read).
  useEffect(() => {
    if (loading || !projectsReadOk.current) return;
    const known = new Set(projects.map((p) => p.id));
    const stale = useWorkspaceStore.getState().workspaces.filter((t) => !known.has(t.projectId));
    if (stale.length === 0) return;
    console.warn(
      "[Cleanup] Removing stale workspaces:",
      stale.map((t) => t.projectId),
    );
    for (const tab of stale) void useWorkspaceStore.getState().closeWorkspace(tab.id);
  }, [projects, loading]);

  // The update check, a while after start-up, once: a later change of the
  // mode starts no second check.
  const updateChecked = useRef(false);
  useEffect(() => {
    if (loading || dedicated || updateChecked.current || autoUpdateMode === "off") return;
    const timer = setTimeout(() => {
      updateChecked.current = true;
      void appServices().checkForUpdate().catch(() => {});
    }, UPDATE_CHECK_DELAY_MS);
    return () => clearTimeout(timer);
  }, [loading, dedicated, autoUpdateMode]);

  // Release notes of a version seen for the first time (none on a first run).
  useEffect(() => {
    if (loading || dedicated || notesWindow || !termsAcceptedAt || !isInShell()) return;
    void (async () => {
      let version: string;
      try {
        version = await getVersion();
      } catch {
        return;
      }
      currentVersion.current = version;
      const seen = useSettingsStore.getState().lastSeenVersion;
      if (seen === version) return;
      if (seen === null) {
        useSettingsStore.getState().setLastSeenVersion(version);
        return;
      }
      try {
        const list = await appServices().fetchChangelog(seen);
        if (list.length > 0) {
          setReleases([list[0]]);
          setWhatsNewShown(true);
        } else {
          useSettingsStore.getState().setLastSeenVersion(version);
        }
      } catch {
        // Tried again at the next start.
      }
    })();
  }, [loading, termsAcceptedAt, lastSeenVersion, dedicated, notesWindow]);

  // Change statistics of the open tabs' repositories.
  useEffect(() => {
    if (!loaded) return;
    const services = appServices();
    services.startGitStatWatching(() => {
      const known = useProjectStore.getState().projects;
      return useWorkspaceStore
        .getState()
        .workspaces.map((t) => known.find((p) => p.id === t.projectId))
        .filter((p): p is NonNullable<typeof p> => !!p && !!p.rootPath)
        .map((p) => ({ id: p.id, rootPath: p.rootPath }));
    });
    return () => services.stopGitStatWatching();
  }, [loaded]);

  const activeProjectId = activeProject?.id;
  const activeRoot = activeProject?.rootPath;
  useEffect(() => {
    if (activeProjectId && activeRoot) appServices().fetchGitStat(activeProjectId, activeRoot);
  }, [activeProjectId, activeRoot]);

  // Worktree tabs reload their worktrees when the page is shown again.
  useEffect(() => {
    if (!labsWorktrees || !loaded) return;
    const onVisible = () => {
      if (document.visibilityState !== "visible") return;
      const { workspaces: tabs } = useWorkspaceStore.getState();
      const ids = new Set(tabs.filter((t) => t.worktreeId).map((t) => t.projectId));
      for (const id of ids) {
        const project = useProjectStore.getState().projects.find((p) => p.id === id);
        if (project) void worktreeAccess().loadWorktrees(project.id, project.rootPath);
      }
    };
    document.addEventListener("visibilitychange", onVisible);
    return () => document.removeEventListener("visibilitychange", onVisible);
  }, [labsWorktrees, loaded]);

  // A tab change closes whatever overlay is open.
  useEffect(() => {
    setOverlay(null);
    setEditingProjectId(null);
  }, [activeWorkspaceId]);

  // The tabs a project or group window's address names, once.
  const dedicatedTabsOpened = useRef(false);
  useEffect(() => {
    if (!dedicated || loading || projects.length === 0 || dedicatedTabsOpened.current) return;
    dedicatedTabsOpened.current = true;
    const store = useWorkspaceStore.getState();
    const ids = getUrlProjectIds();
    const projectId = getUrlProjectId();
    const worktreeId = getUrlWorktreeId();
    if (ids.length > 0) {
      for (const id of ids) store.createWorkspaceDirectly(id);
    } else if (projectId && worktreeId) {
      const project = projects.find((p) => p.id === projectId);
      void (async () => {
        if (project) await worktreeAccess().loadWorktrees(project.id, project.rootPath);
        await store.openWorktree(projectId, worktreeId);
        if (project) worktreeAccess().startWatching(project.id, project.rootPath);
      })();
    } else if (projectId) {
      store.createWorkspaceDirectly(projectId, isUrlTemporary());
    }
  }, [dedicated, loading, projects]);

  // The main window claims its saved tabs again; a tab that a restored window holds closes here.
  const reclaimed = useRef(false);
  useEffect(() => {
    if (!isInShell() || dedicated || loading || projects.length === 0 || reclaimed.current) return;
    reclaimed.current = true;
    const label = ownLabel();
    for (const tab of useWorkspaceStore.getState().workspaces) {
      const key = getTabKey(tab);
      invoke<string | null>("registry_try_claim", { projectId: key, windowLabel: label }).then(
        (owner) => {
          if (owner && owner !== label) void useWorkspaceStore.getState().closeWorkspace(tab.id);
        },
        (error) => console.error("Failed to reclaim project:", key, error),
      );
    }
  }, [dedicated, loading, projects]);

  // The window's title names the active tab's project.
  const title = windowTitle(activeProject, groups);
  useEffect(() => {
    if (!isInShell()) return;
    getCurrentWindow()
      .setTitle(title)
      .catch((error) => logFailure("Failed to set window title:", error));
  }, [title]);

  useWindowSessionSaver();

  const toggleSidebar = useCallback(() => setSidebarExpanded((v) => !v), []);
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
  const newTemporaryTab = useCallback(() => void useWorkspaceStore.getState().openTemporaryProject(), []);
  const onTabClick = useCallback(() => {
    setOverlay(null);
    setEditingProjectId(null);
  }, []);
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

  // The application's shortcuts, in their fixed order.
  const shortcutState = useRef({ paletteOpen, activeWorkspaceId });
  shortcutState.current = { paletteOpen, activeWorkspaceId };
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const settings = useSettingsStore.getState();
      const { workspaces: tabs, activeWorkspaceId: activeId } = useWorkspaceStore.getState();
      const action = resolveShortcut(event, {
        keybindings: settings.keybindings,
        modifierGroups: settings.modifierGroups,
        hasActiveTab: tabs.some((t) => t.id === activeId),
        typingInTextField: isTypingInTextField(),
        presentationMode: settings.presentationMode,
        commandPaletteShown: document.querySelector(".command-palette-overlay") !== null,
      });
      if (!action || action.type === "leave") return;
      event.preventDefault();
      const crossWindow = settings.crossWindowTabNumbering;
      switch (action.type) {
        case "jumpToTab":
          event.stopImmediatePropagation();
          void jumpToGlobalTab(action.index);
          break;
        case "commandPalette":
          setPaletteOpen(true);
          break;
        case "toggleSidebar":
          setSidebarExpanded((v) => !v);
          break;
        case "newTemporaryTab":
          void useWorkspaceStore.getState().openTemporaryProject();
          break;
        case "closeWorkspace":
          if (activeId) void useWorkspaceStore.getState().closeWorkspace(activeId);
          break;
        case "popOutWorkspace":
          void popOutActiveTab();
          break;
        case "previousTab":
          if (crossWindow) void navigateGlobalTab("previous");
          else stepTabInWindow("previous");
          break;
        case "nextTab":
          if (crossWindow) void navigateGlobalTab("next");
          else stepTabInWindow("next");
          break;
        case "terminalSearch":
          break;
        case "uiScaleIncrease":
          settings.increaseUiScale();
          break;
        case "uiScaleDecrease":
          settings.decreaseUiScale();
          break;
        case "uiScaleReset":
          settings.resetUiScale();
          break;
        case "fontSizeIncrease":
          settings.setTerminalFontSize(settings.terminalFontSize + 1);
          break;
        case "fontSizeDecrease":
          settings.setTerminalFontSize(settings.terminalFontSize - 1);
          break;
        case "togglePresentationMode":
          settings.togglePresentationMode();
          break;
        case "toggleMinimalView":
          settings.toggleMinimalMode();
          break;
        case "exitPresentation":
          settings.setPresentationMode(false);
          break;
      }
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);

  if (loading) {
    return (
      <div className="app loading">
        <div className="loading-spinner">Loading...</div>
      </div>
    );
  }

  if (notesWindow) {
    return <div className="app notes-window" />;
  }

  const welcomeActions = {
    onScanFolder: () => openOverlay("scan"),
    onManualProject: () => openOverlay("newProject"),
    onCommandPalette: () => setPaletteOpen(true),
    onNewTemporaryTab: newTemporaryTab,
    onToggleSidebar: toggleSidebar,
  };
  // Only overlays with a view of their own cover the tabs.
  const overlayContent =
    overlay === "chooser" ? (
      <Suspense fallback={null}>
        <WelcomeView {...welcomeActions} />
      </Suspense>
    ) : null;
  const overlayActive = overlayContent !== null;

  return (
    <>
      {!termsAcceptedAt && <TermsGate />}
      <div className="app" style={termsAcceptedAt ? undefined : { display: "none" }}>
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
    </>
  );
}
