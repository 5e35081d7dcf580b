// What the tests do with the running application once it is launched: call
// its commands from a page, find and switch between its windows, wait for
// things to happen, and drive the X display as a user would; and the fixture
// that sets up a test file's folders, environment and application and takes
// them down at its end.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { inPage, launch, waitForPage } from './harness.js';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/**
 * Calls `check` every `every` ms until it returns something truthy, and
 * resolves with that. Past `within` ms it fails, naming `what` and the last
 * answer. An error from `check` counts as "not yet" (pages reload, windows
 * come and go), unless `failFast` is set: then it fails the wait at once.
 */
export async function waitUntil(what, check, { within = 10000, every = 100, failFast = false } = {}) {
  // Monotonic: the wall clock of a test machine may be stepped while waiting.
  const deadline = performance.now() + within;
  let last;
  for (;;) {
    try {
      last = await check();
      if (last) return last;
    } catch (e) {
      if (failFast) throw e;
      last = e;
    }
    if (performance.now() > deadline) {
      const shown = last instanceof Error ? String(last) : JSON.stringify(last);
      throw new Error(`timed out waiting for ${what} (last: ${shown})`);
    }
    await sleep(every);
  }
}

/** Runs a command from the current page; resolves with {ok, value} or {ok: false, error}. */
export function invoke(driver, command, args = {}) {
  return inPage(driver, (c, a) => window.__SHELL__.invoke(c, a), command, args);
}

/** Runs a command from the current page and resolves with its value; its error fails the test. */
export async function invokeOk(driver, command, args = {}) {
  const answer = await invoke(driver, command, args);
  assert.equal(answer.ok, true, `${command}: ${answer.error}`);
  return answer.value;
}

/** How many elements of the current page match the selector. */
export const count = (driver, css) => driver.executeScript((c) => document.querySelectorAll(c).length, css);

// Switches to each window in turn until one's label passes `matches`; resolves
// with its {handle, label}, or null (left on the last window). Pages still
// loading have no label yet and are passed over.
async function findWindow(driver, matches) {
  for (const handle of await driver.getAllWindowHandles()) {
    await driver.switchTo().window(handle);
    let label;
    try {
      label = await driver.executeScript('return window.__SHELL__ && window.__SHELL__.label');
    } catch {
      continue;
    }
    if (label && matches(label)) return { handle, label };
  }
  return null;
}

/** The WebDriver handle of the window with this label (its page loaded), or null; the current window stays. */
export async function handleOf(driver, label) {
  const current = await driver.getWindowHandle();
  try {
    return (await findWindow(driver, (l) => l === label))?.handle ?? null;
  } finally {
    await driver.switchTo().window(current);
  }
}

/**
 * Waits for a window with this label (or, given a function, a label it
 * accepts), stays on it once its page is up, and resolves with its label.
 * `failFast` is passed to waitUntil.
 */
export async function switchToWindow(driver, label, { failFast = false } = {}) {
  const matches = typeof label === 'function' ? label : (l) => l === label;
  const what = typeof label === 'function' ? 'a window with that label' : `the window ${label}`;
  const found = await waitUntil(what, () => findWindow(driver, matches), { failFast });
  await waitForPage(driver);
  return found.label;
}

/**
 * Runs `fn` with the window of this label current, then goes back to the
 * window that was. An error while looking for the window fails at once.
 */
export async function inWindow(driver, label, fn) {
  const current = await driver.getWindowHandle();
  try {
    await switchToWindow(driver, label, { failFast: true });
    return await fn();
  } finally {
    await driver.switchTo().window(current);
  }
}

/** Runs xdotool on the test display; resolves with its trimmed output, throws when it fails. */
export function xdotool(...args) {
  return execFileSync('xdotool', args, { timeout: 10000, encoding: 'utf8' }).trim();
}

