import type { TerminalColors } from "./builtInThemes";

// The community collection's schemes: the conversion of one downloaded colour
// scheme file into the terminal palette we keep, shared by the build (which
// converts the bundled collection) and the refresh from the code host. A
// scheme with any colour that is not "#rrggbb" is dropped: the value would
// otherwise reach the terminal emulator as its theme.

export interface CommunityScheme {
  name: string;
  terminal: TerminalColors;
}

const COLOR = /^#[0-9a-fA-F]{6}$/;

/** Fallbacks for the two colours some schemes name differently or leave out. */
const DEFAULT_MAGENTA = "#c678dd";
const DEFAULT_BRIGHT_MAGENTA = "#d6acff";

type SchemeFile = Record<string, unknown>;

function color(value: unknown): string | null {
  return typeof value === "string" && COLOR.test(value) ? value.toLowerCase() : null;
}

/** The first of the fields that is present, or the fallback. */
function firstOf(file: SchemeFile, keys: string[], fallback?: string): unknown {
  for (const key of keys) if (file[key] !== undefined && file[key] !== null) return file[key];
  return fallback;
}

/** A scheme file as a community scheme; null when its name or any colour is missing or malformed. */
export function schemeToTheme(file: unknown): CommunityScheme | null {
  if (!file || typeof file !== "object" || Array.isArray(file)) return null;
  const scheme = file as SchemeFile;
  if (typeof scheme.name !== "string" || scheme.name.trim() === "") return null;
  const raw: Record<keyof TerminalColors, unknown> = {
    background: scheme.background,
    foreground: scheme.foreground,
    cursor: firstOf(scheme, ["cursorColor", "foreground"]),
    cursorAccent: scheme.background,
    selectionBackground: firstOf(scheme, ["selectionBackground", "background"]),
    selectionForeground: scheme.foreground,
    black: scheme.black,
    red: scheme.red,
    green: scheme.green,
    yellow: scheme.yellow,
    blue: scheme.blue,
    magenta: firstOf(scheme, ["purple", "magenta"], DEFAULT_MAGENTA),
    cyan: scheme.cyan,
    white: scheme.white,
    brightBlack: scheme.brightBlack,
    brightRed: scheme.brightRed,
    brightGreen: scheme.brightGreen,
    brightYellow: scheme.brightYellow,
    brightBlue: scheme.brightBlue,
    brightMagenta: firstOf(scheme, ["brightPurple", "brightMagenta"], DEFAULT_BRIGHT_MAGENTA),
    brightCyan: scheme.brightCyan,
    brightWhite: scheme.brightWhite,
  };
  const terminal = {} as TerminalColors;
  for (const [key, value] of Object.entries(raw)) {
    const checked = color(value);
    if (!checked) return null;
    terminal[key as keyof TerminalColors] = checked;
  }
  return { name: scheme.name, terminal };
}

/** The bundled collection's order: by name, upper and lower case alike. */
export function compareNamesIgnoringCase(a: string, b: string): number {
  const x = a.toLowerCase();
  const y = b.toLowerCase();
  if (x !== y) return x < y ? -1 : 1;
  return a < b ? -1 : a > b ? 1 : 0;
}

/** Converts the files, drops the invalid ones and sorts the rest for the bundled collection. */
export function buildCollection(files: unknown[]): CommunityScheme[] {
  return files
    .map(schemeToTheme)
    .filter((s): s is CommunityScheme => s !== null)
    .sort((a, b) => compareNamesIgnoringCase(a.name, b.name));
}

