import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useFakeShell, settle } from "../test/fakeShell";
import { resolveTerminalTheme } from "../themes/applyTheme";
import { builtInThemes } from "../themes/builtInThemes";
import type { CommunityScheme } from "../themes/communitySchemes";
import { useSettingsStore } from "./settingsStore";
import { COMMUNITY_LISTING_URL, isSchemeInstalled, useThemeStore, type CustomTheme } from "./themeStore";

vi.mock("virtual:community-schemes", () => ({
  default: [{ name: "Bundled", terminal: { background: "#000000" } }],
}));

const fixture = useFakeShell();
const store = () => useThemeStore.getState();

function customTheme(id: string, overrides: Partial<CustomTheme> = {}): CustomTheme {
  return {
    id, name: id, source: "custom", basedOn: "nord", createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt: "2026-01-01T00:00:00.000Z", data: structuredClone(builtInThemes.nord), ...overrides,
  };
}

const scheme = (name: string): CommunityScheme => ({ name, terminal: { ...builtInThemes.dracula.terminal } });

beforeEach(() => {
  useThemeStore.setState({ customThemes: [], communityThemes: [] });
});

describe("custom themes", () => {
  it("loads a list answer, and an empty list for anything else", async () => {
    fixture.shell.handle("get_custom_themes", () => [customTheme("a")]);
    await store().loadCustomThemes();
    expect(store().customThemes.map((t) => t.id)).toEqual(["a"]);
    fixture.shell.handle("get_custom_themes", () => ({ not: "a list" }));
    await store().loadCustomThemes();
    expect(store().customThemes).toEqual([]);
  });

  it("keeps the list when loading fails", async () => {
    useThemeStore.setState({ customThemes: [customTheme("kept")] });
    fixture.shell.handle("get_custom_themes", () => {
      throw "store closed";
    });
    await store().loadCustomThemes();
    expect(store().customThemes.map((t) => t.id)).toEqual(["kept"]);
    expect(fixture.errors).toHaveBeenCalledWith("Failed to load custom themes:", "store closed");
  });

  it("saves in place or appends, deletes, and writes the whole list each time", async () => {
    await store().saveCustomTheme(customTheme("a"));
    await store().saveCustomTheme(customTheme("b"));
    await store().saveCustomTheme(customTheme("a", { name: "renamed" }));
    await store().deleteCustomTheme("b");
    const written = fixture.shell.argsOf("save_custom_themes").map((a) => a.themes.map((t: CustomTheme) => t.name));
    expect(written).toEqual([["a"], ["a", "b"], ["renamed", "b"], ["renamed"]]);
  });

  it("keeps a change in memory when the write fails", async () => {
    fixture.shell.handle("save_custom_themes", () => {
      throw "disk full";
    });
    await store().saveCustomTheme(customTheme("a"));
    expect(store().customThemes).toHaveLength(1);
    expect(fixture.errors).toHaveBeenCalledWith("Failed to persist custom themes:", "disk full");
  });

  it("lookups answer built-in, then custom themes, and reach the terminals", async () => {
    const mine = customTheme("mine", { data: { ...structuredClone(builtInThemes.nord), terminal: { ...builtInThemes.nord.terminal, red: "#123456" } } });
    await store().saveCustomTheme(mine);
    expect(store().getThemeData("dracula")).toBe(builtInThemes.dracula);
    expect(store().getThemeData("mine")).toBe(mine.data);
    expect(store().getThemeData("gone")).toBeUndefined();
    expect(resolveTerminalTheme("mine").red).toBe("#123456");
  });
});