/** The text of every element matching `css`, one per line. */
export const text = (driver, css) =>
  driver.executeScript((c) => [...document.querySelectorAll(c)].map((e) => e.textContent).join('\n'), css);

/** A project record with one embedded pane. */
export function project(id, name, rootPath, paneId) {
  const now = new Date().toISOString();
  return { id, name, rootPath, terminalMode: 'embedded', layout: { root: { type: 'pane', id: paneId } }, createdAt: now, updatedAt: now };
}

/** Two panes side by side, `left` and `right`: a project's layout. */
export const splitLayout = (left, right) => ({
  root: { type: 'split', id: 's1', direction: 'vertical', ratio: 0.5, children: [{ type: 'pane', id: left }, { type: 'pane', id: right }] },
});

/** The ids of a layout's panes, in order. */
export function paneIds(layout) {
  const ids = [];
  const walk = (n) => (n.type === 'pane' ? ids.push(n.id) : n.children.forEach(walk));
  walk(layout.root);
  return ids;
}

/**
 * Adds a project and opens it as the main window's only tab (the page
 * reloads); resolves once its panes show, each wait given `within` ms.
 */
export async function openProjectInMain(driver, config, { within = 10000 } = {}) {
  await invokeOk(driver, 'save_project', { config });
  await invokeOk(driver, 'save_workspaces', {
    data: { workspaces: [{ id: `tab-${config.id}`, projectId: config.id, isActive: true }], activeWorkspaceId: `tab-${config.id}` },
  });
  await driver.executeScript('location.reload()');
  await waitForPage(driver, within);
  const panes = paneIds(config.layout).length;
  await waitUntil(panes === 1 ? 'the pane' : `${panes} panes`, async () => (await count(driver, '.pane-leaf')) === panes, { within });
}

/** The names on the current window's tab bar, one per line. */
export const tabNames = (driver) => text(driver, '.tab-bar .tab-list .tab-name');

/** The labels of every window of the application. */
export const windowLabels = (driver) => invokeOk(driver, 'plugin:window|get_all_windows');

/** Waits for a project window whose label is not among `before`; resolves with its label. */
export const newProjectWindow = (driver, before, what) =>
  waitUntil(what, async () => (await windowLabels(driver)).find((l) => l.startsWith('project-') && !before.includes(l)));

/**
 * Starts openbox on the test display and waits until it manages the screen;
 * started again should it end before that, and what it printed goes into the
 * failure. Resolves with a function that stops it.
 */
export async function startWindowManager() {
  let said = '';
  let wm;
  const start = () => {
    wm = spawn('openbox', [], { stdio: ['ignore', 'ignore', 'pipe'] });
    wm.stderr.setEncoding('utf8').on('data', (chunk) => (said += chunk));
  };
  start();
  await waitUntil(
    'openbox',
    () => {
      if (wm.exitCode !== null) start();
      try {
        return execFileSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { encoding: 'utf8' }).includes('window id');
      } catch {
        return false;
      }
    },
    { within: 30000 },
  ).catch((error) => {
    throw new Error(`${error.message}; openbox said: ${said}`);
  });
  return async () => {
    if (wm.exitCode !== null) return;
    const exited = new Promise((resolve) => wm.once('exit', resolve));
    wm.kill();
    await exited;
  };
}

/**
 * What a test file sets up: temporary folders, environment variables, a
 * window manager, the application. `tearDown()` undoes them last first, each
 * one even when one before it failed, and then throws the first failure.
 */
export class Fixture {
  #undo = [];

  /** A new empty folder in the system's temporary folder, its name starting with `prefix`; removed at the end. */
  folder(prefix) {
    const dir = mkdtempSync(path.join(os.tmpdir(), prefix));
    this.#undo.push(() => rmSync(dir, { recursive: true, force: true }));
    return dir;
  }

