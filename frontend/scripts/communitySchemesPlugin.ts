import { readFileSync, readdirSync } from "node:fs";
import path from "node:path";
import type { Plugin } from "vite";
import { buildCollection } from "../src/themes/communitySchemes.ts";

// Converts the public colour-scheme collection (one JSON file per scheme) into
// the list the theme store loads, as the module "virtual:community-schemes".
// The page imports it on demand, so it lands in a chunk of its own rather than
// in the first one. The collection's licence ships beside the other
// third-party notices in the built assets.

const MODULE_ID = "virtual:community-schemes";
const RESOLVED_ID = "\0" + MODULE_ID;
const LICENSE_ASSET = "third-party/community-color-schemes-LICENSE.txt";

/** The collection's folder: QUILLPANE_COMMUNITY_SCHEMES, else the copy kept in the repository. */
export function communitySchemesFolder(frontendDir: string): string {
  const configured = process.env.QUILLPANE_COMMUNITY_SCHEMES;
  return configured ? path.resolve(configured) : path.resolve(frontendDir, "vendor/community-color-schemes");
}

/** Files that are not JSON are logged and skipped like invalid schemes. */
function readSchemeFiles(folder: string, warn: (text: string) => void): unknown[] {
  const names = readdirSync(folder).filter((name) => name.endsWith(".json"));
  if (names.length === 0) throw new Error(`No colour schemes in ${folder}`);
  return names.map((name) => {
    try {
      return JSON.parse(readFileSync(path.join(folder, name), "utf8"));
    } catch (error) {
      warn(`Skipping community scheme ${name}: ${String(error)}`);
      return null;
    }
  });
}

export function communitySchemesPlugin(frontendDir: string): Plugin {
  const folder = communitySchemesFolder(frontendDir);
  return {
    name: "quillpane-community-schemes",
    resolveId: (id) => (id === MODULE_ID ? RESOLVED_ID : null),
    load(id) {
      if (id !== RESOLVED_ID) return null;
      const schemes = buildCollection(readSchemeFiles(folder, (text) => this.warn(text)));
      return `export default ${JSON.stringify(schemes)};`;
    },
    generateBundle() {
      this.emitFile({
        type: "asset",
        fileName: LICENSE_ASSET,
        source:
          "Community colour schemes, converted from the public colour-scheme collection (MIT):\n\n" +
          readFileSync(path.join(folder, "LICENSE"), "utf8"),
      });
    },
  };
}
