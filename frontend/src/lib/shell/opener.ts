import { invokePlugin } from "./core";

/**
 * Opens a URL with the system's handler. The shell accepts http, https,
 * mailto and tel targets and refuses anything else, plain paths included.
 */
export async function openUrl(url: string): Promise<void> {
  await invokePlugin("plugin:shell|open", { path: url });
}