  /** Sets environment variables (undefined unsets one) for this process and what it starts, until the end. */
  setEnv(values) {
    const before = Object.fromEntries(Object.keys(values).map((name) => [name, process.env[name]]));
    this.#undo.push(() => assignEnv(before));
    assignEnv(values);
  }

  /**
   * Login shells read their home's start-up files, and the machine's own may
   * stall them: the shells started from now on get this home, and bash.
   */
  shellsAt(home) {
    this.setEnv({ HOME: home, SHELL: '/bin/bash' });
  }

  /** Launches the application (see launch); closed at the end, a failure to close ignored. */
  async launch(options) {
    const app = await launch(options);
    this.atEnd(() => app.close().catch(() => {}));
    return app;
  }

  /** Starts openbox on the test display (see startWindowManager); stopped at the end. */
  async startWindowManager() {
    this.atEnd(await startWindowManager());
  }

  /** Runs `step` at the end, before what was set up earlier is undone. */
  atEnd(step) {
    this.#undo.push(step);
  }

  async tearDown() {
    let failure;
    while (this.#undo.length > 0) {
      try {
        await this.#undo.pop()();
      } catch (e) {
        failure ??= e;
      }
    }
    if (failure) throw failure;
  }
}

function assignEnv(values) {
  for (const [name, value] of Object.entries(values)) {
    if (value === undefined) delete process.env[name];
    else process.env[name] = value;
  }
}

/** The author and committer of the tests' commits. */
export const gitIdentity = { GIT_AUTHOR_NAME: 'Test', GIT_AUTHOR_EMAIL: 'test@example.com', GIT_COMMITTER_NAME: 'Test', GIT_COMMITTER_EMAIL: 'test@example.com' };

/** Runs git in a folder with an identity of its own; resolves with its output, throws when it fails. */
export function git(cwd, ...args) {
  return execFileSync('git', args, { cwd, encoding: 'utf8', env: { ...process.env, ...gitIdentity }, stdio: ['ignore', 'pipe', 'pipe'] });
}

/** Saves the terms as accepted, with these other settings; the page shows it after its next load. */
export async function saveTermsAccepted(driver, extra = {}) {
  const settings = await invokeOk(driver, 'get_settings');
  await invokeOk(driver, 'save_settings', { settings: { ...settings, termsAcceptedAt: new Date().toISOString(), ...extra } });
}

/** Accepts the terms with these other settings and reloads the page. */
export async function acceptTerms(driver, extra = {}) {
  await saveTermsAccepted(driver, extra);
  await reloadPage(driver);
}

/** Reloads the page and waits for the new one: the old one still looks loaded until it unloads. */
export async function reloadPage(driver) {
  await driver.executeScript('window.__beforeReload = true; location.reload()');
  await waitUntil('the reloaded page', async () => !(await driver.executeScript('return window.__beforeReload === true')));
  await waitForPage(driver);
}

const artifacts = path.resolve(import.meta.dirname, 'artifacts');

/** Saves a picture of the driver's current page into e2e/artifacts; resolves with its path. */
export async function screenshot(driver, name) {
  mkdirSync(artifacts, { recursive: true });
  const file = path.join(artifacts, name);
  writeFileSync(file, await driver.takeScreenshot(), 'base64');
  return file;
}

/**
 * Focuses the visible X window with that title and presses keys there, as a
 * user does. The key press is its own xdotool run: chained to the window, it
 * would touch the window again after a key that closes it.
 */
export function keyOnWindow(title, keys) {
  xdotool('search', '--sync', '--onlyvisible', '--name', `^${title}$`, 'windowfocus', '--sync');
  xdotool('key', keys);
}

// Dragging with the real pointer, and the shells that must survive it.

/** The whole X screen, the windows above the pages (a drag ghost) included. */
export function screenShot(name) {
  mkdirSync(artifacts, { recursive: true });
  execFileSync('/usr/bin/python3', [path.resolve(import.meta.dirname, 'tools/screen_shot.py'), path.join(artifacts, name)]);
}