describe("community collection", () => {
  it("loads the bundled collection", async () => {
    await store().loadCommunityThemes();
    expect(store().communityThemes.map((s) => s.name)).toEqual(["Bundled"]);
  });

  it("installs a scheme as the active theme, stored before the settings notice goes out", async () => {
    const installed = await store().installCommunityScheme(scheme("Dracula+"));
    await settle();
    expect(installed).toMatchObject({ name: "Dracula+", basedOn: "Dracula+", source: "community" });
    expect(installed.createdAt).toBe(installed.updatedAt);
    expect(installed.data.ui.bgPrimary).toBe(builtInThemes.dracula.terminal.background);
    expect(useSettingsStore.getState().theme).toBe(installed.id);
    expect(isSchemeInstalled(store().customThemes, "Dracula+")).toBe(true);
    expect(isSchemeInstalled(store().customThemes, "Dracula")).toBe(false);
    const sequence = fixture.shell.sequence();
    expect(sequence.indexOf("save_custom_themes")).toBeLessThan(sequence.indexOf("emit:settings-changed"));
  });

  it("counts only community themes as installed schemes", () => {
    expect(isSchemeInstalled([customTheme("x", { basedOn: "Nord" })], "Nord")).toBe(false);
  });
});

describe("refreshing the community collection", () => {
  const fetchMock = vi.fn();
  const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });
  const file = (name: string, red = "#ff0000") => ({
    ...Object.fromEntries(Object.entries(builtInThemes.nord.terminal).filter(([k]) => !["cursor", "cursorAccent", "selectionForeground"].includes(k))),
    name, red,
  });

  beforeEach(() => {
    vi.stubGlobal("fetch", fetchMock);
    fetchMock.mockReset();
    useThemeStore.setState({ communityThemes: [scheme("Previous")] });
  });
  afterEach(() => vi.unstubAllGlobals());

  it("asks the listing with the API header, keeps the good downloads and sorts them", async () => {
    const files: Record<string, unknown> = { "b.json": file("beta"), "a.json": file("Alpha"), "bad.json": file("Bad", "red") };
    fetchMock.mockImplementation(async (url: string) => {
      if (url === COMMUNITY_LISTING_URL) {
        return json([...Object.keys(files), "missing.json", "README.md"].map((name) => ({ name, download_url: `https://raw/${name}` })));
      }
      const name = url.slice("https://raw/".length);
      if (name === "README.md") throw new Error("not a scheme: must not be fetched");
      return name in files ? json(files[name]) : json({}, 404);
    });
    await store().refreshCommunityThemes();
    expect(fetchMock.mock.calls[0][1]).toEqual({ headers: { Accept: "application/vnd.github.v3+json" } });
    expect(fetchMock).toHaveBeenCalledTimes(5);
    expect(store().communityThemes.map((s) => s.name)).toEqual(["Alpha", "beta"]);
  });

  it.each([
    ["a refused listing", () => json({ message: "rate limited" }, 403), "GitHub API: 403"],
    ["no network", () => Promise.reject(new TypeError("Load failed")), "Load failed"],
  ])("%s leaves the list unchanged and logs the failure", async (_, answer, text) => {
    fetchMock.mockImplementation(answer);
    await store().refreshCommunityThemes();
    expect(store().communityThemes.map((s) => s.name)).toEqual(["Previous"]);
    expect(fixture.errors).toHaveBeenCalledWith("Failed to refresh community themes:", expect.objectContaining({ message: text }));
  });

  it("downloads in batches of 20 with a pause between them", async () => {
    vi.useFakeTimers();
    try {
      const names = Array.from({ length: 45 }, (_, i) => `s${i}.json`);
      fetchMock.mockImplementation(async (url: string) =>
        url === COMMUNITY_LISTING_URL ? json(names.map((name) => ({ name, download_url: name }))) : json(file(url)),
      );
      const refresh = store().refreshCommunityThemes();
      await vi.advanceTimersByTimeAsync(0);
      expect(fetchMock).toHaveBeenCalledTimes(1 + 20);
      await vi.advanceTimersByTimeAsync(99);
      expect(fetchMock).toHaveBeenCalledTimes(1 + 20);
      await vi.advanceTimersByTimeAsync(1);
      expect(fetchMock).toHaveBeenCalledTimes(1 + 40);
      await vi.advanceTimersByTimeAsync(100);
      await refresh;
      expect(fetchMock).toHaveBeenCalledTimes(1 + 45);
      expect(store().communityThemes).toHaveLength(45);
    } finally {
      vi.useRealTimers();
    }
  });
});
