import type { StateCreator } from "zustand";
import type { GroupsSlice } from "./groupsSlice";
import type { OwnerNotesSlice } from "./ownerNotesSlice";
import type { PinnedServersSlice } from "./pinnedServersSlice";
import type { ProjectsSlice } from "./projectsSlice";

/** The projects store: its slices combined. */
export type ProjectState = ProjectsSlice & GroupsSlice & OwnerNotesSlice & PinnedServersSlice;

/** Makes one slice; it sees, and may change, the whole store. */
export type SliceCreator<T> = StateCreator<ProjectState, [], [], T>;
