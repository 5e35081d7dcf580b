import { useRef, type ReactNode } from "react";
import { useShallow } from "zustand/react/shallow";
import { useSettingsStore } from "../../stores/settingsStore";
import { AboutSection } from "./AboutSection";
import { useScrollSpy } from "./scrollSpy";
import { formatSeconds, gitIndicatorChoices, sectionIds, settingsSections, shiftEnterChoices, terminalFontChoices } from "./sections";
import { ShellSection, pickPath } from "./ShellSection";
import { ShortcutsSection } from "./ShortcutsSection";
import { ThemeSection } from "./ThemeSection";
import "./settings.css";

// Every control changes its setting at once through the settings store; the
// view keeps only what it shows (navigation, recording, pickers).

const MIN_SCALE = 0.7;
const MAX_SCALE = 1.5;
const MIN_FONT = 8;
const MAX_FONT = 24;

function Toggle({ label, note, checked, onChange }: { label: string; note: string; checked: boolean; onChange: (v: boolean) => void }) {
  return (
    <label className="settings-toggle">
      <input type="checkbox" checked={checked} onChange={(e) => onChange(e.target.checked)} />
      <span className="settings-toggle-switch" />
      <span className="settings-toggle-text">
        <strong>{label}</strong>
        <span className="settings-hint">{note}</span>
      </span>
    </label>
  );
}

function Stepper(props: { value: string; onMinus: () => void; onPlus: () => void; minusDisabled: boolean; plusDisabled: boolean }) {
  return (
    <div className="settings-font-size-control">
      <button className="settings-stepper-btn" disabled={props.minusDisabled} onClick={props.onMinus}>
        -
      </button>
      <span className="settings-font-size-value">{props.value}</span>
      <button className="settings-stepper-btn" disabled={props.plusDisabled} onClick={props.onPlus}>
        +
      </button>
    </div>
  );
}

function Section({ id, children, heading = true }: { id: string; children: ReactNode; heading?: boolean }) {
  const section = settingsSections.find((s) => s.id === id)!;
  return (
    <section className="form-group" id={id}>
      {heading && <h3>{section.heading}</h3>}
      {children}
    </section>
  );
}

