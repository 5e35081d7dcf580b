/** Colours offered for groups, projects, tabs and note categories, in order. */
export const GROUP_COLORS = [
  "#f87171",
  "#fb923c",
  "#fbbf24",
  "#a3e635",
  "#4ade80",
  "#2dd4bf",
  "#38bdf8",
  "#818cf8",
  "#c084fc",
  "#f472b6",
] as const;

/** The first palette colour not in use; when all are, the next in rotation. */
export function nextGroupColor(colors: readonly (string | null | undefined)[]): string {
  const used = new Set(colors.filter((c): c is string => !!c));
  const free = GROUP_COLORS.find((c) => !used.has(c));
  return free ?? GROUP_COLORS[colors.length % GROUP_COLORS.length];
}
