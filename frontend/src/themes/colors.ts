import type { TerminalColors, UiColors } from "./builtInThemes";

// Colour arithmetic on "#rrggbb" texts; an eight-digit colour uses its first
// six digits.

export interface Rgb {
  r: number;
  g: number;
  b: number;
}

export function hexToRgb(color: string): Rgb {
  const hex = color.replace("#", "");
  return {
    r: parseInt(hex.slice(0, 2), 16),
    g: parseInt(hex.slice(2, 4), 16),
    b: parseInt(hex.slice(4, 6), 16),
  };
}

export function rgbToHex({ r, g, b }: Rgb): string {
  const channel = (v: number) => Math.min(255, Math.max(0, Math.round(v))).toString(16).padStart(2, "0");
  return `#${channel(r)}${channel(g)}${channel(b)}`;
}

/** a + (b − a) × t per channel. */
export function mixColors(a: string, b: string, t: number): string {
  const x = hexToRgb(a);
  const y = hexToRgb(b);
  return rgbToHex({ r: x.r + (y.r - x.r) * t, g: x.g + (y.g - x.g) * t, b: x.b + (y.b - x.b) * t });
}

/** Towards white for t > 0, towards black for t ≤ 0. */
export function shadeColor(color: string, t: number): string {
  const c = hexToRgb(color);
  const shade = (v: number) => (t > 0 ? v + (255 - v) * t : v * (1 + t));
  return rgbToHex({ r: shade(c.r), g: shade(c.g), b: shade(c.b) });
}

function luminance({ r, g, b }: Rgb): number {
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

export function isLightColor(color: string): boolean {
  return luminance(hexToRgb(color)) > 128;
}

/** Anything that is not a "#" colour of at least six digits counts as dark. */
export function isDarkColor(color: string): boolean {
  if (!color.startsWith("#") || color.length < 7) return true;
  return luminance(hexToRgb(color)) <= 128;
}

/** Interface colours for a terminal palette that has none of its own. */
export function deriveUiColors(terminal: TerminalColors): UiColors {
  const bg = terminal.background;
  const fg = terminal.foreground;
  const light = isLightColor(bg);
  return {
    bgPrimary: bg,
    bgSecondary: shadeColor(bg, light ? -0.04 : -0.08),
    bgTertiary: shadeColor(bg, light ? -0.08 : -0.15),
    textPrimary: fg,
    textSecondary: mixColors(fg, bg, 0.2),
    textMuted: mixColors(fg, bg, 0.5),
    accent: terminal.blue,
    accentHover: shadeColor(terminal.blue, light ? -0.15 : 0.15),
    border: mixColors(bg, fg, 0.15),
    success: terminal.green,
    warning: terminal.yellow,
    error: terminal.red,
  };
}
