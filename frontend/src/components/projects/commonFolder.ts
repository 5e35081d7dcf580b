/**
 * The folder that holds all the given folders: "/" for none, the folder itself
 * for one; Windows paths (a backslash in the first) split at backslashes.
 */
export function commonFolder(folders: string[]): string {
  if (folders.length === 0) return "/";
  if (folders.length === 1) return folders[0];
  const separator = folders[0].includes("\\") ? "\\" : "/";
  const split = folders.map((f) => f.split(separator));
  const shared: string[] = [];
  for (let i = 0; i < split[0].length; i++) {
    const part = split[0][i];
    if (!split.every((parts) => parts[i] === part)) break;
    shared.push(part);
  }
  return shared.join(separator) || separator;
}
