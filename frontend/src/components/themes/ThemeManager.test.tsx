import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { defaultSettings, useSettingsStore } from "../../stores/settingsStore";
import { useThemeStore, type CustomTheme } from "../../stores/themeStore";
import { settle } from "../../test/fakeShell";
import { builtInThemes } from "../../themes/builtInThemes";
import { acceptedColor } from "./ColorField";
import { filterSchemes } from "./CommunityThemeBrowser";
import { ThemeManager } from "./ThemeManager";

const scheme = (name: string) => ({ name, terminal: { ...builtInThemes.dracula.terminal } });
const mine: CustomTheme = {
  id: "mine", name: "Mine", source: "custom", basedOn: "nord", createdAt: "2026-01-01T00:00:00.000Z",
  updatedAt: "2026-01-01T00:00:00.000Z", data: structuredClone(builtInThemes.dracula),
};
const nameInput = () => screen.getByPlaceholderText("Theme name") as HTMLInputElement;

beforeEach(() => {
  useSettingsStore.setState({ ...defaultSettings(), theme: "nord" });
  useThemeStore.setState({ customThemes: [mine], communityThemes: ["Dracula", "Adracadabra", "Nord", "Solarized"].map(scheme) });
});
afterEach(cleanup);

describe("theme manager", () => {
  it("its Editor tab without a request starts from the active built-in theme by id", () => {
    render(<ThemeManager request={null} onClose={() => {}} />);
    fireEvent.click(screen.getByText("Editor"));
    expect(nameInput().value).toBe("nord (Custom)");
    fireEvent.change(nameInput(), { target: { value: "   " } });
    expect(screen.getByText("Save Theme")).toBeDisabled();
  });

  it("with a custom theme active, the Editor tab has nothing to start from", () => {
    useSettingsStore.setState({ theme: "mine" });
    render(<ThemeManager request={null} onClose={() => {}} />);
    fireEvent.click(screen.getByText("Editor"));
    expect(screen.getByText("Select a theme to customize, or pick one from the Browse tab.")).toBeInTheDocument();
  });

  it("saving an edited theme keeps its identity and changes only the edited parts", async () => {
    let closed = false;
    render(<ThemeManager request={{ baseData: mine.data, baseName: mine.name, baseId: mine.basedOn, theme: mine }} onClose={() => (closed = true)} />);
    expect(nameInput().value).toBe("Mine");
    const hex = screen.getAllByLabelText("Background")[0];
    fireEvent.change(hex, { target: { value: "#ABCDEF12" } });
    fireEvent.keyDown(hex, { key: "Enter" });
    expect(document.documentElement.style.getPropertyValue("--bg-primary")).toBe("#ABCDEF12");
    fireEvent.click(screen.getByText("Save Theme"));
    await act(() => settle());
    const saved = useThemeStore.getState().customThemes[0];
    expect(saved).toMatchObject({ id: "mine", source: "custom", basedOn: "nord", createdAt: mine.createdAt });
    expect(saved.updatedAt).not.toBe(mine.updatedAt);
    expect(saved.data.ui.bgPrimary).toBe("#ABCDEF12");
    expect(useSettingsStore.getState().theme).toBe("mine");
    expect(closed).toBe(true);
  });

  it("reset in the editor of an installed scheme restores the colours it was saved with", () => {
    const installed = { ...mine, source: "community" as const, basedOn: "Some Scheme" };
    render(<ThemeManager request={{ baseData: installed.data, baseName: installed.name, baseId: installed.basedOn, theme: installed }} onClose={() => {}} />);
    const hex = screen.getAllByLabelText("Accent")[0] as HTMLInputElement;
    fireEvent.change(hex, { target: { value: "#000000" } });
    fireEvent.blur(hex);
    fireEvent.click(screen.getByText("Reset"));
    expect((screen.getAllByLabelText("Accent")[0] as HTMLInputElement).value).toBe(installed.data.ui.accent);
  });

  it("a malformed hex text is not committed and the field shows the previous value", () => {
    render(<ThemeManager request={{ baseData: builtInThemes.nord, baseName: "Nord", baseId: "nord" }} onClose={() => {}} />);
    expect(nameInput().value).toBe("Nord (Custom)");
    const hex = screen.getAllByLabelText("Text")[0] as HTMLInputElement;
    fireEvent.change(hex, { target: { value: "#12345" } });
    fireEvent.blur(hex);
    expect(hex.value).toBe(builtInThemes.nord.ui.textPrimary);
  });

  it("deleting the active custom theme applies the default theme", async () => {
    useSettingsStore.setState({ theme: "mine" });
    render(<ThemeManager request={null} onClose={() => {}} />);
    const yours = screen.getByText("Your Themes").parentElement!;
    fireEvent.click(within(yours).getByText("Delete"));
    await act(() => settle());
    expect(useThemeStore.getState().customThemes).toEqual([]);
    expect(useSettingsStore.getState().theme).toBe("catppuccin-mocha");
  });

  it("the community browser searches, counts, and shows an installed scheme as installed", async () => {
    render(<ThemeManager request={null} onClose={() => {}} />);
    fireEvent.change(screen.getByPlaceholderText("Search community themes..."), { target: { value: "DRA" } });
    expect(screen.getByText("2 of 4")).toBeInTheDocument();
    const dracula = document.querySelector('[data-scheme="Dracula"]') as HTMLElement;
    fireEvent.click(within(dracula).getByText("Install"));
    await act(() => settle());
    expect(within(dracula).getByText("Installed")).toBeInTheDocument();
    expect(useSettingsStore.getState().theme).toBe(useThemeStore.getState().customThemes[1].id);
    fireEvent.change(screen.getByPlaceholderText("Search community themes..."), { target: { value: "zzz" } });
    expect(screen.getByText("No themes match your search.")).toBeInTheDocument();
  });

  it("a press outside the dialog closes it", () => {
    let closed = false;
    render(<ThemeManager request={null} onClose={() => (closed = true)} />);
    fireEvent.mouseDown(document.querySelector(".theme-modal-overlay")!);
    expect(closed).toBe(true);
  });
});

describe("colour fields and search", () => {
  it.each([
    ["#12345", null],
    ["12345678", null],
    ["#ABCDEF12", "#ABCDEF12"],
    ["  #a1b2c3 ", "#a1b2c3"],
    ["#a1b2c3d", null],
    ["#ggggggg", null],
  ])("acceptedColor(%j) is %j", (text, accepted) => {
    expect(acceptedColor(text)).toBe(accepted);
  });

  it.each([
    ["", 3],
    ["  ", 3],
    ["dra", 2],
    ["DrA", 2],
    ["x", 0],
  ])("a search for %j shows %i", (query, count) => {
    expect(filterSchemes(["Dracula", "Adracadabra", "Nord"].map(scheme), query)).toHaveLength(count);
  });
});
