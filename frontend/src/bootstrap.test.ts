import { act } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startPage } from "./bootstrap";
import { installFakeShell } from "./test/fakeShell";

// Each factory runs when the page first imports the module, so the counters
// tell whether the ghost path pulled in React or the application.
const loaded = vi.hoisted(() => ({ domClient: 0, app: 0 }));

vi.mock("react-dom/client", async (importOriginal) => {
  loaded.domClient += 1;
  const actual = await importOriginal<typeof import("react-dom/client")>();
  return { ...actual, createRoot: vi.fn(actual.createRoot) };
});
// xterm.js needs a real page; what matters here is where the view stands.
vi.mock("./components/terminal/TerminalPane", () => ({ TerminalPane: () => null }));
vi.mock("./App", async (importOriginal) => {
  loaded.app += 1;
  return importOriginal<typeof import("./App")>();
});

function freshRoot(): HTMLElement {
  document.body.innerHTML = '<div id="root"></div>';
  return document.getElementById("root")!;
}

describe("startPage", () => {
  beforeEach(() => {
    document.documentElement.removeAttribute("data-theme");
    document.documentElement.removeAttribute("style");
  });
  afterEach(() => {
    document.body.innerHTML = "";
  });

  it("draws only the drag ghost when the query has ghost, without loading React or App", async () => {
    const root = freshRoot();
    await startPage(
      "?ghost=true&ghostName=api%20server&ghostIndex=3&ghostColor=%23f87171" +
        "&ghostTheme=light&ghostCssVars=%23111111,,%23333333&notes=true",
      root,
    );

    const ghost = document.querySelector(".tab-drag-ghost");
    expect(ghost).not.toBeNull();
    expect(ghost!.querySelector(".tab-name")).toHaveTextContent("api server");
    expect(ghost!.querySelector(".tab-index")).toHaveTextContent("3");
    const tab = ghost!.querySelector<HTMLElement>(".tab")!;
    expect(tab.style.getPropertyValue("--group-color")).toBe("#f87171");

    const html = document.documentElement;
    expect(html.getAttribute("data-theme")).toBe("light");
    expect(html.style.getPropertyValue("--bg-primary")).toBe("#111111");
    expect(html.style.getPropertyValue("--bg-secondary")).toBe("");
    expect(html.style.getPropertyValue("--bg-tertiary")).toBe("#333333");

    expect(root.querySelector(".app")).toBeNull();
    expect(loaded.domClient).toBe(0);
    expect(loaded.app).toBe(0);
  });

  it("draws a ghost tab without colour or index when they are absent", async () => {
    const root = freshRoot();
    await startPage("?ghost=1&ghostName=web", root);
    const tab = document.querySelector<HTMLElement>(".tab-drag-ghost .tab")!;
    expect(tab.style.getPropertyValue("--group-color")).toBe("");
    expect(tab.querySelector(".tab-index")).toHaveTextContent("");
    expect(tab.querySelector(".tab-name")).toHaveTextContent("web");
    expect(document.documentElement.hasAttribute("data-theme")).toBe(false);
  });

  it("sends the window's first commands before react-dom is loaded, and renders the quick terminal's view at once", async () => {
    vi.resetModules();
    const fresh = await import("./bootstrap");
    const shell = installFakeShell("main");
    const domClientLoads = loaded.domClient;
    const loadsAtFirstCall: number[] = [];
    shell.handle("list_projects", () => {
      loadsAtFirstCall.push(loaded.domClient - domClientLoads);
      return [];
    });
    shell.handle("get_settings", () => ({ termsAcceptedAt: "2026-01-01T00:00:00.000Z" }));
    const root = freshRoot();
    let loadingShown = false;
    const watcher = new MutationObserver(() => (loadingShown ||= root.querySelector(".loading") !== null));
    watcher.observe(root, { childList: true, subtree: true });
    try {
      await act(async () => {
        await fresh.startPage("", root);
      });
      // (Development's strict mode starts the window once more as it re-runs effects.)
      expect(loadsAtFirstCall[0]).toBe(0);
      expect(loaded.domClient - domClientLoads).toBe(1);
      await vi.waitFor(() => expect(root.querySelector(".quick-terminal-card")).not.toBeNull());
      // The stores were answered and the views in before the first render.
      expect(loadingShown).toBe(false);
    } finally {
      watcher.disconnect();
      shell.uninstall();
    }
  });

  it("a notes window never fetches the views that hold terminals", async () => {
    vi.resetModules();
    const fresh = await import("./bootstrap");
    const root = freshRoot();
    await act(async () => {
      await fresh.startPage("?notes=true", root);
      await vi.dynamicImportSettled();
    });
    expect(root.querySelector(":scope > .app")).not.toBeNull();
    // The same module instances the fresh page started with.
    const { firstViewsLoaded } = await import("./app/firstViews");
    expect(firstViewsLoaded()).toBe(false);
  });

  it.each(["", "?project=abc&worktree=w1", "?notes=true"])(
    "mounts App on #root for the query %j",
    async (search) => {
      const root = freshRoot();
      await act(async () => {
        await startPage(search, root);
        // The views it loads on demand arrive within the test.
        await vi.dynamicImportSettled();
      });
      expect(root.querySelector(":scope > .app")).not.toBeNull();
      expect(document.querySelector(".tab-drag-ghost")).toBeNull();
      const { createRoot } = await import("react-dom/client");
      expect(createRoot).toHaveBeenLastCalledWith(root);
    },
  );
});
