import { describe, expect, it } from "vitest";
import { buildCollection, compareNamesIgnoringCase, schemeToTheme } from "./communitySchemes";

const file = {
  name: "Sample",
  black: "#000000", red: "#CC0000", green: "#00cc00", yellow: "#cccc00", blue: "#0000cc", purple: "#cc00cc",
  cyan: "#00cccc", white: "#cccccc", brightBlack: "#555555", brightRed: "#ff5555", brightGreen: "#55ff55",
  brightYellow: "#ffff55", brightBlue: "#5555ff", brightPurple: "#ff55ff", brightCyan: "#55ffff",
  brightWhite: "#ffffff", background: "#101010", foreground: "#e0e0e0", cursorColor: "#ff8800",
  selectionBackground: "#333333",
};
const without = (...keys: string[]) => Object.fromEntries(Object.entries(file).filter(([k]) => !keys.includes(k)));

describe("schemeToTheme", () => {
  it("maps every field and writes colours in lower case", () => {
    expect(schemeToTheme(file)).toEqual({
      name: "Sample",
      terminal: {
        background: "#101010", foreground: "#e0e0e0", cursor: "#ff8800", cursorAccent: "#101010",
        selectionBackground: "#333333", selectionForeground: "#e0e0e0", black: "#000000", red: "#cc0000",
        green: "#00cc00", yellow: "#cccc00", blue: "#0000cc", magenta: "#cc00cc", cyan: "#00cccc", white: "#cccccc",
        brightBlack: "#555555", brightRed: "#ff5555", brightGreen: "#55ff55", brightYellow: "#ffff55",
        brightBlue: "#5555ff", brightMagenta: "#ff55ff", brightCyan: "#55ffff", brightWhite: "#ffffff",
      },
    });
  });

  it.each([
    ["no cursor colour: the foreground", without("cursorColor"), { cursor: "#e0e0e0" }],
    ["no selection: the background", without("selectionBackground"), { selectionBackground: "#101010" }],
    ["magenta names instead of purple", { ...without("purple", "brightPurple"), magenta: "#aa00aa", brightMagenta: "#ff00ff" }, { magenta: "#aa00aa", brightMagenta: "#ff00ff" }],
    ["neither purple nor magenta", without("purple", "brightPurple"), { magenta: "#c678dd", brightMagenta: "#d6acff" }],
    ["purple wins over magenta", { ...file, magenta: "#111111" }, { magenta: "#cc00cc" }],
  ])("%s", (_, input, expected) => {
    expect(schemeToTheme(input)?.terminal).toMatchObject(expected);
  });

  it.each([
    ["a three-digit colour", { ...file, red: "#c00" }],
    ["a colour with alpha", { ...file, background: "#10101080" }],
    ["a colour name", { ...file, blue: "blue" }],
    ["markup instead of a colour", { ...file, foreground: "<img src=x>" }],
    ["a missing required colour", without("green")],
    ["a malformed cursor colour", { ...file, cursorColor: "#12345g" }],
    ["no name", without("name")],
    ["a blank name", { ...file, name: "  " }],
    ["not an object", ["#000000"]],
    ["nothing", null],
  ])("drops a scheme with %s", (_, input) => {
    expect(schemeToTheme(input)).toBeNull();
  });
});

describe("the bundled collection", () => {
  it("keeps the valid schemes, sorted by name without regard to case", () => {
    const names = ["zenburn", "Argonaut", "ayu", "Zenburned", "AyuLight", "Broken", "3024 Day", "_bad"];
    const files = names.map((name) => (name === "Broken" ? { ...file, name, red: "red" } : { ...file, name }));
    expect(buildCollection(files).map((s) => s.name)).toEqual(["3024 Day", "_bad", "Argonaut", "ayu", "AyuLight", "zenburn", "Zenburned"]);
  });

  it.each([
    ["a", "B", -1],
    ["B", "a", 1],
    ["abc", "ABC", 1],
    ["same", "same", 0],
  ])("compareNamesIgnoringCase(%s, %s) is %i", (a, b, sign) => {
    expect(Math.sign(compareNamesIgnoringCase(a, b))).toBe(sign);
  });
});
