import { LayoutList, Moon, Settings, Sun } from "lucide-react";
import { runCommand } from "../../lib/commands";
import { useGitDiffStore } from "../../stores/gitDiffStore";
import { useSettingsStore } from "../../stores/settingsStore";
import { useThemeStore } from "../../stores/themeStore";
import { isDarkColor } from "../../themes/colors";
import type { ProjectConfig } from "../../types/projects";

interface Props {
  project: ProjectConfig | null;
  isSettingsOpen: boolean;
  onOpenSettings(): void;
  onCloseSettings(): void;
}

/** The foot of the icon strip: git changes, notes panel, theme switch and settings. */
export function StripFooter({ project, isSettingsOpen, onOpenSettings, onCloseSettings }: Props) {
  return (
    <div className="sidebar-strip-footer">
      {project && <GitChangesButton project={project} onCloseSettings={onCloseSettings} />}
      <button
        type="button"
        className="sidebar-strip-btn"
        title="Notes Panel"
        onClick={() =>
          void runCommand("Failed to open notes panel:", "create_notes_window", project ? { projectId: project.id } : {})
        }
      >
        <LayoutList size={16} />
      </button>
      <ThemeSwitch />
      <div className="sidebar-strip-divider" />
      <button
        type="button"
        className={`sidebar-strip-btn${isSettingsOpen ? " active" : ""}`}
        title="Settings"
        onClick={onOpenSettings}
      >
        <Settings size={16} />
      </button>
    </div>
  );
}

/** The share of insertions among the changed lines, 50 when none changed. */
export function insertionShare(insertions: number, deletions: number): number {
  const total = insertions + deletions;
  return total === 0 ? 50 : (insertions / total) * 100;
}

function GitChangesButton({ project, onCloseSettings }: { project: ProjectConfig; onCloseSettings(): void }) {
  const stat = useGitDiffStore((s) => s.stats[project.id]);
  const shown = useGitDiffStore((s) => s.overlayProjectId === project.id);
  if (!stat?.is_git_repo || stat.files_changed < 1) return null;
  const share = insertionShare(stat.insertions, stat.deletions);
  return (
    <button
      type="button"
      className={`sidebar-strip-btn git-changes-btn${shown ? " active" : ""}`}
      title="Git changes"
      onClick={() => {
        onCloseSettings();
        const store = useGitDiffStore.getState();
        if (shown) store.closeOverlay();
        else store.openOverlay(project.id, project.rootPath);
      }}
    >
      <span
        className="git-changes-pie"
        style={{ background: `conic-gradient(var(--success) 0 ${share}%, var(--error) ${share}% 100%)` }}
      />
      <span className="git-changes-count">{stat.files_changed}</span>
    </button>
  );
}

function ThemeSwitch() {
  const secondary = useSettingsStore((s) => s.secondaryTheme);
  const dark = useThemeStore((s) => {
    const data = secondary ? s.getThemeData(secondary) : undefined;
    return data ? isDarkColor(data.ui.bgPrimary) : true;
  });
  return (
    <button
      type="button"
      className="sidebar-strip-btn"
      title="Switch theme"
      disabled={!secondary}
      onClick={() => useSettingsStore.getState().toggleTheme()}
    >
      {dark ? <Moon size={16} /> : <Sun size={16} />}
    </button>
  );
}
