import { migrateToTreeLayout, type PaneLayout } from "../../lib/layoutTree";
import type { ProjectConfig } from "../../types/projects";

// Older flat layouts are converted on every load; the conversion is kept per
// project so that repeated reloads give the same split and pane ids.
const legacyConversions = new Map<string, { source: string; layout: PaneLayout }>();

export function normalizeProject(project: ProjectConfig): ProjectConfig {
  const layout = project.layout as unknown;
  if (layout && typeof layout === "object" && "root" in layout) return project;
  const source = JSON.stringify(layout ?? null);
  const cached = legacyConversions.get(project.id);
  if (cached?.source === source) return { ...project, layout: cached.layout };
  const converted = migrateToTreeLayout(project.layout);
  legacyConversions.set(project.id, { source, layout: converted });
  return { ...project, layout: converted };
}

export function forgetLegacyConversion(projectId: string): void {
  legacyConversions.delete(projectId);
}
