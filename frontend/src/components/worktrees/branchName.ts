// What the create and rename forms accept before asking git: git gives the
// final word, but a name with white space or ".." never leaves the page.

export const BRANCH_NAME_REQUIRED = "Branch name required";
export const INVALID_BRANCH_NAME = "Invalid branch name";

/** The trimmed name, or the form's error text. */
export function checkBranchName(input: string): { name: string } | { error: string } {
  const name = input.trim();
  if (!name) return { error: BRANCH_NAME_REQUIRED };
  if (/\s/.test(name) || name.includes("..")) return { error: INVALID_BRANCH_NAME };
  return { name };
}

/** The text a form shows for a failure: the error's own words (git's, for a command), else its fixed text. */
export function failureText(error: unknown, fallback: string): string {
  if (error instanceof Error && error.message) return error.message.trim();
  if (typeof error === "string" && error.trim()) return error.trim();
  return fallback;
}
