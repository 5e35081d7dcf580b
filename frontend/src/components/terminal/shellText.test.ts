import { describe, expect, it } from "vitest";
import { BRACKETED_PASTE_END, BRACKETED_PASTE_START, formatDroppedPaths, quoteForShell, stripControlSequences } from "./shellText";

describe("quoteForShell", () => {
  it.each([
    ["/plain/path", "'/plain/path'"],
    ["/with space/f", "'/with space/f'"],
    ["it's", "'it'\\''s'"],
    ["$(rm -rf ~) `x` ; & |", "'$(rm -rf ~) `x` ; & |'"],
    ["", "''"],
  ])("%j → %s", (text, quoted) => {
    expect(quoteForShell(text)).toBe(quoted);
  });
});

describe("formatDroppedPaths", () => {
  it("quotes each path and joins them with one space, without a line end", () => {
    const { text, refused } = formatDroppedPaths(["/tmp/my file.txt", "/tmp/it's.png"], false);
    expect(text).toBe("'/tmp/my file.txt' '/tmp/it'\\''s.png'");
    expect(refused).toEqual([]);
  });

  it("wraps the paste in bracketed-paste markers when the terminal asked for them", () => {
    expect(formatDroppedPaths(["/a b"], true).text).toBe(`${BRACKETED_PASTE_START}'/a b'${BRACKETED_PASTE_END}`);
  });

  it.each([
    ["a line feed, which would run the line", "/tmp/x\nrm -rf ~"],
    ["a carriage return", "/tmp/x\r"],
    ["an escape, which could end a bracketed paste", "/tmp/\x1b[201~; reboot"],
    ["an interrupt", "/tmp/\x03"],
    ["DEL", "/tmp/\x7f"],
    ["a C1 control", "/tmp/\u009b31m"],
  ])("refuses a name with %s and keeps the others", (_what, bad) => {
    const { text, refused } = formatDroppedPaths(["/ok", bad], true);
    expect(refused).toEqual([bad]);
    expect(text).toBe(`${BRACKETED_PASTE_START}'/ok'${BRACKETED_PASTE_END}`);
  });

  it("sends nothing when every path is refused", () => {
    expect(formatDroppedPaths(["/x\n"], false)).toEqual({ text: null, refused: ["/x\n"] });
  });
});

describe("stripControlSequences", () => {
  it.each([
    ["colours", "\x1b[1;32mok\x1b[0m done", "ok done"],
    ["cursor moves and erases", "a\x1b[2Kb\x1b[10;5Hc\x1b[Ad", "abcd"],
    ["private modes", "\x1b[?2004hprompt$ \x1b[?25l\x1b[?1049l", "prompt$ "],
    ["window titles ended by BEL", "\x1b]0;user@host: ~\x07$ ls", "$ ls"],
    ["character sets", "\x1b(Bx\x1b)0y", "xy"],
    ["plain text is left alone", "line 1\r\nline 2\ttab", "line 1\r\nline 2\ttab"],
  ])("removes %s", (_what, raw, plain) => {
    expect(stripControlSequences(raw)).toBe(plain);
  });
});
