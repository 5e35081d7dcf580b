import { ArrowLeftRight, Moon, Palette, Sun } from "lucide-react";
import { lazy, Suspense, useMemo, useState } from "react";
import { useShallow } from "zustand/react/shallow";
import { useSettingsStore } from "../../stores/settingsStore";
import { useThemeStore, type CustomTheme } from "../../stores/themeStore";
import { builtInThemeCards, previewColors } from "../../themes/builtInThemeCards";
import { builtInThemes } from "../../themes/builtInThemes";
import { isDarkColor } from "../../themes/colors";
import type { EditRequest } from "../themes/editRequest";
import { ThemePreview } from "../themes/ThemePreview";

const ThemeManager = lazy(() => import("../themes/ThemeManager").then((m) => ({ default: m.ThemeManager })));

interface Card {
  id: string;
  name: string;
  description: string;
  colors: string[];
  custom?: CustomTheme;
}

/** The secondary theme's name and darkness: from its card, else its custom theme, else its id (dark). */
export function describeTheme(themeId: string, customThemes: readonly CustomTheme[]): { name: string; dark: boolean } {
  const card = builtInThemeCards.find((c) => c.id === themeId);
  if (card) return { name: card.name, dark: isDarkColor(card.colors[0]) };
  const custom = customThemes.find((t) => t.id === themeId);
  if (custom) return { name: custom.name, dark: isDarkColor(custom.data.ui.bgPrimary) };
  return { name: themeId, dark: true };
}

export function ThemeSection({ heading }: { heading: string }) {
  const { theme, secondaryTheme } = useSettingsStore(useShallow((s) => ({ theme: s.theme, secondaryTheme: s.secondaryTheme })));
  const customThemes = useThemeStore((s) => s.customThemes);
  const [manager, setManager] = useState<{ request: EditRequest | null } | null>(null);

  const cards: Card[] = useMemo(
    () => [
      ...builtInThemeCards,
      ...[...customThemes]
        .sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0))
        .map((t) => ({ id: t.id, name: t.name, description: "Custom theme", colors: previewColors(t.data.ui), custom: t })),
    ],
    [customThemes],
  );
  const secondary = secondaryTheme ? describeTheme(secondaryTheme, customThemes) : null;

  const choose = (id: string) => {
    if (id === theme || id === secondaryTheme) return;
    const store = useSettingsStore.getState();
    if (!secondaryTheme) store.setSecondaryTheme(theme);
    store.setTheme(id);
  };

  const edit = (card: Card) => {
    const request: EditRequest = card.custom
      ? { baseData: card.custom.data, baseName: card.custom.name, baseId: card.custom.basedOn, theme: card.custom }
      : { baseData: builtInThemes[card.id], baseName: card.name, baseId: card.id };
    setManager({ request });
  };

  return (
    <>
      <div className="settings-theme-header">
        <h3>{heading}</h3>
        {secondary && (
          <button className="settings-theme-switch-btn" onClick={() => useSettingsStore.getState().toggleTheme()}>
            <ArrowLeftRight size={14} />
            <span className="settings-theme-switch-label">Switch to {secondary.name}</span>
            {secondary.dark ? <Moon size={14} /> : <Sun size={14} />}
          </button>
        )}
      </div>
      <div className="settings-theme-grid">
        {cards.map((card) => {
          const active = card.id === theme;
          const alt = card.id === secondaryTheme;
          return (
            <div
              key={card.id}
              role="button"
              tabIndex={0}
              data-theme-id={card.id}
              className={`settings-theme-card${active ? " selected" : ""}${alt ? " secondary" : ""}`}
              onClick={() => choose(card.id)}
            >
              <ThemePreview colors={card.colors} />
              <div className="settings-theme-info">
                <span className="settings-theme-name">{card.name}</span>
                <span className="settings-theme-desc">{card.description}</span>
              </div>
              {active && <span className="settings-theme-badge">Active</span>}
              {alt && <span className="settings-theme-badge secondary">Alt</span>}
              {active && (
                <button
                  className="settings-theme-edit-btn"
                  title={card.custom ? "Edit" : "Customize"}
                  onClick={(event) => {
                    event.stopPropagation();
                    edit(card);
                  }}
                >
                  {card.custom ? "Edit" : "Customize"}
                </button>
              )}
            </div>
          );
        })}
        <div
          role="button"
          tabIndex={0}
          className="settings-theme-card additional-theme-card"
          onClick={() => setManager({ request: null })}
        >
          <div className="additional-theme-placeholder">
            <Palette size={22} />
          </div>
          <div className="settings-theme-info">
            <span className="settings-theme-name">Additional themes</span>
            <span className="settings-theme-desc">Community &amp; custom</span>
          </div>
        </div>
      </div>
      {manager && (
        <Suspense fallback={null}>
          <ThemeManager request={manager.request} onClose={() => setManager(null)} />
        </Suspense>
      )}
    </>
  );
}
