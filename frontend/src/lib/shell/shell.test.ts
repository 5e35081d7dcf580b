import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeShell, settle, type FakeShell } from "../../test/fakeShell";
import { isInShell, isLinux } from "../env";
import * as app from "./app";
import { convertFileSrc, invoke } from "./core";
import * as dialog from "./dialog";
import { emit, emitTo, listen } from "./event";
import * as opener from "./opener";
import * as path from "./path";
import * as proc from "./process";
import { DRAG_DROP, PLUGIN_COMMANDS, UPDATER_PROGRESS, WINDOW_MOVED, WINDOW_RESIZED } from "./protocol";
import * as updater from "./updater";
import { onDragDropEvent } from "./webview";
import { ShellWindow, getCurrentWindow, getWindowByLabel } from "./window";

let shell: FakeShell;

beforeEach(() => {
  shell = installFakeShell("project-1234abcd-1");
});
afterEach(() => shell.uninstall());

describe("plugin calls", () => {
  const win = () => getCurrentWindow();
  it.each([
    // [call, command, arguments, answer, result]
    ["outerPosition", () => win().outerPosition(), "plugin:window|outer_position", { label: "project-1234abcd-1" }, { x: -5, y: 40 }, { x: -5, y: 40 }],
    ["innerPosition", () => win().innerPosition(), "plugin:window|inner_position", { label: "project-1234abcd-1" }, { x: 0, y: 28 }, { x: 0, y: 28 }],
    ["outerSize", () => win().outerSize(), "plugin:window|outer_size", { label: "project-1234abcd-1" }, { width: 2400, height: 1600 }, { width: 2400, height: 1600 }],
    ["isMaximized", () => win().isMaximized(), "plugin:window|is_maximized", { label: "project-1234abcd-1" }, true, true],
    ["setTitle", () => win().setTitle("Work / api"), "plugin:window|set_title", { label: "project-1234abcd-1", value: "Work / api" }, null, undefined],
    ["show", () => new ShellWindow("ghost-9").show(), "plugin:window|show", { label: "ghost-9" }, null, undefined],
    ["hide", () => win().hide(), "plugin:window|hide", { label: "project-1234abcd-1" }, null, undefined],
    ["setPosition", () => win().setPosition({ x: 10, y: -20 }), "plugin:window|set_position", { label: "project-1234abcd-1", value: { x: 10, y: -20 } }, null, undefined],
    ["setIgnoreCursorEvents", () => new ShellWindow("ghost-9").setIgnoreCursorEvents(true), "plugin:window|set_ignore_cursor_events", { label: "ghost-9", value: true }, null, undefined],
    ["ask", () => dialog.ask("Delete?", { title: "Confirm Delete", kind: "warning" }), "plugin:dialog|ask", { message: "Delete?", title: "Confirm Delete", kind: "warning" }, false, false],
    ["confirm", () => dialog.confirm("Continue?", { title: "Unusual Location" }), "plugin:dialog|confirm", { message: "Continue?", title: "Unusual Location" }, true, true],
    ["message", () => dialog.message("Done"), "plugin:dialog|message", { message: "Done" }, null, undefined],
    ["open a folder", () => dialog.open({ directory: true, title: "Pick", defaultPath: "/home/u" }), "plugin:dialog|open", { title: "Pick", defaultPath: "/home/u", directory: true, multiple: false }, "/home/u/src", "/home/u/src"],
    ["open files", () => dialog.open({ multiple: true }), "plugin:dialog|open", { directory: false, multiple: true }, null, null],
    ["homeDir", () => path.homeDir(), "plugin:path|resolve_directory", { directory: "home" }, "/home/u", "/home/u"],
    ["appDataDir", () => path.appDataDir(), "plugin:path|resolve_directory", { directory: "appData" }, "/home/u/.local/share/q", "/home/u/.local/share/q"],
    ["getVersion", () => app.getVersion(), "plugin:app|version", {}, "1.2.3", "1.2.3"],
    ["relaunch", () => proc.relaunch(), "plugin:process|restart", {}, null, undefined],
    ["openUrl", () => opener.openUrl("https://example.org/x"), "plugin:shell|open", { path: "https://example.org/x" }, null, undefined],
    ["check without update", () => updater.check(), "plugin:updater|check", {}, null, null],
  ])("%s calls %s", async (_, call, cmd, args, answer, result) => {
    shell.handle(cmd, () => answer);
    await expect(call()).resolves.toEqual(result);
    expect(shell.calls).toEqual([{ cmd, args }]);
    expect(PLUGIN_COMMANDS).toContain(cmd);
  });

  it("hands a rejection on as the error text", async () => {
    shell.handle("plugin:window|hide", () => {
      throw "Command plugin:window|hide not allowed by ACL";
    });
    await expect(getCurrentWindow().hide()).rejects.toBe("Command plugin:window|hide not allowed by ACL");
  });

  it("finds another window only when it is open", async () => {
    shell.handle("plugin:window|get_all_windows", () => ["main", "ghost-7"]);
    expect((await getWindowByLabel("ghost-7"))?.label).toBe("ghost-7");
    expect(await getWindowByLabel("ghost-8")).toBeNull();
  });
});

