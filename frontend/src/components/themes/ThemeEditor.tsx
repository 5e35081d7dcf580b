import { useEffect, useState } from "react";
import { v4 as uuid } from "uuid";
import { useSettingsStore } from "../../stores/settingsStore";
import { useThemeStore, type CustomTheme } from "../../stores/themeStore";
import { applyUiColors } from "../../themes/applyTheme";
import { builtInThemes, isBuiltInTheme, type TerminalColors, type ThemeData, type UiColors } from "../../themes/builtInThemes";
import { ColorField } from "./ColorField";
import type { EditRequest } from "./editRequest";

export const uiColorFields: readonly [keyof UiColors, string][] = [
  ["bgPrimary", "Background"],
  ["bgSecondary", "Secondary BG"],
  ["bgTertiary", "Tertiary BG"],
  ["textPrimary", "Text"],
  ["textSecondary", "Secondary Text"],
  ["textMuted", "Muted Text"],
  ["accent", "Accent"],
  ["accentHover", "Accent Hover"],
  ["border", "Border"],
  ["success", "Success"],
  ["warning", "Warning"],
  ["error", "Error"],
];

export const terminalColorGroups: readonly [string, [keyof TerminalColors, string][]][] = [
  ["General", [["background", "Background"], ["foreground", "Foreground"], ["cursor", "Cursor"], ["cursorAccent", "Cursor Accent"], ["selectionBackground", "Selection BG"], ["selectionForeground", "Selection FG"]]],
  ["Standard", [["black", "Black"], ["red", "Red"], ["green", "Green"], ["yellow", "Yellow"], ["blue", "Blue"], ["magenta", "Magenta"], ["cyan", "Cyan"], ["white", "White"]]],
  ["Bright", [["brightBlack", "Bright Black"], ["brightRed", "Bright Red"], ["brightGreen", "Bright Green"], ["brightYellow", "Bright Yellow"], ["brightBlue", "Bright Blue"], ["brightMagenta", "Bright Magenta"], ["brightCyan", "Bright Cyan"], ["brightWhite", "Bright White"]]],
];

/** The record a save writes: an edited theme keeps its identity, a new one gets its own. */
export function savedTheme(request: EditRequest, name: string, data: ThemeData, now: string): CustomTheme {
  if (request.theme) return { ...request.theme, name, data, updatedAt: now };
  return { id: uuid(), name, source: "custom", basedOn: request.baseId, createdAt: now, updatedAt: now, data };
}

/** Edits a copy of a theme's colours, previewing the interface colours live. */
export function ThemeEditor({ request, onClose, onSave }: { request: EditRequest; onClose: () => void; onSave?: () => void }) {
  const [name, setName] = useState(request.theme?.name ?? `${request.baseName} (Custom)`);
  const [ui, setUi] = useState<UiColors>({ ...request.baseData.ui });
  const [terminal, setTerminal] = useState<TerminalColors>({ ...request.baseData.terminal });

  // The preview stays until a theme is applied again (cancel and save both apply one).
  useEffect(() => {
    document.documentElement.setAttribute("data-theme", "custom");
    applyUiColors(ui);
  }, [ui]);

  const reset = () => {
    const base = isBuiltInTheme(request.baseId) ? builtInThemes[request.baseId] : request.baseData;
    setUi({ ...base.ui });
    setTerminal({ ...base.terminal });
  };

  const cancel = () => {
    useSettingsStore.getState().setTheme(useSettingsStore.getState().theme);
    onClose();
  };

  const save = async () => {
    const theme = savedTheme(request, name, { ui, terminal }, new Date().toISOString());
    await useThemeStore.getState().saveCustomTheme(theme);
    useSettingsStore.getState().setTheme(theme.id);
    (onSave ?? onClose)();
  };

  return (
    <div className="theme-editor">
      <div className="theme-editor-header">
        <input className="theme-editor-name-input" placeholder="Theme name" value={name} onChange={(e) => setName(e.target.value)} />
        <div className="theme-editor-actions">
          <button className="theme-editor-btn" onClick={reset}>
            Reset
          </button>
          <button className="theme-editor-btn" onClick={cancel}>
            Cancel
          </button>
          <button className="theme-editor-btn primary" disabled={name.trim() === ""} onClick={() => void save()}>
            Save Theme
          </button>
        </div>
      </div>
      <div className="theme-editor-columns">
        <div className="theme-editor-section">
          <div className="theme-editor-group-label">UI Colors</div>
          <div className="theme-editor-color-rows">
            {uiColorFields.map(([key, label]) => (
              <ColorField key={key} label={label} value={ui[key]} onChange={(color) => setUi((c) => ({ ...c, [key]: color }))} />
            ))}
          </div>
        </div>
        <div className="theme-editor-section">
          <div className="theme-editor-group-label">Terminal Colors</div>
          {terminalColorGroups.map(([group, fields]) => (
            <div key={group}>
              <div className="theme-editor-group-label">{group}</div>
              <div className="theme-editor-color-rows">
                {fields.map(([key, label]) => (
                  <ColorField
                    key={key}
                    label={label}
                    value={terminal[key]}
                    onChange={(color) => setTerminal((c) => ({ ...c, [key]: color }))}
                  />
                ))}
              </div>
            </div>
          ))}
        </div>
      </div>
    </div>
  );
}
