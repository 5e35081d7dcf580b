import type { ProjectConfig, ProjectGroup } from "../types/projects";

const TIME = "2026-01-01T00:00:00.000Z";

/** A project record for tests: one pane, no group, unless `fields` say otherwise. */
export const project = (fields: Partial<ProjectConfig> & { id: string }): ProjectConfig => ({
  name: fields.id,
  rootPath: `/w/${fields.id}`,
  layout: { root: { type: "pane", id: `${fields.id}-pane` } },
  createdAt: TIME,
  updatedAt: TIME,
  ...fields,
});

export const group = (fields: Partial<ProjectGroup> & { id: string }): ProjectGroup => ({
  name: fields.id,
  createdAt: TIME,
  updatedAt: TIME,
  ...fields,
});