describe("events", () => {
  it("emit reaches this page's own listeners; emitTo only the named window", async () => {
    const heard: unknown[] = [];
    const stop = await listen<{ source: string }>("projects-changed", (e) => void heard.push(e.payload));
    await emit("projects-changed", { source: "main" });
    await emitTo("main", "projects-changed", { source: "x" });
    await emitTo("project-1234abcd-1", "projects-changed", { source: "y" });
    await settle();
    expect(heard).toEqual([{ source: "main" }, { source: "y" }]);
    expect(shell.argsOf("plugin:event|emit_to")[0]).toEqual({ target: "main", event: "projects-changed", payload: { source: "x" } });
    stop();
    expect(shell.listenerCount("projects-changed")).toBe(0);
  });

  it("passes window moves and resizes addressed to this window", async () => {
    const moves: unknown[] = [];
    const sizes: unknown[] = [];
    await getCurrentWindow().onMoved((p) => moves.push(p));
    await getCurrentWindow().onResized((s) => sizes.push(s));
    shell.deliver(WINDOW_MOVED, { x: 3, y: 4 }, "project-1234abcd-1");
    shell.deliver(WINDOW_MOVED, { x: 9, y: 9 }, "main");
    shell.deliver(WINDOW_RESIZED, { width: 800, height: 600 }, "project-1234abcd-1");
    expect(moves).toEqual([{ x: 3, y: 4 }]);
    expect(sizes).toEqual([{ width: 800, height: 600 }]);
  });

  it("passes file drags over the web view", async () => {
    const seen: unknown[] = [];
    await onDragDropEvent((e) => seen.push(e));
    shell.deliver(DRAG_DROP, { type: "enter", paths: ["/tmp/a b.txt"], position: { x: 10, y: 20 } }, "project-1234abcd-1");
    shell.deliver(DRAG_DROP, { type: "leave" }, "project-1234abcd-1");
    expect(seen).toEqual([{ type: "enter", paths: ["/tmp/a b.txt"], position: { x: 10, y: 20 } }, { type: "leave" }]);
  });
});

describe("updater", () => {
  it("reports the download's own progress and stops listening when installed", async () => {
    shell.handle("plugin:updater|check", () => ({ rid: 7, version: "1.3.0", currentVersion: "1.2.3", body: null }));
    shell.handle("plugin:updater|download_and_install", ({ rid }) => {
      const to = "project-1234abcd-1";
      shell.deliver(UPDATER_PROGRESS, { rid, event: "Started", data: { contentLength: 100 } }, to);
      shell.deliver(UPDATER_PROGRESS, { rid: 99, event: "Progress", data: { chunkLength: 1 } }, to);
      shell.deliver(UPDATER_PROGRESS, { rid, event: "Progress", data: { chunkLength: 60 } }, to);
      shell.deliver(UPDATER_PROGRESS, { rid, event: "Finished" }, to);
      return null;
    });
    const update = (await updater.check())!;
    expect(update.version).toBe("1.3.0");
    expect(update.body).toBeUndefined();
    const events: unknown[] = [];
    await update.downloadAndInstall((e) => events.push(e));
    expect(events).toEqual([
      { event: "Started", data: { contentLength: 100 } },
      { event: "Progress", data: { chunkLength: 60 } },
      { event: "Finished" },
    ]);
    expect(shell.argsOf("plugin:updater|download_and_install")).toEqual([{ rid: 7 }]);
    expect(shell.listenerCount(UPDATER_PROGRESS)).toBe(0);
  });
});

describe("outside the shell", () => {
  beforeEach(() => shell.uninstall());

  it("reports no shell and refuses calls with a text", async () => {
    expect(isInShell()).toBe(false);
    await expect(invoke("list_projects")).rejects.toBe("Not running inside the desktop shell");
    await expect(listen("x", () => {})).rejects.toBeTypeOf("string");
    expect(convertFileSrc("/tmp/a b.png")).toBe("asset://localhost/%2Ftmp%2Fa%20b.png");
  });
});

describe("isLinux", () => {
  it.each([
    ["Linux x86_64", true],
    ["MacIntel", false],
    ["Win32", false],
  ])("%s → %s", (platform, expected) => {
    const original = Object.getOwnPropertyDescriptor(Navigator.prototype, "platform")!;
    Object.defineProperty(navigator, "platform", { value: platform, configurable: true });
    try {
      expect(isLinux()).toBe(expected);
    } finally {
      delete (navigator as { platform?: string }).platform;
      Object.defineProperty(Navigator.prototype, "platform", original);
    }
  });
});
