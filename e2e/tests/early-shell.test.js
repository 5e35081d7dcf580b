// The quick terminal of an empty main window: its shell starts while the
// page loads, and the page takes that shell up instead of starting another.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launch, waitForPage } from '../harness.js';
import { invokeOk, text, waitUntil } from '../pages.js';

const artifacts = path.resolve(import.meta.dirname, '../artifacts');
const PROMPT = 'early$ ';

/** The command lines of `root`'s descendants, from /proc. */
function descendantCommands(root) {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const found = new Set([root]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const [pid, parent] of parents)
      if (found.has(parent) && !found.has(pid)) found.add(pid), (grew = true);
  }
  found.delete(root);
  return [...found].map((pid) => {
    try {
      return readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').filter(Boolean).join(' ');
    } catch {
      return '';
    }
  });
}

describe('the quick terminal of an empty main window', () => {
  const dataHome = mkdtempSync(path.join(os.tmpdir(), 'quillpane-early-shell-'));
  const home = mkdtempSync(path.join(os.tmpdir(), 'quillpane-early-shell-home-'));
  const saved = { HOME: process.env.HOME, SHELL: process.env.SHELL };
  let app;

  before(async () => {
    writeFileSync(path.join(home, '.bash_profile'), `PS1='${PROMPT}'\nunset PROMPT_COMMAND\n`);
    process.env.HOME = home;
    process.env.SHELL = '/bin/bash';
    // Terms accepted and no tab open: the next start shows the quick terminal.
    const first = await launch({ dataHome });
    const settings = await invokeOk(first.driver, 'get_settings');
    await invokeOk(first.driver, 'save_settings', { settings: { ...settings, termsAcceptedAt: new Date().toISOString() } });
    await first.close();
    app = await launch({ dataHome, log: 'error,quillpane_lib::pty::manager=debug' });
  });
  after(async () => {
    await app?.close().catch(() => {});
    Object.assign(process.env, saved);
    for (const dir of [dataHome, home]) rmSync(dir, { recursive: true, force: true });
  });

  test('shows the prompt of the shell started early, at the size of its terminal, and runs what is typed', { timeout: 90_000 }, async () => {
    const { driver } = app;
    await waitForPage(driver);
    const rows = '.quick-terminal-card .xterm-rows';
    await waitUntil('the prompt in the quick terminal', async () => (await text(driver, rows).catch(() => '')).includes('early$'), { within: 20000 });
    const sid = 'quick-term-preview-main';
    assert.equal(await invokeOk(driver, 'pty_session_exists', { sessionId: sid }), true);

    // The shell has the terminal's size, not the one it was started with.
    await invokeOk(driver, 'pty_write', { sessionId: sid, data: 'echo sum=$((6*7)) lines=$(stty size | cut -d" " -f1)\r' });
    await waitUntil('the answer', async () => /sum=42 lines=\d+/.test(await text(driver, rows)));
    const lines = Number((await text(driver, rows)).match(/lines=(\d+)/)[1]);
    const shown = await driver.executeScript(() => document.querySelectorAll('.quick-terminal-card .xterm-rows > div').length);
    assert.equal(lines, shown);

    // One shell: the page took the early one up rather than starting its own.
    const shells = descendantCommands(app.driverPid).filter((line) => /(^|\/)bash -l$/.test(line));
    assert.equal(shells.length, 1, shells.join('; '));
    assert.doesNotMatch(app.log(), /not taken up/);

    mkdirSync(artifacts, { recursive: true });
    writeFileSync(path.join(artifacts, 'early-shell-quick-terminal.png'), await driver.takeScreenshot(), 'base64');
  });
});
