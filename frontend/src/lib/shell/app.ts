import { invokePlugin } from "./core";

/** The application's version. */
export function getVersion(): Promise<string> {
  return invokePlugin("plugin:app|version");
}
