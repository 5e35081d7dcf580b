import { isInShell } from "./env";
import { invoke } from "./shell/core";

// The maker's web service: release notes ("/api/changelog") and their images.
// Its address is the native side's (a build's own, or the one the environment
// names), asked once; outside the shell the build's own.

export interface ChangelogFeature {
  title: string;
  description: string;
  /** An absolute web address, or a path on the maker's web service. */
  image?: string;
}

export interface ChangelogRelease {
  version: string;
  features: ChangelogFeature[];
}

export class ChangelogError extends Error {
  readonly status: number;
  constructor(status: number) {
    super("Changelog fetch failed");
    this.name = "ChangelogError";
    this.status = status;
  }
}

export const DEFAULT_SERVICE_URL = "https://quillpane.ferroglen.app";

let serviceUrl: Promise<string> | null = null;

/** The service's base address, without a trailing "/". */
export function serviceBaseUrl(): Promise<string> {
  serviceUrl ??= (isInShell() ? invoke<string>("get_service_url") : Promise.resolve(DEFAULT_SERVICE_URL))
    .catch(() => DEFAULT_SERVICE_URL)
    .then((url) => url.replace(/\/+$/, ""));
  return serviceUrl;
}

/** For tests: the next call asks the native side again. */
export function forgetServiceBaseUrl(): void {
  serviceUrl = null;
}

/** Where an image of a feature loads from. */
export function imageAddress(image: string, base: string): string {
  if (/^https?:\/\//i.test(image)) return image;
  return base + (image.startsWith("/") ? image : "/" + image);
}

/** The releases newer than `since` (all when not given), newest first. */
export async function fetchChangelog(since?: string): Promise<ChangelogRelease[]> {
  const base = await serviceBaseUrl();
  const query = since === undefined ? "" : "?since=" + encodeURIComponent(since);
  const response = await fetch(`${base}/api/changelog${query}`);
  if (!response.ok) throw new ChangelogError(response.status);
  const body = (await response.json()) as { releases?: unknown };
  return Array.isArray(body.releases) ? body.releases.flatMap(readRelease) : [];
}

const isText = (v: unknown): v is string => typeof v === "string";

// The answer comes from the network: only well-formed entries are kept, and
// only as text.
function readRelease(raw: unknown): ChangelogRelease[] {
  const r = raw as { version?: unknown; features?: unknown } | null;
  if (!r || !isText(r.version)) return [];
  const features = Array.isArray(r.features) ? r.features.flatMap(readFeature) : [];
  return [{ version: r.version, features }];
}

function readFeature(raw: unknown): ChangelogFeature[] {
  const f = raw as { title?: unknown; description?: unknown; image?: unknown } | null;
  if (!f || !isText(f.title)) return [];
  const feature: ChangelogFeature = { title: f.title, description: isText(f.description) ? f.description : "" };
  if (isText(f.image) && f.image !== "") feature.image = f.image;
  return [feature];
}
