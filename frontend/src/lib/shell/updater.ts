import { invokePlugin } from "./core";
import { getCurrentWindow } from "./window";
import { UPDATER_PROGRESS, type UpdateMetadata, type UpdaterProgress } from "./protocol";

export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

/** An update found by `check`. */
export class Update {
  readonly version: string;
  readonly currentVersion: string;
  readonly date?: string;
  readonly body?: string;
  private readonly rid: number;

  constructor(metadata: UpdateMetadata) {
    this.rid = metadata.rid;
    this.version = metadata.version;
    this.currentVersion = metadata.currentVersion;
    if (metadata.date != null) this.date = metadata.date;
    if (metadata.body != null) this.body = metadata.body;
  }

  /**
   * Downloads, verifies and installs the update, reporting progress; resolves
   * when it is installed.
   */
  async downloadAndInstall(onEvent?: (event: DownloadEvent) => void): Promise<void> {
    const stop = await getCurrentWindow().listen<UpdaterProgress>(UPDATER_PROGRESS, (e) => {
      const progress = e.payload;
      if (!onEvent || progress.rid !== this.rid) return;
      if (progress.event === "Started") {
        const length = progress.data.contentLength;
        onEvent({ event: "Started", data: length == null ? {} : { contentLength: length } });
      } else if (progress.event === "Progress") {
        onEvent({ event: "Progress", data: { chunkLength: progress.data.chunkLength } });
      } else {
        onEvent({ event: "Finished" });
      }
    });
    try {
      await invokePlugin("plugin:updater|download_and_install", { rid: this.rid });
    } finally {
      stop();
    }
  }
}

/** Asks the update service; null when no update is available. */
export async function check(): Promise<Update | null> {
  const metadata = await invokePlugin("plugin:updater|check");
  return metadata ? new Update(metadata) : null;
}