export function SettingsWindow({ onClose }: { onClose: () => void }) {
  const s = useSettingsStore(
    useShallow((st) => ({
      preferredEditor: st.preferredEditor,
      availableEditors: st.availableEditors,
      uiScale: st.uiScale,
      terminalFontSize: st.terminalFontSize,
      terminalFontFamily: st.terminalFontFamily,
      shiftEnterMode: st.shiftEnterMode,
      defaultProjectRoot: st.defaultProjectRoot,
      crossWindowTabNumbering: st.crossWindowTabNumbering,
      clickThroughFocus: st.clickThroughFocus,
      inactivePaneOpacity: st.inactivePaneOpacity,
      agentIdleTimeoutSeconds: st.agentIdleTimeoutSeconds,
      gitIndicatorMode: st.gitIndicatorMode,
      labsWorktrees: st.labsWorktrees,
    })),
  );
  const store = useSettingsStore.getState;
  const scrollArea = useRef<HTMLDivElement>(null);
  const navigation = useRef<HTMLElement>(null);
  const [activeSection, jumpTo] = useScrollSpy(scrollArea, navigation, sectionIds);

  const browseProjectRoot = async () => {
    const chosen = await pickPath(
      { title: "Select Default Project Root", directory: true, defaultPath: s.defaultProjectRoot ?? undefined },
      "Failed to pick folder:",
    );
    if (chosen) store().setDefaultProjectRoot(chosen);
  };

  return (
    <div className="project-form settings-window">
      <div className="form-scrollable" ref={scrollArea}>
        <div className="form-content">
          <h2>Settings</h2>
          <nav className="settings-nav" ref={navigation}>
            <div className="settings-nav-items">
              {settingsSections.map((section) => (
                <button
                  key={section.id}
                  className={section.id === activeSection ? "active" : undefined}
                  onClick={() => jumpTo(section.id)}
                >
                  {section.nav}
                </button>
              ))}
            </div>
          </nav>

          <Section id="settings-about">
            <AboutSection />
          </Section>

          <Section id="settings-editor">
            {s.availableEditors.length === 0 ? (
              <p className="settings-hint">No editors detected</p>
            ) : (
              <div className="radio-group">
                {s.availableEditors.map((editor) => (
                  <label className="radio-label" key={editor.id}>
                    <input
                      type="radio"
                      name="editor"
                      checked={s.preferredEditor === editor.id}
                      onChange={() => store().setPreferredEditor(editor.id)}
                    />
                    <span className="radio-text">{editor.name}</span>
                  </label>
                ))}
              </div>
            )}
          </Section>

          <Section id="settings-ui-scale">
            <div className="settings-font-size-card">
              <Stepper
                value={`${Math.round(s.uiScale * 100)}%`}
                minusDisabled={s.uiScale <= MIN_SCALE}
                plusDisabled={s.uiScale >= MAX_SCALE}
                onMinus={() => store().setUiScale(s.uiScale - 0.05)}
                onPlus={() => store().setUiScale(s.uiScale + 0.05)}
              />
            </div>
            <p className="settings-hint">
              Scales all UI elements. Terminal font is controlled separately below.
              {s.uiScale !== 1 && (
                <>
                  {" "}
                  <button className="settings-hint-link" onClick={() => store().resetUiScale()}>
                    Reset to 100%
                  </button>
                </>
              )}
            </p>
          </Section>

          <Section id="settings-font-size">
            <div className="settings-font-size-card">
              <Stepper
                value={`${s.terminalFontSize}px`}
                minusDisabled={s.terminalFontSize <= MIN_FONT}
                plusDisabled={s.terminalFontSize >= MAX_FONT}
                onMinus={() => store().setTerminalFontSize(s.terminalFontSize - 1)}
                onPlus={() => store().setTerminalFontSize(s.terminalFontSize + 1)}
              />
              <div className="settings-font-preview" style={{ fontSize: s.terminalFontSize, fontFamily: s.terminalFontFamily }}>
                $ echo "Hello, world!"
              </div>
            </div>
            <p className="settings-hint">Updates all open terminals</p>
          </Section>

          <Section id="settings-font">
            <div className="settings-font-grid">
              {terminalFontChoices.map((font) => (
                <button
                  key={font.label}
                  className={`settings-font-card${font.value === s.terminalFontFamily ? " selected" : ""}`}
                  onClick={() => store().setTerminalFontFamily(font.value)}
                >
                  <span className="settings-font-card-sample" style={{ fontFamily: font.value }}>
                    Aa
                  </span>
                  <span className="settings-font-card-name">{font.label}</span>
                </button>
              ))}
            </div>
          </Section>

          <Section id="settings-theme" heading={false}>
            <ThemeSection heading="Theme" />
          </Section>

          <Section id="settings-shell">
            <ShellSection />
          </Section>

          <Section id="settings-shift-enter">
            <div className="radio-group">
              {shiftEnterChoices.map((choice) => (
                <label className="radio-label" key={choice.mode}>
                  <input
                    type="radio"
                    name="shift-enter"
                    checked={s.shiftEnterMode === choice.mode}
                    onChange={() => store().setShiftEnterMode(choice.mode)}
                  />
                  <span className="radio-text">
                    <strong>{choice.name}</strong>
                    <span className="settings-hint">{choice.description}</span>
                  </span>
                </label>
              ))}
            </div>
            {s.shiftEnterMode === "escape-sequence" && (
              <p className="settings-hint">
                Requires shell configuration. For zsh: <code>{"bindkey '\\e[13;2u' accept-line-and-down-history"}</code>
                <br />
                For bash: <code>{"bind '\"\\e[13;2u\": \"\\n\"'"}</code>
              </p>
            )}
          </Section>

          <Section id="settings-project-root">
            <div className="shell-custom-path">
              <input className="path-input" readOnly value={s.defaultProjectRoot ?? ""} placeholder="Not set (uses home directory)" />
              <button className="browse-btn" onClick={() => void browseProjectRoot()}>
                Browse
              </button>
              {s.defaultProjectRoot !== null && (
                <button className="cancel-btn" onClick={() => store().setDefaultProjectRoot(null)}>
                  Clear
                </button>
              )}
            </div>
            <p className="settings-hint">Starting directory for folder scanning and temporary terminals</p>
          </Section>

          <Section id="settings-navigation">
            <Toggle
              label="Cross-window tab numbering"
              note="Tab numbers are globally unique across all windows. Ctrl+Alt+Arrow cycles through all tabs across windows."
              checked={s.crossWindowTabNumbering}
              onChange={(v) => store().setCrossWindowTabNumbering(v)}
            />
            <Toggle
              label="Click-through focus"
              note="Clicking the window to refocus it directly focuses the clicked element instead of refocusing the previously active pane"
              checked={s.clickThroughFocus}
              onChange={(v) => store().setClickThroughFocus(v)}
            />
            <p className="settings-hint">
              Ctrl+Alt+Arrow cycles tabs, Ctrl+Alt+1-9 jumps to a tab number. Configurable in Keyboard Shortcuts and Number
              Shortcuts below.
            </p>
          </Section>

          <Section id="settings-panes">
            <div className="settings-slider-row">
              <div className="settings-slider-header">
                <span>Inactive pane opacity</span>
                <span className="settings-slider-value">{s.inactivePaneOpacity}%</span>
              </div>
              <input
                className="settings-slider"
                type="range"
                min={0}
                max={100}
                step={5}
                value={s.inactivePaneOpacity}
                onChange={(e) => store().setInactivePaneOpacity(Number(e.target.value))}
              />
              <p className="settings-hint">Opacity of non-focused panes in multi-pane layouts. 100% disables dimming.</p>
            </div>
            <div className="settings-slider-row">
              <div className="settings-slider-header">
                <span>Agent idle timeout</span>
                <span className="settings-slider-value">{formatSeconds(s.agentIdleTimeoutSeconds)}</span>
              </div>
              <input
                className="settings-slider"
                type="range"
                min={0.5}
                max={5}
                step={0.5}
                value={s.agentIdleTimeoutSeconds}
                onChange={(e) => store().setAgentIdleTimeoutSeconds(Number(e.target.value))}
              />
              <p className="settings-hint">
                Seconds of output silence before a note execution is marked as completed. 2s works well with most agents.
              </p>
            </div>
          </Section>

          <Section id="settings-git-indicator">
            <p className="settings-hint">Controls the git status display shown in the bottom-right of each workspace.</p>
            <div className="git-indicator-modes">
              {gitIndicatorChoices.map((choice) => (
                <button
                  key={choice.mode}
                  className={`git-indicator-mode-card${s.gitIndicatorMode === choice.mode ? " selected" : ""}`}
                  onClick={() => store().setGitIndicatorMode(choice.mode)}
                >
                  <span className="git-indicator-mode-label">{choice.label}</span>
                  <span className="git-indicator-mode-desc">{choice.description}</span>
                </button>
              ))}
            </div>
          </Section>

          <Section id="settings-shortcuts">
            <ShortcutsSection />
          </Section>

          <Section id="settings-labs">
            <p className="settings-hint">Early access features that are still in development. These may change or be removed.</p>
            <Toggle
              label="Git Worktrees"
              note="Manage git worktrees directly from the sidebar. Create, switch, and merge branches without leaving QuillPane."
              checked={s.labsWorktrees}
              onChange={(v) => store().setLabsWorktrees(v)}
            />
          </Section>
        </div>
      </div>
      <div className="form-actions">
        <div className="form-actions-content">
          <div className="form-actions-right">
            <button className="cancel-btn" onClick={onClose}>
              Close
            </button>
          </div>
        </div>
      </div>
    </div>
  );
}
