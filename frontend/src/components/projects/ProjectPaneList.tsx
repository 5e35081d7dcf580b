import { Play, SquareTerminal } from "lucide-react";
import { getAllPanes } from "../../lib/layoutTree";
import type { ProjectConfig } from "../../types/projects";
import { paneListLabels } from "./paneLabels";

interface Props {
  project: ProjectConfig;
  onFocusPane?(paneId: string): void;
  onRunPaneCommand?(paneId: string, command: string): void;
}

/** The project's panes in leaf order, each focusable and, with a command, runnable. */
export function ProjectPaneList({ project, onFocusPane, onRunPaneCommand }: Props) {
  const panes = project.layout?.root ? getAllPanes(project.layout.root) : [];
  const labels = paneListLabels(panes);
  return (
    <ul className="project-pane-list" onClick={(e) => e.stopPropagation()}>
      {panes.map((pane, i) => (
        <li key={pane.id} className="project-pane-item" onClick={() => onFocusPane?.(pane.id)}>
          <SquareTerminal size={12} />
          <span className="project-pane-label">{labels[i]}</span>
          {pane.command && (
            <>
              <span className="project-pane-command">{pane.command}</span>
              <button
                type="button"
                className="project-pane-run"
                title={`Run: ${pane.command}`}
                onClick={(e) => {
                  e.stopPropagation();
                  onRunPaneCommand?.(pane.id, pane.command!);
                }}
              >
                <Play size={10} />
              </button>
            </>
          )}
        </li>
      ))}
    </ul>
  );
}
