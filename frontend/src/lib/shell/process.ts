import { invokePlugin } from "./core";

/** Restarts the application. */
export async function relaunch(): Promise<void> {
  await invokePlugin("plugin:process|restart");
}