/** The screen point (physical pixels) of the centre of the element, in the current window. */
export async function screenPointOf(driver, css) {
  const answer = await inPage(driver, async (c) => {
    const box = document.querySelector(c).getBoundingClientRect();
    const inner = await window.__SHELL__.invoke('plugin:window|inner_position', { label: window.__SHELL__.label });
    const scale = window.devicePixelRatio || 1;
    return { x: Math.round(inner.x + (box.left + box.width / 2) * scale), y: Math.round(inner.y + (box.top + box.height / 2) * scale) };
  }, css);
  assert.equal(answer.ok, true, answer.error);
  return answer.value;
}

/** Presses the left button at `from`, moves through `path` in small steps as a hand does, and runs `during` before releasing. */
export async function dragWithPointer(from, path, during = async () => {}) {
  xdotool('mousemove', String(from.x), String(from.y));
  await sleep(150);
  xdotool('mousedown', '1');
  let at = from;
  for (const to of path) {
    const steps = Math.max(1, Math.ceil(Math.hypot(to.x - at.x, to.y - at.y) / 20));
    for (let i = 1; i <= steps; i++) {
      xdotool('mousemove', String(Math.round(at.x + ((to.x - at.x) * i) / steps)), String(Math.round(at.y + ((to.y - at.y) * i) / steps)));
      await sleep(30);
    }
    at = to;
    await sleep(150);
  }
  await during();
  xdotool('mouseup', '1');
}

/**
 * Waits until the session's shell waits at its prompt: the text its scrollback
 * ends with, or a pattern (bash's own prompt ends in "$ " or "# "). Resolves
 * with the scrollback.
 */
export function waitForPrompt(driver, sessionId, { prompt = /[$#] $/, within = 20000 } = {}) {
  const shown = typeof prompt === 'string' ? (scrollback) => scrollback.endsWith(prompt) : (scrollback) => prompt.test(scrollback);
  return waitUntil(`the prompt of ${sessionId}`, async () => {
    const answer = await invoke(driver, 'pty_get_scrollback', { sessionId });
    return answer.ok && shown(answer.value) && answer.value;
  }, { within, every: 200 });
}

/** The shell's PID in a session, asked by typing into it from the window that owns it. */
export async function shellPid(driver, sessionId, mark) {
  // A pane just shown may still be starting its shell.
  await waitForPrompt(driver, sessionId);
  await invokeOk(driver, 'pty_write', { sessionId, data: `echo ${mark}-$$\n` });
  let scrollback = '';
  try {
    return await waitUntil(`the PID in ${sessionId}`, async () => {
      scrollback = await invokeOk(driver, 'pty_get_scrollback', { sessionId });
      // The output line, not the typed one (which reads "$$").
      return new RegExp(`${mark}-(\\d+)\r?\n`).exec(scrollback)?.[1];
    });
  } catch (e) {
    throw new Error(`${e.message}; the scrollback ends ${JSON.stringify(scrollback.slice(-300))}`);
  }
}

/** Waits until a visible X window has exactly this title. */
export function waitForXWindow(title, within = 15000) {
  return waitUntil(`the window "${title}"`, () => {
    try {
      return xdotool('search', '--onlyvisible', '--name', `^${title}$`) !== '';
    } catch {
      return false; // xdotool search fails while nothing matches
    }
  }, { within, every: 200 });
}

/** The pid `root` and the pids of all its descendants, from /proc. */
export function descendants(root) {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      // After the command name in parentheses: the state, then the parent's pid.
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch {
      // gone meanwhile
    }
  }
  const found = [root];
  for (let i = 0; i < found.length; i++) found.push(...(children.get(found[i]) ?? []));
  return found;
}

/** The command line of a process, its arguments joined by spaces; null once it is gone. */
export function commandLine(pid) {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').filter(Boolean).join(' ');
  } catch {
    return null;
  }
}
