import { describe, expect, it } from "vitest";
import type { NoteAttachment } from "../../types/projects";
import { attachmentIconKind, mimeTypeOfPath } from "./attachmentKinds";
import { formatNoteForClipboard, formatNoteForTerminal, stripMarkdown } from "./noteText";

const file = (filePath: string): NoteAttachment => ({ id: filePath, filePath, fileName: "f", mimeType: "", addedAt: "" });

describe("stripMarkdown", () => {
  it.each([
    ["fences", "```ts\nconst a = 1;\n```", "const a = 1;"],
    ["inline code and emphasis", "**bold** `code` *it* _it2_ ***both*** ~~gone~~", "bold code it it2 both gone"],
    ["headings", "# One\n### Three", "One\nThree"],
    ["images then links", "![alt](a.png) and [text](http://x)", "alt and text"],
    ["quotes and rules", "> said\n---\nafter", "said\n\nafter"],
    ["task, bullet and number markers keep indentation", "- [ ] todo\n  - [x] done\n* item\n  + sub\n1. first", "todo\n  done\nitem\n  sub\nfirst"],
    ["runs of blank lines", "a\n\n\n\nb", "a\n\nb"],
  ])("%s", (_what, markdown, text) => {
    expect(stripMarkdown(markdown)).toBe(text);
  });
});

describe("plain-text forms", () => {
  it.each([
    ["clipboard without files", formatNoteForClipboard("# Hi", []), "# Hi"],
    ["clipboard with files", formatNoteForClipboard("# Hi", [file("/a"), file("/b")]), "# Hi\n\nAttached files:\n- /a\n- /b"],
    ["terminal without files", formatNoteForTerminal("**bold** `code`", []), "bold code"],
    ["terminal with a file", formatNoteForTerminal("**bold** `code`", [file("/n/1.png")]), "/n/1.png\nbold code"],
  ])("%s", (_what, actual, expected) => {
    expect(actual).toBe(expected);
  });
});

describe("attachment icons", () => {
  it.each([
    ["image/png", "a.bin", "file-image"],
    ["video/mp4", "a", "file-play"],
    ["audio/ogg", "a", "file-headphone"],
    ["application/pdf", "a", "file-text"],
    ["application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "a", "file-spreadsheet"],
    ["application/x-7z-compressed", "a", "file-archive"],
    ["application/json", "a", "file-code"],
    ["", "MAIN.RS", "file-code"],
    ["", "rs", "file"],
    ["application/octet-stream", "notes.txt", "file"],
  ])("%s %s is %s", (type, name, kind) => {
    expect(attachmentIconKind(type, name)).toBe(kind);
  });

  it("a path with an unknown extension is application/octet-stream", () => {
    expect(mimeTypeOfPath("/x/shot.png")).toBe("image/png");
    expect(mimeTypeOfPath("/x/blob.zzzunknown")).toBe("application/octet-stream");
  });
});
