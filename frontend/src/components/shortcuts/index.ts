import { defineArea, type AreaHost } from "../../app/area";
import { isTypingInTextField } from "../../stores/keybindings";
import { useSettingsStore } from "../../stores/settingsStore";
import { useWorkspaceStore } from "../../stores/workspaceStore";
import { jumpToGlobalTab, navigateGlobalTab, popOutActiveTab, stepTabInWindow } from "../tabs/tabNavigation";
import { resolveShortcut } from "./shortcuts";

function onKeyDown(event: KeyboardEvent, host: AreaHost): void {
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
      host.openCommandPalette();
      break;
    case "toggleSidebar":
      host.toggleSidebar();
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
}

/** The application's shortcuts, in their fixed order, on the whole window. */
export const shortcutsArea = defineArea((host, stops) => {
  const listener = (event: KeyboardEvent) => onKeyDown(event, host);
  window.addEventListener("keydown", listener);
  stops.add(() => window.removeEventListener("keydown", listener));
});
