import { describe, expect, it } from "vitest";
import { installedOnly } from "./installedFonts";

const DEFAULT_LIST = '"SF Mono", "Monaco", "Inconsolata", "Fira Code", monospace';

describe("installedOnly", () => {
  const installed = ["DejaVu Sans Mono", "Fira Code", "Noto Mono"];
  it.each([
    ["the default list on a machine without its fonts", DEFAULT_LIST, ["DejaVu Sans Mono"], "monospace"],
    ["an installed family keeps its place first", DEFAULT_LIST, installed, '"Fira Code", monospace'],
    ["the user's choice stays first, names compared without case", "'noto mono', Monaco, monospace", installed, "'noto mono', monospace"],
    ["unquoted names of several words", "Noto  Mono, serif", installed, "Noto  Mono, serif"],
    ["a quoted generic name is a family name", '"monospace", "Fira Code"', installed, '"Fira Code"'],
    ["commas inside quotes", '"Odd, Name", Fira Code', ["Odd, Name", "Fira Code"], '"Odd, Name", Fira Code'],
    ["nothing left", '"SF Mono"', installed, "monospace"],
  ])("%s", (_what, list, fonts, expected) => {
    expect(installedOnly(list, fonts)).toBe(expected);
  });

  it("leaves the list as it is when the machine's fonts are not known", () => {
    expect(installedOnly(DEFAULT_LIST, undefined)).toBe(DEFAULT_LIST);
  });
});
