import { GHOST_THEME_VARIABLES as THEME_VARIABLES } from "./ghostThemeVariables";
import "./ghostView.css";


// Draws the dragged tab's preview in a ghost window, without React: the
// window is short-lived and must appear at once under the cursor.
export function renderGhostView(params: URLSearchParams, container: HTMLElement): void {
  const root = document.documentElement;
  const theme = params.get("ghostTheme");
  if (theme) root.setAttribute("data-theme", theme);

  const cssVars = params.get("ghostCssVars");
  if (cssVars) {
    cssVars.split(",").forEach((value, i) => {
      const name = THEME_VARIABLES[i];
      if (name && value) root.style.setProperty(name, value);
    });
  }

  // The window itself is transparent; only the tab shows.
  for (const el of [root, document.body, container]) {
    el.style.setProperty("background", "transparent", "important");
  }

  const ghost = document.createElement("div");
  ghost.className = "tab-drag-ghost";
  const tab = document.createElement("div");
  tab.className = "tab";
  const color = params.get("ghostColor");
  if (color) tab.style.setProperty("--group-color", color);
  const index = document.createElement("span");
  index.className = "tab-index";
  index.textContent = params.get("ghostIndex") ?? "";
  const name = document.createElement("span");
  name.className = "tab-name";
  name.textContent = params.get("ghostName") ?? "";
  tab.append(index, name);
  ghost.append(tab);
  container.append(ghost);
}
