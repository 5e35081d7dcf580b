import { describe, expect, it } from "vitest";
import { editorLanguage, fileCount, insertionShare, shortFilePath, statusClassName, statusLetter, steppedFile, withAlpha } from "./changeFormat";

describe("change format", () => {
  it.each([
    ["added", "A", "status-added"],
    ["untracked", "A", "status-added"],
    ["deleted", "D", "status-deleted"],
    ["renamed", "R", "status-renamed"],
    ["binary", "B", "status-binary"],
    ["modified", "M", "status-modified"],
    ["anything", "M", "status-modified"],
  ])("status %s: badge %s, class %s", (status, letter, className) => {
    expect(statusLetter(status)).toBe(letter);
    expect(statusClassName(status)).toBe(className);
  });

  it.each([
    ["src/components/app/view.ts", "app/view.ts"],
    ["src/view.ts", "src/view.ts"],
    ["view.ts", "view.ts"],
    ["dir with space/sub dir/ä ö.txt", "sub dir/ä ö.txt"],
  ])("shortFilePath(%j) is %j", (path, short) => {
    expect(shortFilePath(path)).toBe(short);
  });

  it.each([
    [0, "0 files"],
    [1, "1 file"],
    [5, "5 files"],
  ])("fileCount(%i)", (n, text) => expect(fileCount(n)).toBe(text));

  it.each([
    [5, 0, 100],
    [0, 0, 50],
    [1, 3, 25],
  ])("insertionShare(%i, %i) is %i", (ins, del, share) => expect(insertionShare(ins, del)).toBe(share));

  it.each([
    [null, 1, "a"],
    [null, -1, "a"],
    ["a", -1, "a"],
    ["a", 1, "b"],
    ["c", 1, "c"],
    ["c", -1, "b"],
    ["gone", 1, "a"],
  ] as const)("from %j a step of %i selects %j", (selected, step, expected) => {
    expect(steppedFile(["a", "b", "c"], selected, step)).toBe(expected);
  });

  it.each([
    ["vue", "html"],
    ["toml", "ini"],
    ["ocaml", "plaintext"],
    ["typescript", "typescript"],
  ])("the editor shows %s as %s", (id, shown) => expect(editorLanguage(id)).toBe(shown));

  it.each([
    ["#a6e3a1", 0.12, "#a6e3a11f"],
    ["#a6e3a1", 0.18, "#a6e3a12e"],
    ["#a6e3a1", 0.22, "#a6e3a138"],
    ["#a6e3a1", 0.3, "#a6e3a14d"],
    ["rgb(1, 2, 3)", 0.3, "rgb(1, 2, 3)"],
    ["#abc", 0.3, "#abc"],
  ])("withAlpha(%s, %f) is %s", (color, alpha, result) => expect(withAlpha(color, alpha)).toBe(result));
});
