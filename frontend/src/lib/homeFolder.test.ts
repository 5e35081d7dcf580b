import { afterEach, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "../test/fakeShell";

let shell: FakeShell;
afterEach(() => shell.uninstall());

it("asks the shell for the home folder once and then knows it; a failed ask is asked again", async () => {
  vi.resetModules();
  shell = installFakeShell();
  let failing = true;
  shell.handle("plugin:path|resolve_directory", () => {
    if (failing) throw "no home";
    return "/home/u";
  });
  const { homeFolder, knownHomeFolder } = await import("./homeFolder");

  await expect(homeFolder()).rejects.toBe("no home");
  expect(knownHomeFolder()).toBeNull();

  failing = false;
  const both = Promise.all([homeFolder(), homeFolder()]);
  expect(knownHomeFolder()).toBeNull();
  expect(await both).toEqual(["/home/u", "/home/u"]);
  expect(knownHomeFolder()).toBe("/home/u");
  expect(await homeFolder()).toBe("/home/u");
  expect(shell.argsOf("plugin:path|resolve_directory")).toEqual([{ directory: "home" }, { directory: "home" }]);
});
