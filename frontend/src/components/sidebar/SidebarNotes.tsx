import { useMemo, type HTMLAttributes } from "react";
import { runCommand } from "../../lib/commands";
import { useProjectStore } from "../../stores/projectStore";
import type { ProjectConfig } from "../../types/projects";
import { NotesSection, type NoteAddTarget, type NotesListingMode, type SourcedNote } from "../notes/NotesSection";

export interface NotesViewState {
  mode: NotesListingMode;
  setMode(mode: NotesListingMode): void;
  categoryFilters: Record<string, string[]>;
  setCategoryFilters(filters: Record<string, string[]>): void;
  starredOnly: boolean;
  toggleStarredOnly(): void;
  globalStar: boolean;
}

interface Props {
  project: ProjectConfig;
  view: NotesViewState;
  isCollapsed?: boolean;
  onToggleCollapsed?(): void;
  hideHeader?: boolean;
  dragListeners?: HTMLAttributes<HTMLElement>;
}

/** The current project's notes section, with its group's notes as the listing mode asks. */
export function SidebarNotes({ project, view, ...rest }: Props) {
  const group = useProjectStore((s) => s.groups.find((g) => g.id === project.groupId));
  const members = useProjectStore((s) => s.projects);

  const sourcedNotes = useMemo<SourcedNote[]>(() => {
    if (view.mode === "project" || !group) return [];
    const fromGroup = (group.notes ?? []).map((note) => ({ note, sourceType: "group" as const, sourceId: group.id, sourceName: group.name }));
    if (view.mode === "group") return fromGroup;
    const fromProject = (project.notes ?? []).map((note) => ({
      note,
      sourceType: "project" as const,
      sourceId: project.id,
      sourceName: project.name,
    }));
    return [...fromGroup, ...fromProject];
  }, [view.mode, group, project]);

  const addTargets = useMemo<NoteAddTarget[] | undefined>(() => {
    if (!group) return undefined;
    return [
      { type: "group", id: group.id, name: group.name },
      ...members.filter((p) => p.groupId === group.id).map((p) => ({ type: "project" as const, id: p.id, name: p.name })),
    ];
  }, [group, members]);

  const store = useProjectStore.getState;
  return (
    <NotesSection
      notes={project.notes ?? []}
      sourcedNotes={sourcedNotes}
      sourceId={project.id}
      sourceName={project.name}
      onAddNote={(content, values) => store().addNote(project.id, content, values)}
      onReorderNotes={view.mode === "project" ? (a, b) => void store().reorderNotes(project.id, a, b) : undefined}
      filter={view.mode}
      onFilterChange={view.setMode}
      showFilter={!!group}
      categoryFilters={view.categoryFilters}
      onCategoryFilterChange={(categoryId, valueIds) => {
        const next = { ...view.categoryFilters };
        if (valueIds.length === 0) delete next[categoryId];
        else next[categoryId] = valueIds;
        view.setCategoryFilters(next);
      }}
      onClearCategoryFilters={() => view.setCategoryFilters({})}
      filterStarredOnly={view.starredOnly}
      onToggleStarredFilter={view.toggleStarredOnly}
      globalStarActive={view.globalStar}
      onAddNoteToTarget={(type, id, content, values) =>
        type === "group" ? store().addGroupNote(id, content, values) : store().addNote(id, content, values)
      }
      addTargets={addTargets}
      onPopOut={() =>
        void runCommand("Failed to pop out notes:", "create_notes_window", { projectId: project.id })
      }
      {...rest}
    />
  );
}
