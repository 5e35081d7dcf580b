import type { Area } from "./area";
import { devServersArea } from "../components/devServers";
import { gitChangesArea } from "../components/gitChanges";
import { notesArea } from "../components/notes";
import { projectsArea } from "../components/projects";
import { settingsArea } from "../components/settings";
import { shortcutsArea } from "../components/shortcuts";
import { themesArea } from "../components/themes";
import { updaterArea } from "../components/updater";
import { windowArea } from "../components/window";
import { workspaceArea } from "../components/workspace";
import { worktreesArea } from "../components/worktrees";

// Every area of the front end, in the order they are activated (and disposed
// in reverse). Start-up steps of one stage start in this order too: the
// theme is taken again before the tabs' worktrees load. An area's index is
// in the page's first chunk: it imports no view.
export const AREAS: readonly (() => Area)[] = [
  projectsArea,
  devServersArea,
  notesArea,
  settingsArea,
  themesArea,
  worktreesArea,
  workspaceArea,
  gitChangesArea,
  updaterArea,
  windowArea,
  shortcutsArea,
];
