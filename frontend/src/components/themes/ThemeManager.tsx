import { X } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useSettingsStore } from "../../stores/settingsStore";
import { useThemeStore, type CustomTheme } from "../../stores/themeStore";
import { previewColors } from "../../themes/builtInThemeCards";
import { DEFAULT_THEME_ID, builtInThemes, isBuiltInTheme } from "../../themes/builtInThemes";
import { CommunityThemeBrowser } from "./CommunityThemeBrowser";
import type { EditRequest } from "./editRequest";
import { ThemeEditor } from "./ThemeEditor";
import { ThemePreview } from "./ThemePreview";
import "./themes.css";

type Tab = "browse" | "editor";

/** The dialog "Additional Themes": the user's themes and the community collection, and the editor. */
export function ThemeManager({ request, onClose }: { request: EditRequest | null; onClose: () => void }) {
  const [tab, setTab] = useState<Tab>(request ? "editor" : "browse");
  const [editing, setEditing] = useState<EditRequest | null>(request);
  const theme = useSettingsStore((s) => s.theme);
  const customThemes = useThemeStore((s) => s.customThemes);
  const dialog = useRef<HTMLDivElement>(null);

  // A press outside the dialog closes it, seen before any other handler.
  useEffect(() => {
    const onDown = (event: MouseEvent) => {
      if (dialog.current && !dialog.current.contains(event.target as Node)) onClose();
    };
    document.addEventListener("mousedown", onDown, true);
    return () => document.removeEventListener("mousedown", onDown, true);
  }, [onClose]);

  const openEditorTab = () => {
    if (!editing && isBuiltInTheme(theme)) setEditing({ baseData: builtInThemes[theme], baseName: theme, baseId: theme });
    setTab("editor");
  };

  const edit = (custom: CustomTheme) => {
    setEditing({ baseData: custom.data, baseName: custom.name, baseId: custom.basedOn, theme: custom });
    setTab("editor");
  };

  const remove = async (custom: CustomTheme) => {
    await useThemeStore.getState().deleteCustomTheme(custom.id);
    if (useSettingsStore.getState().theme === custom.id) useSettingsStore.getState().setTheme(DEFAULT_THEME_ID);
  };

  return (
    <div className="theme-modal-overlay">
      <div className="theme-modal" ref={dialog} role="dialog" aria-label="Additional Themes">
        <div className="theme-modal-header">
          <h3>Additional Themes</h3>
          <div className="theme-modal-tabs">
            <button className={tab === "browse" ? "active" : undefined} onClick={() => setTab("browse")}>
              Browse
            </button>
            <button className={tab === "editor" ? "active" : undefined} onClick={openEditorTab}>
              Editor
            </button>
          </div>
          <button className="theme-modal-close" aria-label="Close" onClick={onClose}>
            <X size={16} />
          </button>
        </div>
        <div className="theme-modal-body">
          {tab === "browse" ? (
            <div className="theme-modal-browse">
              {customThemes.length > 0 && (
                <div className="theme-modal-section">
                  <div className="theme-modal-section-label">Your Themes</div>
                  <div className="theme-modal-theme-grid">
                    {customThemes.map((custom) => (
                      <div
                        key={custom.id}
                        role="button"
                        tabIndex={0}
                        data-theme-id={custom.id}
                        className={`theme-modal-card${custom.id === theme ? " selected" : ""}`}
                        onClick={() => useSettingsStore.getState().setTheme(custom.id)}
                      >
                        <ThemePreview colors={previewColors(custom.data.ui)} />
                        <div className="settings-theme-info">
                          <span className="settings-theme-name">{custom.name}</span>
                          <span className="settings-theme-desc">{custom.source === "community" ? "Community" : "Custom"}</span>
                        </div>
                        <div className="custom-theme-actions">
                          <button
                            className="custom-theme-action-btn"
                            onClick={(e) => {
                              e.stopPropagation();
                              edit(custom);
                            }}
                          >
                            Edit
                          </button>
                          <button
                            className="custom-theme-action-btn delete"
                            onClick={(e) => {
                              e.stopPropagation();
                              void remove(custom);
                            }}
                          >
                            Delete
                          </button>
                        </div>
                      </div>
                    ))}
                  </div>
                </div>
              )}
              <div className="theme-modal-section">
                <div className="theme-modal-section-label">Community Themes</div>
                <CommunityThemeBrowser />
              </div>
            </div>
          ) : editing ? (
            <ThemeEditor
              key={editing.theme?.id ?? editing.baseId}
              request={editing}
              onClose={() => {
                setEditing(null);
                setTab("browse");
              }}
              onSave={onClose}
            />
          ) : (
            <p className="theme-modal-editor-empty">Select a theme to customize, or pick one from the Browse tab.</p>
          )}
        </div>
      </div>
    </div>
  );
}
