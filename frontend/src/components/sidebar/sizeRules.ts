// Size rules of the sidebar and its sections, in pixels.

export const SIDEBAR_MIN_WIDTH = 304;
export const SIDEBAR_DEFAULT_WIDTH = 354;
/** The sidebar may take at most this share of the window's inner width. */
export const SIDEBAR_MAX_SHARE = 0.6;
export const SECTION_MIN_HEIGHT = 120;
/** Sections with less content than this cannot be resized. */
export const SECTION_RESIZABLE_FROM = 60;

export const SECTION_IDS = ["currentProject", "devServers", "worktrees", "notes", "allProjects"] as const;
export type SectionId = (typeof SECTION_IDS)[number];

export function clampSidebarWidth(width: number, windowWidth: number): number {
  const max = Math.floor(windowWidth * SIDEBAR_MAX_SHARE);
  return Math.min(Math.max(width, SIDEBAR_MIN_WIDTH), max);
}

/** A section's height while its separator is dragged. */
export function clampSectionHeight(height: number, contentHeight: number): number {
  return Math.min(Math.max(height, Math.min(SECTION_MIN_HEIGHT, contentHeight)), contentHeight);
}

/**
 * The saved section heights that apply. An older format kept percentages:
 * three or more entries adding up to 100 (within 2) are ignored as a whole.
 */
export function usableSectionSizes(saved: unknown): Record<string, number> {
  if (!saved || typeof saved !== "object" || Array.isArray(saved)) return {};
  const entries = Object.entries(saved as Record<string, unknown>).filter(
    (e): e is [string, number] => typeof e[1] === "number" && Number.isFinite(e[1]),
  );
  const sum = entries.reduce((n, [, v]) => n + v, 0);
  if (entries.length >= 3 && Math.abs(sum - 100) < 2) return {};
  return Object.fromEntries(entries);
}

/** The saved height of a section when it applies: at least the minimum and not collapsed. */
export function appliedSectionHeight(sizes: Record<string, number>, id: string, collapsed: boolean): number | null {
  const height = sizes[id];
  return !collapsed && height !== undefined && height >= SECTION_MIN_HEIGHT ? height : null;
}

/** The sizes map with a section's height set, or removed (null once empty). */
export function withSectionHeight(
  sizes: Record<string, number>,
  id: string,
  height: number | null,
): Record<string, number> | null {
  const next = { ...sizes };
  if (height === null || height < SECTION_MIN_HEIGHT) delete next[id];
  else next[id] = height;
  return Object.keys(next).length === 0 ? null : next;
}

/** The full order of the five sections: the saved one when it is exactly them, else the default. */
export function fullSectionOrder(saved: readonly string[] | null | undefined): SectionId[] {
  const valid =
    Array.isArray(saved) &&
    saved.length === SECTION_IDS.length &&
    SECTION_IDS.every((id) => saved.includes(id));
  return valid ? (saved as SectionId[]).slice() : SECTION_IDS.slice();
}

export function shownSectionOrder(saved: readonly string[] | null | undefined, worktrees: boolean): SectionId[] {
  return fullSectionOrder(saved).filter((id) => worktrees || id !== "worktrees");
}

/** The full order after moving one section to another's place; null when nothing moves. */
export function moveSection(saved: readonly string[] | null | undefined, moved: string, target: string): SectionId[] | null {
  if (moved === target) return null;
  const order = fullSectionOrder(saved);
  const from = order.indexOf(moved as SectionId);
  const to = order.indexOf(target as SectionId);
  if (from < 0 || to < 0) return null;
  const [item] = order.splice(from, 1);
  order.splice(to, 0, item);
  return order;
}
