import { describe, expect, it } from "vitest";
import { useFakeShell } from "../../test/fakeShell";
import { confirmClosePane, copyAllOutput, currentFolder, paneWorkingFolder, relativeWorkingDir, runPaneCommand } from "./paneActions";

describe("working folders", () => {
  it.each([
    ["/src/app", undefined, "/src/app"],
    ["/src/app", "", "/src/app"],
    ["/src/app", "web", "/src/app/web"],
    ["/src/app/", "/web//ui/", "/src/app/web/ui/"],
  ])("root %s with %j runs in %s", (root, dir, folder) => {
    expect(paneWorkingFolder(root, dir)).toBe(folder);
  });

  it.each([
    ["/src/app", "/src/app", ""],
    ["/src/app/", "/src/app/", ""],
    ["/src/app", "/src/app/web/ui", "web/ui"],
    ["/src/app", "/src/app/web/", "web"],
    ["/src/app", "/src/app-old", null],
    ["/src/app", "/src", null],
    ["/src/app", "/elsewhere", null],
  ])("root %s, chosen %s → %j", (root, chosen, relative) => {
    expect(relativeWorkingDir(root, chosen)).toBe(relative);
  });
});

describe("session actions", () => {
  const fake = useFakeShell();

  it("copies the output without its control sequences; nothing for an empty scrollback", async () => {
    fake.shell.handle("pty_get_scrollback", () => "\x1b[32m$\x1b[0m echo hi\r\nhi\r\n");
    await copyAllOutput("t-p");
    expect(fake.shell.argsOf("clipboard_write")).toEqual([{ text: "$ echo hi\r\nhi\r\n" }]);
    fake.shell.handle("pty_get_scrollback", () => "");
    await copyAllOutput("t-p");
    expect(fake.shell.argsOf("clipboard_write")).toHaveLength(1);
  });

  it("the current folder is the shell's, else the pane's", async () => {
    fake.shell.handle("pty_get_cwd", () => "/src/app/sub");
    expect(await currentFolder("s", "/src/app")).toBe("/src/app/sub");
    fake.shell.handle("pty_get_cwd", () => null);
    expect(await currentFolder("s", "/src/app")).toBe("/src/app");
    fake.shell.handle("pty_get_cwd", () => {
      throw "Session s not found";
    });
    expect(await currentFolder("s", "/src/app")).toBe("/src/app");
  });

  it("runs a command at once when nothing runs, with the given line end", async () => {
    fake.shell.handle("pty_has_running_process", () => false);
    expect(await runPaneCommand("s", "npm test", "\r")).toBe(true);
    expect(fake.shell.argsOf("pty_write")).toEqual([{ sessionId: "s", data: "npm test\r" }]);
    expect(fake.shell.argsOf("plugin:dialog|ask")).toEqual([]);
  });

  it("interrupts a running process only after the user agreed", async () => {
    fake.shell.handle("pty_has_running_process", () => true);
    fake.shell.handle("plugin:dialog|ask", () => false);
    expect(await runPaneCommand("s", "make", "\n")).toBe(false);
    expect(fake.shell.argsOf("pty_write")).toEqual([]);

    fake.shell.handle("plugin:dialog|ask", () => true);
    expect(await runPaneCommand("s", "make", "\n")).toBe(true);
    expect(fake.shell.argsOf("plugin:dialog|ask")[1]).toEqual({
      message: "This will interrupt the running process. Continue?",
      title: "Run Command",
      kind: "warning",
    });
    expect(fake.shell.argsOf("pty_write").map((a) => a.data)).toEqual(["\x03", "make\n"]);
  });

  it("closing asks only while a process runs; a failed check closes", async () => {
    fake.shell.handle("pty_has_running_process", () => false);
    expect(await confirmClosePane("s")).toBe(true);
    fake.shell.handle("pty_has_running_process", () => true);
    fake.shell.handle("plugin:dialog|ask", () => false);
    expect(await confirmClosePane("s")).toBe(false);
    expect(fake.shell.argsOf("plugin:dialog|ask")[0]).toEqual({
      message: "A process is still running in this pane. Close anyway?",
      title: "Close Pane",
      kind: "warning",
    });
    fake.shell.handle("pty_has_running_process", () => {
      throw "Session s not found";
    });
    expect(await confirmClosePane("s")).toBe(true);
    expect(fake.errors).toHaveBeenCalledWith("Failed to check process state:", "Session s not found");
  });
});
