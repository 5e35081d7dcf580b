// The built-in themes: 12 interface colours (the style sheets' variables) and
// 22 terminal colours each. The interface colours match the per-theme rules
// of the style sheets; the terminal colours are each theme's own palette.

export interface UiColors {
  bgPrimary: string;
  bgSecondary: string;
  bgTertiary: string;
  textPrimary: string;
  textSecondary: string;
  textMuted: string;
  accent: string;
  accentHover: string;
  border: string;
  success: string;
  warning: string;
  error: string;
}

export interface TerminalColors {
  background: string;
  foreground: string;
  cursor: string;
  cursorAccent: string;
  selectionBackground: string;
  selectionForeground: string;
  black: string;
  red: string;
  green: string;
  yellow: string;
  blue: string;
  magenta: string;
  cyan: string;
  white: string;
  brightBlack: string;
  brightRed: string;
  brightGreen: string;
  brightYellow: string;
  brightBlue: string;
  brightMagenta: string;
  brightCyan: string;
  brightWhite: string;
}

export interface ThemeData {
  ui: UiColors;
  terminal: TerminalColors;
}

/** Each interface colour's page style variable. */
export const themeCssVariables: Record<keyof UiColors, string> = {
  bgPrimary: "--bg-primary",
  bgSecondary: "--bg-secondary",
  bgTertiary: "--bg-tertiary",
  textPrimary: "--text-primary",
  textSecondary: "--text-secondary",
  textMuted: "--text-muted",
  accent: "--accent",
  accentHover: "--accent-hover",
  border: "--border",
  success: "--success",
  warning: "--warning",
  error: "--error",
};

export const DEFAULT_THEME_ID = "catppuccin-mocha";

// Interface colours in the order of UiColors' keys.
function ui(...c: string[]): UiColors {
  const [bgPrimary, bgSecondary, bgTertiary, textPrimary, textSecondary, textMuted, accent, accentHover, border, success, warning, error] = c;
  return { bgPrimary, bgSecondary, bgTertiary, textPrimary, textSecondary, textMuted, accent, accentHover, border, success, warning, error };
}

// Terminal colours: background, foreground, cursor, cursor accent, selection
// background and foreground, then the eight normal and eight bright colours.
function terminal(...c: string[]): TerminalColors {
  const [
    background, foreground, cursor, cursorAccent, selectionBackground, selectionForeground,
    black, red, green, yellow, blue, magenta, cyan, white,
    brightBlack, brightRed, brightGreen, brightYellow, brightBlue, brightMagenta, brightCyan, brightWhite,
  ] = c;
  return {
    background, foreground, cursor, cursorAccent, selectionBackground, selectionForeground,
    black, red, green, yellow, blue, magenta, cyan, white,
    brightBlack, brightRed, brightGreen, brightYellow, brightBlue, brightMagenta, brightCyan, brightWhite,
  };
}

