import { afterEach, describe, expect, it, vi } from "vitest";
import type { ShellBridge } from "../lib/shell/bridge";
import { applyThemeToDocument, applyUiColors, clearUiColors, resolveTerminalTheme, setCustomThemeLookup } from "./applyTheme";
import { DEFAULT_THEME_ID, builtInThemes, themeCssVariables, type ThemeData } from "./builtInThemes";
import { deriveUiColors, hexToRgb, isDarkColor, isLightColor, mixColors, rgbToHex, shadeColor } from "./colors";

const root = () => document.documentElement;
const inlineVariables = () => Object.values(themeCssVariables).filter((v) => root().style.getPropertyValue(v) !== "");

const custom: ThemeData = {
  ui: { ...builtInThemes.dracula.ui, bgPrimary: "#101010" },
  terminal: { ...builtInThemes.dracula.terminal, background: "#101010" },
};

afterEach(() => {
  setCustomThemeLookup(null);
  root().removeAttribute("data-theme");
  root().removeAttribute("style");
});

describe("built-in themes", () => {
  it("are the 16 themes in order, each with 12 interface and 22 terminal colours", () => {
    expect(Object.keys(builtInThemes)).toEqual([
      "catppuccin-mocha", "catppuccin-macchiato", "catppuccin-frappe", "catppuccin-latte", "github-dark", "dracula",
      "nord", "one-dark", "solarized-dark", "solarized-light", "tokyo-night", "github-light", "rose-pine-dawn",
      "tokyo-night-light", "one-light", "3024-day",
    ]);
    for (const [id, theme] of Object.entries(builtInThemes)) {
      expect(Object.keys(theme.ui), id).toHaveLength(12);
      expect(Object.keys(theme.terminal), id).toHaveLength(22);
      for (const color of [...Object.values(theme.ui), ...Object.values(theme.terminal)]) {
        expect(color, id).toMatch(/^#[0-9a-f]{6}([0-9a-f]{2})?$/);
      }
      // A palette's own background is the interface's main background.
      expect(theme.terminal.background, id).toBe(theme.ui.bgPrimary);
    }
    expect(builtInThemes["github-light"].terminal.selectionBackground).toBe("#0969da33");
  });
});

describe("applying a theme", () => {
  it("a built-in id sets data-theme and leaves no inline colours, even after a custom theme", () => {
    setCustomThemeLookup((id) => (id === "mine" ? custom : undefined));
    applyThemeToDocument("mine");
    applyThemeToDocument("catppuccin-latte");
    expect(root().getAttribute("data-theme")).toBe("catppuccin-latte");
    expect(inlineVariables()).toEqual([]);
  });

  it("a custom id sets custom and its 12 colours inline", () => {
    setCustomThemeLookup((id) => (id === "mine" ? custom : undefined));
    applyThemeToDocument("mine");
    expect(root().getAttribute("data-theme")).toBe("custom");
    expect(inlineVariables()).toHaveLength(12);
    expect(root().style.getPropertyValue("--bg-primary")).toBe("#101010");
    expect(root().style.getPropertyValue("--accent-hover")).toBe(custom.ui.accentHover);
  });

  it("an unknown id shows the default colours, not a previous custom theme's", () => {
    setCustomThemeLookup((id) => (id === "mine" ? custom : undefined));
    applyThemeToDocument("mine");
    applyThemeToDocument("deleted-theme");
    expect(root().getAttribute("data-theme")).toBe("custom");
    expect(inlineVariables()).toEqual([]);
  });

  it("tells the shell the theme's background for the window under the page", () => {
    const setBackground = vi.fn();
    window.__SHELL__ = { label: "main", setBackground } as unknown as ShellBridge;
    try {
      setCustomThemeLookup((id) => (id === "mine" ? custom : undefined));
      applyThemeToDocument("catppuccin-latte");
      applyThemeToDocument("mine");
      applyThemeToDocument("deleted-theme");
      expect(setBackground.mock.calls).toEqual([
        [builtInThemes["catppuccin-latte"].ui.bgPrimary],
        ["#101010"],
        [builtInThemes[DEFAULT_THEME_ID].ui.bgPrimary],
      ]);
    } finally {
      delete window.__SHELL__;
    }
  });

  it("applyUiColors sets only non-empty colours; clearUiColors removes all", () => {
    applyUiColors({ accent: "#123456", border: "" });
    expect(inlineVariables()).toEqual(["--accent"]);
    clearUiColors();
    expect(inlineVariables()).toEqual([]);
  });
});

describe("resolveTerminalTheme", () => {
  it("gives a copy of the built-in, custom or default palette", () => {
    setCustomThemeLookup((id) => (id === "mine" ? custom : undefined));
    const nord = resolveTerminalTheme("nord");
    expect(nord).toEqual(builtInThemes.nord.terminal);
    nord.background = "#000000";
    expect(builtInThemes.nord.terminal.background).toBe("#2e3440");
    expect(resolveTerminalTheme("mine")).toEqual(custom.terminal);
    expect(resolveTerminalTheme("mine")).not.toBe(custom.terminal);
    expect(resolveTerminalTheme("unknown")).toEqual(builtInThemes[DEFAULT_THEME_ID].terminal);
  });

  it("without a lookup, custom ids fall back to the default palette", () => {
    expect(resolveTerminalTheme("mine").background).toBe("#1e1e2e");
  });
});

describe("colour arithmetic", () => {
  it.each([
    ["#ffffff", false],
    ["#1e1e2e", true],
    ["#808080", true], // luminance exactly 128
    ["#818181", false],
    ["#fff", true],
    ["red", true],
  ])("isDarkColor(%s) is %s", (color, dark) => {
    expect(isDarkColor(color)).toBe(dark);
  });

  it("reads, writes, mixes and shades colours", () => {
    expect(hexToRgb("#0969da33")).toEqual({ r: 9, g: 105, b: 218 });
    expect(rgbToHex({ r: 300, g: -4, b: 10.6 })).toBe("#ff000b");
    expect(mixColors("#000000", "#ffffff", 0.5)).toBe("#808080");
    expect(shadeColor("#808080", 0.5)).toBe("#c0c0c0");
    expect(shadeColor("#808080", -0.5)).toBe("#404040");
    expect(isLightColor("#ffffff")).toBe(true);
    expect(isLightColor("#000000")).toBe(false);
  });

  it.each([
    ["mix half way rounds half up", mixColors("#000000", "#ffffff", 0.5), "#808080"],
    ["mix at 0 and 1 gives the ends", mixColors("#102030", "#405060", 0) + mixColors("#102030", "#405060", 1), "#102030#405060"],
    ["mix reads the first six digits of an 8-digit colour", mixColors("#0969da33", "#0969daff", 0.5), "#0969da"],
    ["shade towards white", shadeColor("#000000", 0.15), "#262626"],
    ["shade towards black", shadeColor("#ffffff", -0.04), "#f5f5f5"],
    ["shade by 0 keeps the colour", shadeColor("#1e1e2e", 0), "#1e1e2e"],
    ["shade of an 8-digit colour drops its alpha", shadeColor("#ffffff80", -0.5), "#808080"],
    ["channels round half up", rgbToHex({ r: 127.5, g: 0.5, b: 254.5 }), "#8001ff"],
  ])("%s", (_, actual, expected) => {
    expect(actual).toBe(expected);
  });

  it.each([
    ["black on white", "#000000", "#ffffff", { bgSecondary: "#000000", textSecondary: "#cccccc", textMuted: "#808080", border: "#262626" }],
    ["white background", "#ffffff", "#000000", { bgSecondary: "#f5f5f5", bgTertiary: "#ebebeb" }],
  ])("deriveUiColors: %s", (_, background, foreground, expected) => {
    const terminal = { ...builtInThemes.nord.terminal, background, foreground };
    const ui = deriveUiColors(terminal);
    expect(ui).toMatchObject({ ...expected, bgPrimary: background, textPrimary: foreground, accent: terminal.blue, success: terminal.green, warning: terminal.yellow, error: terminal.red });
  });

  it("derives the hover accent lighter on dark and darker on light backgrounds", () => {
    const dark = deriveUiColors({ ...builtInThemes.nord.terminal, background: "#000000", blue: "#808080" });
    const light = deriveUiColors({ ...builtInThemes.nord.terminal, background: "#ffffff", blue: "#808080" });
    expect(dark.accentHover).toBe("#939393");
    expect(light.accentHover).toBe("#6d6d6d");
  });
});
