import { cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { settle } from "../../../test/fakeShell";
import { NoteEditor } from "./NoteEditor";

// WebKit's user agent: there the focus command focuses the editor's element
// while it runs, and the focus handler's own transaction goes first.
beforeEach(() => {
  vi.spyOn(navigator, "userAgent", "get").mockReturnValue(
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Safari/605.1.15",
  );
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("note editor", () => {
  it.each([
    ["a table", "| Head | Cell |\n| --- | --- |\n| a | b |\n"],
    ["a code block", "```js\nlet x = 1;\n```"],
    ["a task list", "- [ ] buy milk"],
  ])("takes the focus on a note ending in %s, and saves nothing for it", async (_what, content) => {
    const errors: unknown[] = [];
    const onError = (e: ErrorEvent) => errors.push(e.error);
    window.addEventListener("error", onError);
    const changes: string[] = [];
    render(<NoteEditor content={content} onChange={(m) => changes.push(m)} autoFocus />);
    await settle();
    window.removeEventListener("error", onError);
    expect(errors).toEqual([]);
    expect(document.activeElement?.classList.contains("tiptap")).toBe(true);
    expect(changes).toEqual([]);
  });
});
