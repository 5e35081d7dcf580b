// "Reveal in file manager" on a desktop with a session bus: a file manager that
// offers FileManager1 gets the folder's URI; without one on the bus, the folder
// goes to xdg-open. (Without any bus: sidebar.test.js.)
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { By } from 'selenium-webdriver';
import { acceptTerms, Fixture, openProjectInMain, project, screenshot, sleep } from '../pages.js';
import { waiterWithScreenshots } from '../sidebarPages.js';

let shownDriver;
const waitUntil = waiterWithScreenshots('reveal', () => shownDriver);
const readOr = (file) => (existsSync(file) ? readFileSync(file, 'utf8') : '');

/** Starts a program and resolves once it prints `word` (or its first line); fails when it ends first. */
function startAndWaitFor(program, args, env, word) {
  const child = spawn(program, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let said = '';
  return new Promise((resolve, reject) => {
    child.stdout.setEncoding('utf8').on('data', (chunk) => {
      said += chunk;
      if (said.includes('\n') && (!word || said.includes(word))) resolve({ child, said: said.trim() });
    });
    child.stderr.setEncoding('utf8').on('data', (chunk) => (said += chunk));
    child.once('exit', (code) => reject(new Error(`${program} ended (${code}): ${said}`)));
  });
}

async function stop(child) {
  // Ended already: by itself (exitCode) or by a signal (signalCode).
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill();
  await exited;
}

describe('reveal in file manager over the session bus', () => {
  const fixture = new Fixture();
  const home = fixture.folder('quillpane-reveal-home-');
  const run = fixture.folder('quillpane-reveal-run-');
  const folder = path.join(home, 'my shop é');
  const opened = path.join(run, 'xdg-opened.txt');
  const shown = path.join(run, 'file-manager.txt');
  let fileManager;
  let app;

  before(async () => {
    mkdirSync(folder);
    writeFileSync(path.join(run, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$*" >> '${opened}'\n`);
    chmodSync(path.join(run, 'xdg-open'), 0o755);
    const bus = await startAndWaitFor('dbus-daemon', ['--session', '--nofork', '--print-address', `--address=unix:path=${path.join(run, 'bus')}`], process.env);
    fixture.atEnd(() => stop(bus.child));
    fixture.setEnv({ DBUS_SESSION_BUS_ADDRESS: bus.said.split('\n')[0], PATH: `${run}:${process.env.PATH}` });
    fixture.shellsAt(home);
    fileManager = await startAndWaitFor('/usr/bin/python3', [path.resolve(import.meta.dirname, '../tools/fake_file_manager.py'), shown], process.env, 'ready');
    fixture.atEnd(() => stop(fileManager.child));
    app = await fixture.launch();
    shownDriver = app.driver;
    await acceptTerms(app.driver, { labsWorktrees: false });
    await openProjectInMain(app.driver, project('p-shop', 'shop', folder, 'pane-1'));
  });
  after(() => fixture.tearDown());

  test('the folder goes to the file manager on the bus, else to xdg-open', { timeout: 90_000 }, async () => {
    const { driver } = app;
    const reveal = async () =>
      (await waitUntil('the reveal button', async () => (await driver.findElements(By.css('[title="Reveal in file manager"]')))[0])).click();
    const cases = [
      { name: 'a file manager owns FileManager1', shown: `ShowItems ${pathToFileURL(folder).href}\n`, opened: '' },
      { name: 'no file manager on the bus', shown: `ShowItems ${pathToFileURL(folder).href}\n`, opened: `${folder}\n`, before: () => stop(fileManager.child) },
    ];
    for (const c of cases) {
      await c.before?.();
      await reveal();
      await waitUntil(`the folder handed over (${c.name})`, () => readOr(shown) === c.shown && readOr(opened) === c.opened);
      // Nothing more arrives late on the other road.
      await sleep(500);
      assert.equal(readOr(shown), c.shown, c.name);
      assert.equal(readOr(opened), c.opened, c.name);
    }
    await screenshot(driver, 'reveal-file-manager.png');
  });
});
