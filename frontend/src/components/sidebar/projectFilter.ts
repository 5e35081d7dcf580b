import type { ProjectConfig, ProjectGroup } from "../../types/projects";

// Which projects the projects section shows and how they are grouped. Groups
// keep their stored order, projects theirs; a project whose group is unknown
// counts as ungrouped.

export interface ProjectFilters {
  openOnly: boolean;
  starredOnly: boolean;
  search: string;
}

export interface ShownGroup {
  group: ProjectGroup;
  projects: ProjectConfig[];
}

export interface ShownProjects {
  groups: ShownGroup[];
  ungrouped: ProjectConfig[];
  /** Every shown project, grouped ones first in group order. */
  count: number;
}

/** True when the query's characters appear in the text in order, not necessarily together. */
export function matchesInOrder(text: string, query: string): boolean {
  let at = 0;
  for (const ch of query) {
    at = text.indexOf(ch, at);
    if (at < 0) return false;
    at += ch.length;
  }
  return true;
}

export function filterProjects(
  projects: ProjectConfig[],
  groups: ProjectGroup[],
  filters: ProjectFilters,
  isOpen: (projectId: string) => boolean,
): ShownProjects {
  const known = new Set(groups.map((g) => g.id));
  const keep = (p: ProjectConfig) => (!filters.openOnly || isOpen(p.id)) && (!filters.starredOnly || p.starred === true);
  const query = filters.search.trim().toLowerCase();
  const searched = (p: ProjectConfig) =>
    matchesInOrder(p.name.toLowerCase(), query) || matchesInOrder(p.rootPath.toLowerCase(), query);
  const filtering = filters.openOnly || filters.starredOnly;

  const shownGroups: ShownGroup[] = [];
  for (const group of groups) {
    const members = projects.filter((p) => p.groupId === group.id);
    let kept = members.filter(keep);
    // A group the filters emptied is dropped; an empty group is still shown.
    if (filtering && members.length > 0 && kept.length === 0) continue;
    if (query) {
      if (!matchesInOrder(group.name.toLowerCase(), query)) kept = kept.filter(searched);
      if (kept.length === 0) continue;
    }
    shownGroups.push({ group, projects: kept });
  }
  const ungrouped = projects.filter((p) => !p.groupId || !known.has(p.groupId)).filter(keep).filter((p) => !query || searched(p));
  const count = shownGroups.reduce((n, g) => n + g.projects.length, 0) + ungrouped.length;
  return { groups: shownGroups, ungrouped, count };
}

/** The projects section's title: "Fav"/"Open"/"All" Projects with the counts. */
export function projectsTitle(filters: Pick<ProjectFilters, "openOnly" | "starredOnly">, shown: number, total: number): string {
  const word = filters.starredOnly ? "Fav" : filters.openOnly ? "Open" : "All";
  const counts = filters.starredOnly || filters.openOnly ? `${shown}/${total}` : `${shown}`;
  return `${word} Projects (${counts})`;
}
