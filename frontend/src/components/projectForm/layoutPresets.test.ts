import { describe, expect, it } from "vitest";
import { getAllPanes, isSplitNode, type PaneLayout } from "../../lib/layoutTree";
import {
  buildLayout,
  lastPathPart,
  layoutFromHints,
  layoutTypeOf,
  panesForType,
  panesFromHints,
  panesOfLayout,
  threeShells,
  workingDirWithin,
  pane,
  type LayoutType,
  type ProjectHints,
} from "./layoutPresets";

const proposal = (type: string, hints: ProjectHints | null) =>
  panesFromHints(type, hints).map((p) => [p.label, p.command]);
const scripts = (list: string[], packageManager?: string, markerFile?: string): ProjectHints => ({
  scripts: list,
  packageManager,
  markerFile,
});

describe("pane proposals", () => {
  it.each([
    ["node dev:* with pnpm", "node", scripts(["build", "dev:api", "dev:web"], "pnpm"), [["dev:api", "pnpm dev:api"], ["dev:web", "pnpm dev:web"]]],
    ["node dev with yarn", "node", scripts(["dev", "start"], "yarn"), [["Dev Server", "yarn dev"]]],
    ["node start with bun", "node", scripts(["serve", "start"], "bun"), [["Dev Server", "bun run start"]]],
    ["node serve with npm", "node", scripts(["serve"], "npm"), [["Dev Server", "npm run serve"]]],
    ["node nothing to run", "node", scripts(["build"]), []],
    ["node without hints", "node", null, []],
    ["deno dev:*", "deno", scripts(["dev:ui"]), [["dev:ui", "deno task dev:ui"]]],
    ["deno dev", "deno", scripts(["dev"]), [["Dev", "deno task dev"]]],
    ["java maven wrapper", "java", scripts(["mvnw"], undefined, "pom.xml"), [["Build", "./mvnw compile -q"]]],
    ["java maven", "java", scripts([], undefined, "pom.xml"), [["Build", "mvn compile -q"]]],
    ["java gradle wrapper", "java", scripts(["gradlew"], undefined, "build.gradle"), [["Build", "./gradlew build --continuous"]]],
    ["java gradle", "java", null, [["Build", "gradle build --continuous"]]],
    ["python django", "python", scripts(["manage.py"]), [["Dev Server", "python manage.py runserver"]]],
    ["python plain", "python", scripts([]), []],
    ["ruby rails", "ruby", scripts(["bin/rails"]), [["Dev Server", "bin/rails server"]]],
    ["php artisan", "php", scripts(["artisan", "bin/console"]), [["Dev Server", "php artisan serve"]]],
    ["php console", "php", scripts(["bin/console"]), [["Dev Server", "php bin/console server:start"]]],
    ["rust", "rust", null, [["Build", "cargo watch -x check"]]],
    ["go", "go", null, [["Run", "go run ."]]],
    ["dart", "dart", null, [["Run", "flutter run"]]],
    ["swift", "swift", null, [["Build", "swift build"]]],
    ["generic", "generic", null, []],
    ["cpp", "cpp", null, []],
  ])("%s", (_name, type, hints, panes) => {
    expect(proposal(type, hints)).toEqual([...panes, ["Shell", ""]]);
  });

  it("gives a lone shell as a pane without command, more as a horizontal split", () => {
    const lone = layoutFromHints("generic", null);
    expect(lone.root).toMatchObject({ type: "pane", label: "Shell" });
    const split = layoutFromHints("rust", null);
    expect(layoutTypeOf(split.root)).toBe("horizontal");
    expect(getAllPanes(split.root).map((p) => p.command ?? "")).toEqual(["cargo watch -x check", ""]);
  });
});

describe("layout types", () => {
  const panes = (n: number) => Array.from({ length: n }, (_, i) => pane(`P${i + 1}`));
  it.each<[LayoutType, number]>([
    ["single", 1],
    ["horizontal", 2],
    ["vertical", 2],
    ["horizontal", 3],
    ["vertical", 4],
    ["grid", 3],
    ["grid", 4],
    ["grid", 5],
  ])("%s of %i panes reads back as itself", (type, n) => {
    const layout = buildLayout(type, panes(n));
    expect(layoutTypeOf(layout.root)).toBe(type);
    expect(panesOfLayout(layout).map((p) => p.label)).toEqual(panes(n).slice(0, type === "single" ? 1 : n).map((p) => p.label));
  });

  it("reads a hand-made mixed tree as a grid", () => {
    const layout: PaneLayout = {
      root: {
        type: "split",
        id: "s",
        direction: "vertical",
        ratio: 0.5,
        children: [
          { type: "pane", id: "a" },
          { type: "split", id: "t", direction: "horizontal", ratio: 0.5, children: [{ type: "pane", id: "b" }, { type: "pane", id: "c" }] },
        ],
      },
    };
    expect(layoutTypeOf(layout.root)).toBe("grid");
  });

  it("keeps two side-by-side panes at half each, and submits one Terminal when no pane has text", () => {
    const two = buildLayout("vertical", [pane("a"), pane("b")]);
    expect(isSplitNode(two.root) && [two.root.direction, two.root.ratio]).toEqual(["vertical", 0.5]);
    const blank = buildLayout("grid", [pane(""), pane("")]);
    expect(getAllPanes(blank.root).map((p) => p.label)).toEqual(["Terminal"]);
    const single = buildLayout("single", [{ id: "x", label: "", command: "ls", workingDir: "src" }]);
    expect(single.root).toMatchObject({ type: "pane", id: "x", label: "Shell", command: "ls", workingDir: "src" });
  });

  it("switches a fresh list between one shell and three", () => {
    const grid = panesForType("grid", [pane("Shell")]);
    expect(grid.map((p) => p.label)).toEqual(["Shell 1", "Shell 2", "Shell 3"]);
    expect(panesForType("single", grid).map((p) => p.label)).toEqual(["Shell"]);
    const own = [pane("web", "npm start")];
    expect(panesForType("vertical", own)).toBe(own);
    expect(threeShells()[0].id).not.toBe(threeShells()[0].id);
  });
});

describe("working folder within the root", () => {
  it.each([
    ["/w/app", "/w/app/src", "src"],
    ["/w/app/", "/w/app/src/ui/", "src/ui"],
    ["/w/app", "/w/app", ""],
    ["/w/app", "/w/app-old/src", null],
    ["/w/app", "/w", null],
    ["/w/app", "/elsewhere", null],
  ])("root %s, chosen %s", (root, chosen, dir) => {
    expect(workingDirWithin(root, chosen)).toBe(dir);
  });

  it.each([
    ["/work/app", "app"],
    ["/work/app/", "app"],
    ["C:\\code\\web", "web"],
    ["plain", "plain"],
  ])("last part of %s", (path, part) => {
    expect(lastPathPart(path)).toBe(part);
  });
});
