import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultSettings, useSettingsStore } from "../../stores/settingsStore";
import { useThemeStore } from "../../stores/themeStore";
import { settle } from "../../test/fakeShell";
import { SettingsWindow } from "./SettingsWindow";

const settings = () => useSettingsStore.getState();
const card = (name: string) => screen.getByText(name, { selector: ".settings-theme-name" }).closest(".settings-theme-card")!;
const row = (actionId: string) => document.querySelector(`.keybinding-row[data-action="${actionId}"]`) as HTMLElement;

beforeEach(() => {
  // jsdom does not scroll.
  Element.prototype.scrollTo = vi.fn();
  useSettingsStore.setState({ ...defaultSettings(), secondaryTheme: null, availableShells: [{ id: "bash", name: "Bash", path: "/bin/bash" }] });
  useThemeStore.setState({ customThemes: [] });
  render(<SettingsWindow onClose={() => {}} />);
});

afterEach(cleanup);

describe("settings window", () => {
  it("marks the first section active, and a clicked one at once", () => {
    const nav = document.querySelector(".settings-nav-items")!;
    expect(nav.querySelector(".active")).toHaveTextContent("About");
    fireEvent.click(within(nav as HTMLElement).getByText("Labs"));
    expect(nav.querySelector(".active")).toHaveTextContent("Labs");
    expect(Element.prototype.scrollTo).toHaveBeenCalledWith(expect.objectContaining({ behavior: "smooth" }));
  });

  it("choosing themes keeps the first active theme as the alternate", () => {
    fireEvent.click(card("Nord"));
    expect(settings()).toMatchObject({ theme: "nord", secondaryTheme: "catppuccin-mocha" });
    expect(within(card("Catppuccin Mocha") as HTMLElement).getByText("Alt")).toBeInTheDocument();
    fireEvent.click(card("Dracula"));
    expect(settings()).toMatchObject({ theme: "dracula", secondaryTheme: "catppuccin-mocha" });
    expect(within(card("Dracula") as HTMLElement).getByText("Active")).toBeInTheDocument();
    expect(screen.getByText("Switch to Catppuccin Mocha")).toBeInTheDocument();
    fireEvent.click(card("Catppuccin Mocha"));
    expect(settings().theme).toBe("dracula");
  });

  it("steppers stop at their limits", () => {
    act(() => useSettingsStore.setState({ uiScale: 1.5, terminalFontSize: 8 }));
    const scale = document.getElementById("settings-ui-scale")!;
    expect(within(scale).getByText("+")).toBeDisabled();
    expect(within(scale).getByText("150%")).toBeInTheDocument();
    fireEvent.click(within(scale).getByText("Reset to 100%"));
    expect(settings().uiScale).toBe(1);
    const font = document.getElementById("settings-font-size")!;
    expect(within(font).getByText("-")).toBeDisabled();
    fireEvent.click(within(font).getByText("+"));
    expect(settings().terminalFontSize).toBe(9);
  });

  it("a custom shell with nothing typed stores an empty path; typing stores the text", () => {
    const shell = document.getElementById("settings-shell")!;
    fireEvent.click(within(shell).getByLabelText("Custom"));
    expect(settings().shellPath).toBe("");
    fireEvent.change(within(shell).getByPlaceholderText("/path/to/shell"), { target: { value: "/bin/sh" } });
    expect(settings().shellPath).toBe("/bin/sh");
    fireEvent.click(within(shell).getByText("Bash"));
    expect(settings().shellPath).toBe("/bin/bash");
  });

  it("sliders store whole percentages and half seconds", () => {
    const [opacity, timeout] = document.querySelectorAll<HTMLInputElement>(".settings-slider");
    fireEvent.change(opacity, { target: { value: "35" } });
    fireEvent.change(timeout, { target: { value: "3.5" } });
    expect(settings()).toMatchObject({ inactivePaneOpacity: 35, agentIdleTimeoutSeconds: 3.5 });
    expect(screen.getByText("3.5s")).toBeInTheDocument();
  });

  it("records a binding past a lone Shift, offers its reset, and resets it", () => {
    fireEvent.click(within(row("toggleMinimalView")).getByText("Unbound"));
    expect(within(row("toggleMinimalView")).getByText("Press keys or Del to unbind…")).toBeInTheDocument();
    expect(within(row("toggleMinimalView")).queryByTitle("Reset to default")).toBeNull();
    fireEvent.keyDown(window, { key: "Shift", shiftKey: true });
    expect(settings().keybindings.toggleMinimalView).toBeNull();
    const taken = fireEvent.keyDown(window, { key: "O", shiftKey: true });
    expect(taken).toBe(false); // the press was consumed
    expect(settings().keybindings.toggleMinimalView).toEqual({ key: "O", meta: false, ctrl: false, shift: true, alt: false });
    expect(within(row("toggleMinimalView")).getByText("Shift")).toBeInTheDocument();
    fireEvent.click(within(row("toggleMinimalView")).getByTitle("Reset to default"));
    expect(settings().keybindings.toggleMinimalView).toBeNull();
    expect(within(row("toggleMinimalView")).queryByTitle("Reset to default")).toBeNull();
  });

  it("a digit-shortcut recording answered by a plain key changes nothing and stops", () => {
    fireEvent.click(within(row("jumpToTab")).getByText("1-9"));
    fireEvent.keyDown(window, { key: "a" });
    expect(settings().modifierGroups.jumpToTab).toEqual({ ctrl: true, meta: false, shift: false, alt: true });
    expect(within(row("jumpToTab")).queryByText("Press modifier+key or Del to unbind…")).toBeNull();
  });

  it("opens the theme manager on Browse from the additional-themes card", async () => {
    fireEvent.click(screen.getByText("Additional themes"));
    await act(() => settle());
    expect(screen.getByRole("dialog", { name: "Additional Themes" })).toBeInTheDocument();
    expect(document.querySelector(".theme-modal-tabs .active")).toHaveTextContent("Browse");
  });
});
