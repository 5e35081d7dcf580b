import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { AreaHost } from "../../app/area";
import { useSettingsStore } from "../../stores/settingsStore";
import { useThemeStore, type CustomTheme } from "../../stores/themeStore";
import { settle, useFakeShell } from "../../test/fakeShell";
import { builtInThemes } from "../../themes/builtInThemes";
import { themesArea } from ".";

const fixture = useFakeShell("main");
const steps: Record<string, (() => unknown)[]> = {};
const host: AreaHost = {
  window: { dedicated: false, notes: false },
  addStartupStep: (stage, step) => void (steps[stage] ??= []).push(step),
  openCommandPalette: () => {},
  toggleSidebar: () => {},
};
const bgPrimary = () => document.documentElement.style.getPropertyValue("--bg-primary");

function theme(id: string, background: string): CustomTheme {
  const data = structuredClone(builtInThemes.nord);
  data.ui.bgPrimary = background;
  return { id, name: id, source: "custom", basedOn: "nord", createdAt: "t", updatedAt: "t", data };
}

let area: ReturnType<typeof themesArea>;
let stored: CustomTheme[];

beforeEach(() => {
  stored = [];
  fixture.shell.handle("get_custom_themes", () => stored);
  useThemeStore.setState({ customThemes: [] });
  useSettingsStore.setState({ theme: "nord" });
  for (const stage of Object.keys(steps)) delete steps[stage];
  area = themesArea();
  area.activate(host);
});
afterEach(() => {
  area.dispose();
  document.documentElement.removeAttribute("style");
});

describe("custom themes made in another window", () => {
  it("an active theme this window does not know is read and shown at once", async () => {
    stored = [theme("new", "#123456")];
    useSettingsStore.setState({ theme: "new" }); // as a reload after the other window's notice
    await settle();
    expect(fixture.shell.argsOf("get_custom_themes")).toHaveLength(1);
    expect(bgPrimary()).toBe("#123456");
  });

  it("a notice while a custom theme is active reads its edited colours", async () => {
    stored = [theme("mine", "#111111")];
    useThemeStore.setState({ customThemes: stored });
    useSettingsStore.setState({ theme: "mine" });
    await settle();
    stored = [theme("mine", "#222222")];
    fixture.shell.deliver("settings-changed", { source: "project-x" });
    await settle();
    expect(bgPrimary()).toBe("#222222");
  });

  it.each([
    ["a built-in theme becomes active", () => useSettingsStore.setState({ theme: "dracula" })],
    ["this window's own notice", () => fixture.shell.deliver("settings-changed", { source: "main" })],
  ])("nothing is read when %s", async (_, act) => {
    useThemeStore.setState({ customThemes: [theme("mine", "#111111")] });
    useSettingsStore.setState({ theme: "mine" });
    act();
    await settle();
    expect(fixture.shell.argsOf("get_custom_themes")).toHaveLength(0);
  });
});

describe("start-up", () => {
  it("shows the stored custom theme once the custom themes are read, without writing the settings back", async () => {
    stored = [theme("mine", "#0a0b0c")];
    useSettingsStore.setState({ theme: "mine" });
    for (const stage of ["withStores", "afterStores"]) for (const step of steps[stage] ?? []) await step();
    await settle();
    expect(bgPrimary()).toBe("#0a0b0c");
    expect(fixture.shell.argsOf("save_settings")).toHaveLength(0);
  });
});
