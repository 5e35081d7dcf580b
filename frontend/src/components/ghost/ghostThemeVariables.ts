// The theme variables a ghost window takes from the dragging window, in the
// order of its ghostCssVars parameter.
export const GHOST_THEME_VARIABLES = [
  "--bg-primary",
  "--bg-secondary",
  "--bg-tertiary",
  "--text-primary",
  "--text-secondary",
  "--text-muted",
  "--accent",
  "--accent-hover",
  "--border",
  "--success",
  "--warning",
  "--error",
] as const;
