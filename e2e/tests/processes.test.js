// Processes and instances as a user meets them: starting the application a
// second time brings the running one forward, and closing a pane ends every
// program in it, even one that ignores the hang-up.
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import {
  commandLine, count, descendants, Fixture, invokeOk, openProjectInMain, project, saveTermsAccepted, screenShot,
  screenshot, sleep, waitForPrompt, waitUntil, xdotool,
} from '../pages.js';

const binary = process.env.QUILLPANE_BIN ?? path.resolve(import.meta.dirname, '../../build/quillpane');

/** Whether the process is gone (a zombie counts as gone: it runs nothing). */
function gone(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] === 'Z';
  } catch {
    return true;
  }
}

/** The visible X windows titled exactly `title` (none: empty). */
function visibleWindows(title) {
  try {
    return xdotool('search', '--onlyvisible', '--name', `^${title}$`).split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

describe('processes and instances', () => {
  const fixture = new Fixture();
  const home = fixture.folder('quillpane-processes-home-');
  const work = fixture.folder('quillpane-processes-work-');
  let app;

  before(async () => {
    fixture.shellsAt(home);
    await fixture.startWindowManager();
    app = await fixture.launch();
  });
  after(() => fixture.tearDown());

  test('a second start raises the running instance\'s window and exits', { timeout: 60_000 }, async () => {
    const [main] = await waitUntil('the main window on screen', () => {
      const found = visibleWindows('QuillPane');
      return found.length === 1 && found;
    });
    xdotool('windowminimize', '--sync', main);
    await waitUntil('the main window minimized', () => visibleWindows('QuillPane').length === 0);

    const started = performance.now();
    const second = spawnSync(binary, [], {
      env: { ...process.env, XDG_DATA_HOME: app.dataHome, QUILLPANE_LOG: 'info' },
      encoding: 'utf8',
      timeout: 30000,
    });
    const took = performance.now() - started;
    assert.equal(second.status, 0, `exit ${second.status} ${second.signal ?? ''}: ${second.stderr}`);
    assert.match(second.stderr, /asked it to raise its window/);
    assert.ok(took < 10000, `the second start took ${took} ms`);

    await waitUntil('the main window back and active', () => {
      if (!visibleWindows('QuillPane').includes(main)) return false;
      return xdotool('getactivewindow') === main;
    });
    // Still the one main window of the one instance, and its page still answers.
    assert.deepEqual(visibleWindows('QuillPane'), [main]);
    assert.equal(await invokeOk(app.driver, 'pty_session_exists', { sessionId: 'none' }), false);
    // The X screen as the user sees it: the window back in front.
    screenShot('processes-raised-by-second-start.png');
    const socket = path.join(app.dataHome, 'com.ferroglen.quillpane', 'instance.sock');
    assert.ok(existsSync(socket), socket);
  });

  test('a database of another program stops the start with a dialog and leaves the file as it was', { timeout: 60_000 }, async () => {
    const dataHome = mkdtempSync(path.join(os.tmpdir(), 'quillpane-processes-foreign-'));
    try {
      const folder = path.join(dataHome, 'com.ferroglen.quillpane');
      mkdirSync(folder, { recursive: true });
      const db = path.join(folder, 'quillpane.db');
      execFileSync('sqlite3', [db, 'CREATE TABLE projects (id INTEGER, title TEXT); INSERT INTO projects VALUES (1, \'mine\');']);
      const before = readFileSync(db);

      // A desktop start (no automation): the reason shows in a dialog too.
      const start = spawn(binary, [], { env: { ...process.env, XDG_DATA_HOME: dataHome }, stdio: ['ignore', 'ignore', 'pipe'] });
      let stderr = '';
      start.stderr.setEncoding('utf8').on('data', (text) => (stderr += text));
      const exited = new Promise((resolve) => start.once('exit', (code) => resolve(code)));
      const [dialog] = await waitUntil('the dialog', () => {
        const found = visibleWindows('QuillPane could not start');
        return found.length === 1 && found;
      }, { within: 20000 });
      xdotool('windowactivate', '--sync', dialog);
      screenShot('processes-foreign-database-dialog.png');
      // Still there after the page's first commands failed on the refused store.
      await sleep(1500);
      assert.equal(visibleWindows('QuillPane could not start').length, 1, 'the dialog closed by itself');
      xdotool('key', 'Return');
      assert.equal(await exited, 101, stderr);
      assert.match(stderr, /fatal: Refusing to open the database .*quillpane\.db: it is not a QuillPane database \(table projects is not one of its own\)\. The file was left unchanged\./);
      assert.ok(readFileSync(db).equals(before), 'the file changed');
      assert.ok(!existsSync(`${db}-wal`), 'the file was switched to WAL');
    } finally {
      rmSync(dataHome, { recursive: true, force: true });
    }
  });

  test('closing a pane ends a program that ignores the hang-up within 3 s', { timeout: 90_000 }, async () => {
    const { driver } = app;
    await saveTermsAccepted(driver);
    await openProjectInMain(driver, {
      ...project('p-hup', 'Hangup', work, 'pane-a'),
      layout: { root: { type: 'split', id: 'split-1', direction: 'vertical', ratio: 0.5, children: [
        { type: 'pane', id: 'pane-a' }, { type: 'pane', id: 'pane-b' }] } },
    });
    await waitForPrompt(driver, 'p-hup-pane-b');

    const input = await driver.findElement(By.css('.pane-leaf[data-pane-id="pane-b"] .xterm-helper-textarea'));
    await input.sendKeys("trap '' HUP; sleep 1000", Key.ENTER);
    const sleeper = await waitUntil('the sleep running', () =>
      descendants(app.driverPid).find((pid) => commandLine(pid) === 'sleep 1000'),
    );
    await screenshot(driver, 'processes-pane-with-sleep.png');

    await driver.findElement(By.css('.pane-leaf[data-pane-id="pane-b"] button[title="Close pane"]')).click();
    xdotool('search', '--sync', '--onlyvisible', '--name', '^Close Pane$', 'windowfocus', '--sync');
    const closed = performance.now();
    xdotool('key', 'Return');
    await waitUntil('one pane', async () => (await count(driver, '.pane-leaf')) === 1);
    await waitUntil('the sleep gone', () => gone(sleeper), { within: 5000, every: 50 });
    const took = performance.now() - closed;
    assert.ok(took < 3000, `the sleep ended ${took} ms after the pane was closed`);
    // The other pane's shell lives on.
    assert.equal(await invokeOk(driver, 'pty_session_exists', { sessionId: 'p-hup-pane-a' }), true);
  });
});
