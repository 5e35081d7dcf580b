import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useSettingsStore } from "../../stores/settingsStore";
import { PaneContextMenu, type PaneMenuActions } from "./PaneContextMenu";

function actions(overrides: Partial<PaneMenuActions> = {}): PaneMenuActions {
  return {
    split: vi.fn(),
    toggleMaximize: vi.fn(),
    close: vi.fn(async () => true),
    rename: vi.fn(),
    openInEditor: vi.fn(),
    runCommand: vi.fn(),
    focus: vi.fn(),
    ...overrides,
  };
}

function openMenu(menuActions: PaneMenuActions) {
  const onClose = vi.fn();
  render(
    <PaneContextMenu
      position={{ x: 10, y: 10 }}
      menuRef={{ current: null }}
      onClose={onClose}
      sessionId="p-a"
      hasCommand={false}
      paneCount={2}
      isMaximized={false}
      actions={menuActions}
    />,
  );
  return onClose;
}

afterEach(cleanup);

describe("PaneContextMenu", () => {
  // The pane gets the focus back after an entry's action, even a failing one,
  // but a pane that was closed leaves the focus with its neighbour.
  it.each([
    { entry: "Split Horizontal", menu: actions(), refocused: true },
    { entry: "Split Vertical", menu: actions({ split: vi.fn(() => Promise.reject(new Error("no"))) }), refocused: true },
    { entry: "Close Pane", menu: actions({ close: vi.fn(async () => false) }), refocused: true },
    { entry: "Close Pane", menu: actions({ close: vi.fn(async () => true) }), refocused: false },
  ])("$entry: refocused $refocused", async ({ entry, menu, refocused }) => {
    const onClose = openMenu(menu);
    await act(async () => {
      fireEvent.click(screen.getByText(entry));
    });
    expect(onClose).toHaveBeenCalled();
    expect(menu.focus).toHaveBeenCalledTimes(refocused ? 1 : 0);
  });

  it.each([
    { detected: false, editors: [], shown: false },
    { detected: true, editors: [], shown: false },
    { detected: true, editors: [{ id: "code", name: "VS Code", binary: "code" }], shown: true },
  ])("Open in Editor with detection $detected and $editors.length editors: shown $shown", ({ detected, editors, shown }) => {
    useSettingsStore.setState({ editorsDetected: detected, availableEditors: editors });
    openMenu(actions());
    expect(screen.queryByText("Open in Editor") !== null).toBe(shown);
  });
});
