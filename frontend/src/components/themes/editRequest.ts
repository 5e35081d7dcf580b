import type { CustomTheme } from "../../stores/themeStore";
import type { ThemeData } from "../../themes/builtInThemes";

/** What the theme editor starts from: a theme's colours, its name and base id, and the custom theme when one is edited. */
export interface EditRequest {
  baseData: ThemeData;
  baseName: string;
  baseId: string;
  theme?: CustomTheme;
}
