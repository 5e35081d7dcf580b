// The user name inside a shown folder path, so it can be masked on screen.

const PATTERNS = [/^\/(?:Users|home)\/([^/]+)/, /^\/(root)(?:\/|$)/, /^[A-Za-z]:\\users\\([^\\]+)/i];

export function userNameOf(path: string): string | null {
  for (const pattern of PATTERNS) {
    const match = pattern.exec(path);
    if (match) return match[1];
  }
  return null;
}

/** The path with its first occurrence of the user name read as "***". */
export function maskUserName(path: string): string {
  const name = userNameOf(path);
  return name ? path.replace(name, "***") : path;
}
