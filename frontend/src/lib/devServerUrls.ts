// Addresses of local development servers in terminal output, and the
// addresses a user types to pin a server.

export interface FoundServer {
  hostname: string;
  port: number;
  /** "http" or "https", as printed; host-and-port mentions count as http. */
  scheme: "http" | "https";
}

// Colour codes only: ESC "[" digits and ";" then "m". Other sequences stay.
// eslint-disable-next-line no-control-regex
const COLOUR_CODES = /\x1b\[[0-9;]*m/g;
const ADDRESS = /(https?):\/\/(\[?[\w.:%-]+\]?):(\d{1,5})(?:\/[^\s"'<>)}\]]*)?/gi;
const HOST_AND_PORT = /(?:^|(?<=[\s(,=>"']))([A-Za-z0-9_][\w.-]*):(\d{1,5})(?=[\s"'<>)}\],;/]|$)/gm;
const STOP = /exited with code|SIGINT|SIGTERM|SIGKILL|keyboard interrupt|server closed|shutting down/i;
const LOCAL_SUFFIXES = [".local", ".localhost", ".test", ".internal", ".lan"];

export function stripColourCodes(text: string): string {
  return text.replace(COLOUR_CODES, "");
}

export function hasStopMessage(text: string): boolean {
  return STOP.test(text);
}

const unbracket = (host: string) => host.replace(/^\[/, "").replace(/\]$/, "");

/** Loopback, private IPv4 ranges and the local name suffixes. */
export function isLocalHost(host: string): boolean {
  const h = unbracket(host.toLowerCase());
  if (h === "localhost" || h === "0.0.0.0" || h === "::1") return true;
  const v4 = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/.exec(h);
  if (v4) {
    const [a, b] = [Number(v4[1]), Number(v4[2])];
    return a === 127 || a === 10 || (a === 172 && b >= 16 && b <= 31) || (a === 192 && b === 168);
  }
  return LOCAL_SUFFIXES.some((suffix) => h.endsWith(suffix));
}

const detectable = (host: string) => isLocalHost(host) || host.toLowerCase().endsWith(".dev");

/** The local servers an output batch names, once each, addresses before host-and-port mentions. */
export function findServers(output: string): FoundServer[] {
  // Every address has a colon and colour codes have none: most output
  // (a flood's included) is passed over without a copy.
  if (!output.includes(":")) return [];
  const text = stripColourCodes(output);
  const candidates: FoundServer[] = [];
  for (const m of text.matchAll(ADDRESS))
    candidates.push({ scheme: m[1].toLowerCase() as "http" | "https", hostname: m[2], port: Number(m[3]) });
  for (const m of text.matchAll(HOST_AND_PORT)) candidates.push({ scheme: "http", hostname: m[1], port: Number(m[2]) });
  const seen = new Set<string>();
  const found: FoundServer[] = [];
  for (const c of candidates) {
    const hostname = unbracket(c.hostname);
    if (c.port < 1 || c.port > 65535 || !detectable(hostname)) continue;
    const key = `${hostname}:${c.port}`;
    if (seen.has(key)) continue;
    seen.add(key);
    found.push({ ...c, hostname });
  }
  return found;
}

/** The address of a found server, brackets around an IPv6 host. */
export function serverUrl({ scheme, hostname, port }: FoundServer): string {
  const host = hostname.includes(":") ? `[${hostname}]` : hostname;
  return `${scheme}://${host}:${port}`;
}

export interface TypedServer {
  url: string;
  hostname: string;
  port: number;
}

/** A typed "host", "host:port" or address; null when it is not one. */
export function parseServerInput(input: string): TypedServer | null {
  const trimmed = input.trim();
  if (!trimmed) return null;
  const url = /^https?:\/\//i.test(trimmed) ? trimmed : `http://${trimmed}`;
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return null;
  }
  const hostname = unbracket(parsed.hostname);
  if (!hostname) return null;
  const port = parsed.port ? Number(parsed.port) : parsed.protocol === "https:" ? 443 : 80;
  if (port < 1 || port > 65535) return null;
  return { url, hostname, port };
}

/** Tab key and pane id of a session id "{tabKey}-{paneId}" whose pane id has 36 characters. */
export function splitSessionId(sessionId: string): { projectId: string; paneId: string } {
  if (!sessionId.includes("-") || sessionId.length <= 37) return { projectId: sessionId, paneId: "" };
  return { projectId: sessionId.slice(0, -37), paneId: sessionId.slice(-36) };
}
