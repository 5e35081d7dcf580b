import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { UPDATER_PROGRESS } from "../lib/shell/protocol";
import { useFakeChangelog } from "../test/fakeChangelog";
import { useFakeShell } from "../test/fakeShell";
import { useSettingsStore } from "./settingsStore";
import {
  CHANGELOG_EMPTY_TEXT,
  CHANGELOG_SERVER_ERROR_TEXT,
  CHANGELOG_UNREACHABLE_TEXT,
  CHECK_FAILED_MESSAGE,
  updateStatusLine,
  useUpdaterStore,
  type UpdateStatus,
} from "./updateStore";

const fx = useFakeShell("main");
const service = useFakeChangelog();
const initial = useUpdaterStore.getState();
const store = () => useUpdaterStore.getState();
const offer = { rid: 7, version: "1.2.4", currentVersion: "1.2.3" };

beforeEach(() => fx.shell.handle("get_service_url", () => "http://localhost:4321"));
afterEach(() => useUpdaterStore.setState(initial, true));

describe("checking", () => {
  it.each([
    ["an update is offered", (): unknown => offer, { state: "available", version: "1.2.4" }, true],
    ["nothing newer", (): unknown => null, { state: "up-to-date" }, false],
    ["the service fails", (): unknown => { throw "Could not fetch a valid release JSON from the remote"; },
      { state: "error", message: CHECK_FAILED_MESSAGE, origin: "check" }, false],
  ] as const)("%s", async (_, answer, status, pending) => {
    fx.shell.handle("plugin:updater|check", answer);
    const checking = store().checkForUpdate();
    expect(store().status).toEqual({ state: "checking" });
    await checking;
    expect(store().status).toEqual(status);
    expect(store().pendingUpdate !== null).toBe(pending);
  });

  it("starts no second check while one runs or a download does", async () => {
    for (const status of [{ state: "checking" }, { state: "downloading", progress: 1, total: 2 }] as UpdateStatus[]) {
      useUpdaterStore.setState({ status });
      await store().checkForUpdate();
      expect(store().status).toEqual(status);
    }
    expect(fx.shell.argsOf("plugin:updater|check")).toEqual([]);
  });

  it("offers a dismissed update again at the next check", async () => {
    fx.shell.handle("plugin:updater|check", () => offer);
    await store().checkForUpdate();
    store().dismiss();
    expect(store()).toMatchObject({ status: { state: "idle" }, pendingUpdate: null });
    await store().checkForUpdate();
    expect(store().status).toEqual({ state: "available", version: "1.2.4" });
  });
});

describe("downloading", () => {
  const seen: UpdateStatus[] = [];
  let stop = () => {};
  beforeEach(async () => {
    seen.length = 0;
    fx.shell.handle("plugin:updater|check", () => offer);
    await store().checkForUpdate();
    stop = useUpdaterStore.subscribe((s) => seen.push(s.status));
  });
  afterEach(() => stop());

  const progressOf = (events: object[]) => async ({ rid }: { rid: number }) => {
    for (const e of events) fx.shell.deliver(UPDATER_PROGRESS, { rid, ...e }, "main");
    return null;
  };

  it("counts the chunks against the length, then relaunches", async () => {
    fx.shell.handle("plugin:updater|download_and_install", progressOf([
      { event: "Started", data: { contentLength: 200 } },
      { event: "Progress", data: { chunkLength: 50 } },
      { event: "Progress", data: { chunkLength: 150 } },
      { event: "Finished" },
    ]));
    await store().downloadAndInstall();
    expect(seen).toEqual([
      { state: "downloading", progress: 0, total: 0 },
      { state: "downloading", progress: 0, total: 200 },
      { state: "downloading", progress: 50, total: 200 },
      { state: "downloading", progress: 200, total: 200 },
      { state: "ready" },
    ]);
    expect(fx.shell.sequence().slice(-2)).toEqual(["plugin:updater|download_and_install", "plugin:process|restart"]);
  });

  it("keeps the total at 0 when the length is unknown", async () => {
    fx.shell.handle("plugin:updater|download_and_install", progressOf([
      { event: "Started", data: { contentLength: null } },
      { event: "Progress", data: { chunkLength: 50 } },
    ]));
    await store().downloadAndInstall();
    expect(seen.slice(0, 2)).toEqual([
      { state: "downloading", progress: 0, total: 0 },
      { state: "downloading", progress: 50, total: 0 },
    ]);
  });

  it.each([
    ["verification", "plugin:updater|download_and_install", "The signature was made with another key"],
    ["relaunch", "plugin:process|restart", "relaunch failed"],
  ])("shows the %s failure's own text", async (_, failing, text) => {
    fx.shell.handle(failing, () => { throw text; });
    await store().downloadAndInstall();
    expect(store().status).toEqual({ state: "error", message: text, origin: "download" });
  });

  it("does nothing without an offered update", async () => {
    store().dismiss();
    await store().downloadAndInstall();
    expect(fx.shell.argsOf("plugin:updater|download_and_install")).toEqual([]);
  });
});

describe("What's New in the settings", () => {
  it.each([
    ["an empty list", () => Response.json({ releases: [] }), CHANGELOG_EMPTY_TEXT],
    ["a server failure", () => new Response("", { status: 503 }), CHANGELOG_SERVER_ERROR_TEXT],
    ["a missing page", () => new Response("", { status: 404 }), CHANGELOG_UNREACHABLE_TEXT],
    ["no connection", () => Promise.reject(new TypeError("Load failed")), CHANGELOG_UNREACHABLE_TEXT],
  ])("%s says why nothing is shown", async (_, answer, text) => {
    service.answer = answer;
    const loading = store().openWhatsNew();
    expect(store().changelogLoading).toBe(true);
    await loading;
    expect(store()).toMatchObject({ changelogLoading: false, changelogMessage: text, whatsNew: null });
  });

  it("shows the newest release and leaves the version seen alone", async () => {
    useSettingsStore.setState({ lastSeenVersion: "1.0.0" });
    useUpdaterStore.setState({ changelogMessage: CHANGELOG_EMPTY_TEXT });
    service.answer = () => Response.json({ releases: [{ version: "1.2.4", features: [] }, { version: "1.2.3", features: [] }] });
    await store().openWhatsNew();
    expect(service.requests).toEqual(["http://localhost:4321/api/changelog"]);
    expect(store()).toMatchObject({ changelogMessage: null, whatsNew: { releases: [{ version: "1.2.4" }], seenVersion: null } });
    store().closeWhatsNew();
    expect(useSettingsStore.getState().lastSeenVersion).toBe("1.0.0");
  });
});

it.each([
  [{ state: "up-to-date" }, { text: "You're on the latest version.", tone: "success" }],
  [{ state: "available", version: "1.2.4" }, { text: "v1.2.4 is available!", tone: "accent" }],
  [{ state: "error", message: "disk full", origin: "download" }, { text: "disk full", tone: "error" }],
  [{ state: "checking" }, null],
] as [UpdateStatus, unknown][])("the settings line for %o", (status, line) => {
  expect(updateStatusLine(status)).toEqual(line);
});