// prettier-ignore
export const builtInThemes: Record<string, ThemeData> = {
  "catppuccin-mocha": {
    ui: ui("#1e1e2e", "#181825", "#11111b", "#cdd6f4", "#a6adc8", "#6c7086", "#89b4fa", "#b4befe", "#313244", "#a6e3a1", "#f9e2af", "#f38ba8"),
    terminal: terminal("#1e1e2e", "#cdd6f4", "#f5e0dc", "#1e1e2e", "#585b70", "#cdd6f4",
      "#45475a", "#f38ba8", "#a6e3a1", "#f9e2af", "#89b4fa", "#f5c2e7", "#94e2d5", "#bac2de",
      "#585b70", "#f38ba8", "#a6e3a1", "#f9e2af", "#89b4fa", "#f5c2e7", "#94e2d5", "#a6adc8"),
  },
  "catppuccin-macchiato": {
    ui: ui("#24273a", "#1e2030", "#181926", "#cad3f5", "#a5adcb", "#6e738d", "#8aadf4", "#b7bdf8", "#363a4f", "#a6da95", "#eed49f", "#ed8796"),
    terminal: terminal("#24273a", "#cad3f5", "#f4dbd6", "#24273a", "#5b6078", "#cad3f5",
      "#494d64", "#ed8796", "#a6da95", "#eed49f", "#8aadf4", "#f5bde6", "#8bd5ca", "#b8c0e0",
      "#5b6078", "#ed8796", "#a6da95", "#eed49f", "#8aadf4", "#f5bde6", "#8bd5ca", "#a5adcb"),
  },
  "catppuccin-frappe": {
    ui: ui("#303446", "#292c3c", "#232634", "#c6d0f5", "#a5adce", "#737994", "#8caaee", "#babbf1", "#414559", "#a6d189", "#e5c890", "#e78284"),
    terminal: terminal("#303446", "#c6d0f5", "#f2d5cf", "#303446", "#626880", "#c6d0f5",
      "#51576d", "#e78284", "#a6d189", "#e5c890", "#8caaee", "#f4b8e4", "#81c8be", "#b5bfe2",
      "#626880", "#e78284", "#a6d189", "#e5c890", "#8caaee", "#f4b8e4", "#81c8be", "#a5adce"),
  },
  "catppuccin-latte": {
    ui: ui("#eff1f5", "#e6e9ef", "#dce0e8", "#4c4f69", "#5c5f77", "#9ca0b0", "#1e66f5", "#7287fd", "#ccd0da", "#40a02b", "#df8e1d", "#d20f39"),
    terminal: terminal("#eff1f5", "#4c4f69", "#dc8a78", "#eff1f5", "#acb0be", "#4c4f69",
      "#5c5f77", "#d20f39", "#40a02b", "#df8e1d", "#1e66f5", "#ea76cb", "#179299", "#acb0be",
      "#6c6f85", "#d20f39", "#40a02b", "#df8e1d", "#1e66f5", "#ea76cb", "#179299", "#bcc0cc"),
  },
  "github-dark": {
    ui: ui("#0d1117", "#161b22", "#010409", "#e6edf3", "#8b949e", "#484f58", "#58a6ff", "#79c0ff", "#30363d", "#3fb950", "#d29922", "#f85149"),
    terminal: terminal("#0d1117", "#e6edf3", "#2f81f7", "#0d1117", "#264f78", "#e6edf3",
      "#484f58", "#ff7b72", "#3fb950", "#d29922", "#58a6ff", "#bc8cff", "#39c5cf", "#b1bac4",
      "#6e7681", "#ffa198", "#56d364", "#e3b341", "#79c0ff", "#d2a8ff", "#56d4dd", "#ffffff"),
  },
  dracula: {
    ui: ui("#282a36", "#21222c", "#191a21", "#f8f8f2", "#bfbfbf", "#6272a4", "#bd93f9", "#caa9fa", "#44475a", "#50fa7b", "#f1fa8c", "#ff5555"),
    terminal: terminal("#282a36", "#f8f8f2", "#f8f8f2", "#282a36", "#44475a", "#f8f8f2",
      "#21222c", "#ff5555", "#50fa7b", "#f1fa8c", "#bd93f9", "#ff79c6", "#8be9fd", "#f8f8f2",
      "#6272a4", "#ff6e6e", "#69ff94", "#ffffa5", "#d6acff", "#ff92df", "#a4ffff", "#ffffff"),
  },
  nord: {
    ui: ui("#2e3440", "#292e39", "#242933", "#eceff4", "#d8dee9", "#4c566a", "#88c0d0", "#8fbcbb", "#3b4252", "#a3be8c", "#ebcb8b", "#bf616a"),
    terminal: terminal("#2e3440", "#d8dee9", "#d8dee9", "#2e3440", "#434c5e", "#d8dee9",
      "#3b4252", "#bf616a", "#a3be8c", "#ebcb8b", "#81a1c1", "#b48ead", "#88c0d0", "#e5e9f0",
      "#4c566a", "#bf616a", "#a3be8c", "#ebcb8b", "#81a1c1", "#b48ead", "#8fbcbb", "#eceff4"),
  },
  "one-dark": {
    ui: ui("#282c34", "#21252b", "#1b1d23", "#abb2bf", "#9da5b4", "#5c6370", "#61afef", "#82bdef", "#3e4451", "#98c379", "#e5c07b", "#e06c75"),
    terminal: terminal("#282c34", "#abb2bf", "#528bff", "#282c34", "#3e4451", "#abb2bf",
      "#3f4451", "#e05561", "#8cc265", "#d18f52", "#4aa5f0", "#c162de", "#42b3c2", "#d7dae0",
      "#4f5666", "#ff616e", "#a5e075", "#f0a45d", "#4dc4ff", "#de73ff", "#4cd1e0", "#e6e6e6"),
  },
  "solarized-dark": {
    ui: ui("#002b36", "#073642", "#00212b", "#839496", "#93a1a1", "#586e75", "#268bd2", "#2aa198", "#094959", "#859900", "#b58900", "#dc322f"),
    terminal: terminal("#002b36", "#839496", "#93a1a1", "#002b36", "#073642", "#93a1a1",
      "#073642", "#dc322f", "#859900", "#b58900", "#268bd2", "#d33682", "#2aa198", "#eee8d5",
      "#002b36", "#cb4b16", "#586e75", "#657b83", "#839496", "#6c71c4", "#93a1a1", "#fdf6e3"),
  },
  "solarized-light": {
    ui: ui("#fdf6e3", "#eee8d5", "#e4ddc8", "#657b83", "#586e75", "#93a1a1", "#268bd2", "#2aa198", "#d3cbb7", "#859900", "#b58900", "#dc322f"),
    terminal: terminal("#fdf6e3", "#657b83", "#586e75", "#fdf6e3", "#eee8d5", "#586e75",
      "#073642", "#dc322f", "#859900", "#b58900", "#268bd2", "#d33682", "#2aa198", "#eee8d5",
      "#002b36", "#cb4b16", "#586e75", "#657b83", "#839496", "#6c71c4", "#93a1a1", "#fdf6e3"),
  },
  "tokyo-night": {
    ui: ui("#1a1b26", "#16161e", "#13131a", "#c0caf5", "#a9b1d6", "#565f89", "#7aa2f7", "#89b4fa", "#292e42", "#9ece6a", "#e0af68", "#f7768e"),
    terminal: terminal("#1a1b26", "#c0caf5", "#c0caf5", "#1a1b26", "#283457", "#c0caf5",
      "#15161e", "#f7768e", "#9ece6a", "#e0af68", "#7aa2f7", "#bb9af7", "#7dcfff", "#a9b1d6",
      "#414868", "#f7768e", "#9ece6a", "#e0af68", "#7aa2f7", "#bb9af7", "#7dcfff", "#c0caf5"),
  },
  "github-light": {
    ui: ui("#ffffff", "#f6f8fa", "#eaeef2", "#24292f", "#57606a", "#8c959f", "#0969da", "#0550ae", "#d0d7de", "#1a7f37", "#9a6700", "#d1242f"),
    terminal: terminal("#ffffff", "#24292f", "#0969da", "#ffffff", "#0969da33", "#24292f",
      "#24292f", "#cf222e", "#116329", "#4d2d00", "#0969da", "#8250df", "#1b7c83", "#6e7781",
      "#57606a", "#a40e26", "#1a7f37", "#633c01", "#218bff", "#a475f9", "#3192aa", "#8c959f"),
  },
  "rose-pine-dawn": {
    ui: ui("#faf4ed", "#fffaf3", "#f2e9e1", "#575279", "#797593", "#9893a5", "#907aa9", "#56949f", "#dfdad9", "#286983", "#ea9d34", "#b4637a"),
    terminal: terminal("#faf4ed", "#575279", "#cecacd", "#575279", "#dfdad9", "#575279",
      "#f2e9e1", "#b4637a", "#286983", "#ea9d34", "#56949f", "#907aa9", "#d7827e", "#575279",
      "#9893a5", "#b4637a", "#286983", "#ea9d34", "#56949f", "#907aa9", "#d7827e", "#575279"),
  },
  "tokyo-night-light": {
    ui: ui("#d5d6db", "#cbccd1", "#c4c5ca", "#343b58", "#4c505e", "#9699a3", "#2e7de9", "#166bdb", "#b4b5b9", "#587539", "#8c6c3e", "#c64343"),
    terminal: terminal("#d5d6db", "#343b58", "#343b58", "#d5d6db", "#acb0bf", "#343b58",
      "#0f0f14", "#8c4351", "#33635c", "#8f5e15", "#34548a", "#5a4a78", "#0f4b6e", "#343b58",
      "#9699a3", "#8c4351", "#33635c", "#8f5e15", "#34548a", "#5a4a78", "#0f4b6e", "#343b58"),
  },
  "one-light": {
    ui: ui("#fafafa", "#f0f0f0", "#e5e5e6", "#383a42", "#696c77", "#a0a1a7", "#4078f2", "#3568d4", "#d3d4d5", "#50a14f", "#c18401", "#e45649"),
    terminal: terminal("#fafafa", "#383a42", "#526fff", "#fafafa", "#e5e5e6", "#383a42",
      "#383a42", "#e45649", "#50a14f", "#c18401", "#4078f2", "#a626a4", "#0184bc", "#a0a1a7",
      "#696c77", "#ca1243", "#50a14f", "#986801", "#4078f2", "#a626a4", "#0184bc", "#fafafa"),
  },
  "3024-day": {
    ui: ui("#f7f7f7", "#ededed", "#e3e3e3", "#4a4543", "#615e5c", "#a09d9d", "#01a0e4", "#0089c2", "#d2d0d0", "#01a252", "#caba00", "#db2d20"),
    terminal: terminal("#f7f7f7", "#4a4543", "#4a4543", "#f7f7f7", "#a5a2a2", "#4a4543",
      "#090300", "#db2d20", "#01a252", "#fded02", "#01a0e4", "#a16a94", "#b5e4f4", "#a5a2a2",
      "#5c5855", "#e8bbd0", "#3a3432", "#4a4543", "#807d7c", "#d6d5d4", "#cdab53", "#f7f7f7"),
  },
};

export function isBuiltInTheme(id: string): boolean {
  return Object.prototype.hasOwnProperty.call(builtInThemes, id);
}
