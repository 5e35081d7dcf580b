import { homeDir } from "./shell/path";

// The user's home folder does not change while the page lives: asked once,
// as early as the page likes (start-up asks it beside the stores, for the
// quick terminal), and known without waiting from then on.
let asked: Promise<string> | null = null;
let known: string | null = null;

export function homeFolder(): Promise<string> {
  asked ??= homeDir().then(
    (home) => {
      known = home;
      return home;
    },
    (error: unknown) => {
      asked = null;
      throw error;
    },
  );
  return asked;
}

/** The answer of an earlier `homeFolder()`, or null while there is none. */
export function knownHomeFolder(): string | null {
  return known;
}
