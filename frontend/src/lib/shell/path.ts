import { invokePlugin } from "./core";

/** The user's home folder. */
export function homeDir(): Promise<string> {
  return invokePlugin("plugin:path|resolve_directory", { directory: "home" });
}

/** The application's per-user data folder. */
export function appDataDir(): Promise<string> {
  return invokePlugin("plugin:path|resolve_directory", { directory: "appData" });
}
