import { APP_NAME } from "../../lib/appInfo";
import type { ProjectConfig, ProjectGroup } from "../../types/projects";

/** The window's title for its active tab's project. */
export function windowTitle(project: ProjectConfig | undefined, groups: ProjectGroup[]): string {
  if (!project) return APP_NAME;
  const group = project.groupId ? groups.find((g) => g.id === project.groupId) : undefined;
  return group ? `${group.name}/${project.name}` : project.name;
}
