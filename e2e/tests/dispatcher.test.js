import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { inPage, launch } from '../harness.js';
import { handleOf, inWindow, invokeOk, sleep, waitUntil } from '../pages.js';

// Calls from the current page, each settled to {ok, value} or {ok: false, error}.
function callsInPage(driver, calls) {
  return inPage(
    driver,
    async (list) => {
      const out = {};
      for (const [name, command, args] of list) {
        out[name] = await window.__SHELL__.invoke(command, args).then(
          (value) => ({ ok: true, value }),
          (error) => ({ ok: false, error }),
        );
      }
      return out;
    },
    calls,
  );
}

describe('dispatcher and permissions', () => {
  let app;
  // A stand-in for the desktop's opener: it only notes what it was given.
  const fakeBin = mkdtempSync(path.join(os.tmpdir(), 'quillpane-e2e-opener-'));
  const opened = path.join(fakeBin, 'opened.txt');
  const scratch = mkdtempSync(path.join(os.tmpdir(), 'quillpane-e2e-dispatch-'));

  before(async () => {
    writeFileSync(path.join(fakeBin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$@" >> '${opened}'\n`);
    chmodSync(path.join(fakeBin, 'xdg-open'), 0o755);
    const savedPath = process.env.PATH;
    process.env.PATH = `${fakeBin}:${savedPath}`;
    try {
      app = await launch();
    } finally {
      process.env.PATH = savedPath;
    }
    await inPage(app.driver, async () => {
      window.__aclEvents = [];
      window.__foreground = [];
      await window.__SHELL__.listen('e2e-acl', (e) => window.__aclEvents.push(e.payload));
      await window.__SHELL__.listen('pty-foreground-changed', (e) => window.__foreground.push(e.payload));
    });
  });
  after(async () => {
    await app?.close();
    rmSync(fakeBin, { recursive: true, force: true });
    rmSync(scratch, { recursive: true, force: true });
  });

  test('a ghost window may call the application commands but no plugin command', async () => {
    const { driver } = app;
    const ghost = await invokeOk(driver, 'create_ghost_window', {
      name: 'Ghost',
      index: 0,
      width: 120,
      height: 30,
      x: 40,
      y: 40,
    });
    assert.match(ghost, /^ghost-\d+$/);
    const got = await inWindow(driver, ghost, () =>
      callsInPage(driver, [
        ['show', 'plugin:window|show', {}],
        ['emit', 'plugin:event|emit', { event: 'e2e-acl', payload: 'from the ghost' }],
        ['version', 'plugin:app|version', {}],
        ['log', 'js_log', { message: 'from a ghost window' }],
        ['exists', 'pty_session_exists', { sessionId: 'e2e-no-such-session' }],
      ]),
    );
    assert.deepEqual(got, {
      ok: true,
      value: {
        show: { ok: false, error: 'Command plugin:window|show not allowed by ACL' },
        emit: { ok: false, error: 'Command plugin:event|emit not allowed by ACL' },
        version: { ok: false, error: 'Command plugin:app|version not allowed by ACL' },
        log: { ok: true, value: null },
        exists: { ok: true, value: false },
      },
    });
    assert.equal(await invokeOk(driver, 'destroy_ghost_window', { windowLabel: ghost }), null);
    await waitUntil('the ghost to go', async () => (await handleOf(driver, ghost)) === null, { failFast: true });
    // The refused emit reached nobody.
    assert.deepEqual(await driver.executeScript('return window.__aclEvents'), []);
  });

  test('a project window may call the same plugin commands', async () => {
    const { driver } = app;
    const label = await invokeOk(driver, 'create_window', { projectId: 'e2eacl01', projectName: 'ACL' });
    assert.match(label, /^project-e2eacl01-\d+$/);
    const got = await inWindow(driver, label, async () => {
      const answers = await callsInPage(driver, [
        ['show', 'plugin:window|show', {}],
        ['emit', 'plugin:event|emit', { event: 'e2e-acl', payload: 'from the project' }],
        ['resize', 'plugin:window|set_size', { value: { width: 10, height: 10 } }],
      ]);
      // Not awaited: the window goes once the call is answered.
      await driver.executeScript('window.__SHELL__.invoke("close_window")');
      return answers;
    });
    assert.deepEqual(got, {
      ok: true,
      value: {
        show: { ok: true, value: null },
        emit: { ok: true, value: null },
        resize: { ok: false, error: 'Command plugin:window|set_size not allowed by ACL' },
      },
    });
    await waitUntil(
      'the emitted event in the main window',
      async () => (await driver.executeScript('return window.__aclEvents')).length > 0,
      { failFast: true },
    );
    assert.deepEqual(await driver.executeScript('return window.__aclEvents'), ['from the project']);
    await waitUntil('the project window to go', async () => (await handleOf(driver, label)) === null, { failFast: true });
  });

  test('the open operation refuses a plain path and hands it to nothing', async () => {
    const { driver } = app;
    const got = await callsInPage(driver, [
      ['path', 'plugin:shell|open', { path: '/etc/passwd' }],
      ['fileUrl', 'plugin:shell|open', { path: 'file:///etc/passwd' }],
      ['link', 'plugin:shell|open', { path: 'https://example.invalid/e2e' }],
    ]);
    assert.deepEqual(got, {
      ok: true,
      value: {
        path: {
          ok: false,
          error: "Refused to open '/etc/passwd': only http, https, mailto and tel links are opened",
        },
        fileUrl: {
          ok: false,
          error: "Refused to open 'file:///etc/passwd': only http, https, mailto and tel links are opened",
        },
        link: { ok: true, value: null },
      },
    });
    // The link, started after the refusals, shows the opener would have been reached.
    await waitUntil('the opener to run', () => existsSync(opened) && readFileSync(opened, 'utf8').length > 0, { failFast: true });
    await sleep(200);
    assert.equal(readFileSync(opened, 'utf8'), 'https://example.invalid/e2e\n');
  });

  test('200 writes fired without awaiting reach the terminal in call order', async () => {
    const { driver } = app;
    const sessionId = 'e2e-order';
    const file = path.join(scratch, 'lines.txt');
    // The session's foreground changes: cat, then the shell (null) once cat is gone.
    const changes = async () =>
      (await driver.executeScript('return window.__foreground'))
        .filter((p) => p.sessionId === sessionId)
        .map((p) => p.processName);
    const catStarted = async () => (await changes()).includes('cat');
    const catEnded = async () => {
      const seen = await changes();
      return seen.includes('cat') && seen.slice(seen.indexOf('cat') + 1).includes(null);
    };
    await invokeOk(driver, 'pty_spawn', {
      sessionId,
      cwd: scratch,
      cols: 80,
      rows: 24,
      windowLabel: 'main',
      shell: '/bin/sh',
    });
    await invokeOk(driver, 'pty_write', { sessionId, data: `stty -echo; cat > '${file}'\n` });
    await waitUntil('cat in the foreground', catStarted, { failFast: true });

    const answers = await inPage(
      driver,
      (id) => {
        const calls = [];
        for (let i = 0; i < 200; i++) calls.push(window.__SHELL__.invoke('pty_write', { sessionId: id, data: `line-${i}\n` }));
        calls.push(window.__SHELL__.invoke('pty_write', { sessionId: id, data: '\x04' }));
        return Promise.allSettled(calls).then((all) => all.filter((a) => a.status !== 'fulfilled').map((a) => a.reason));
      },
      sessionId,
    );
    assert.deepEqual(answers, { ok: true, value: [] });
    await waitUntil('cat to end', catEnded, { failFast: true });
    const expected = Array.from({ length: 200 }, (_, i) => `line-${i}\n`).join('');
    assert.equal(readFileSync(file, 'utf8'), expected);
    assert.equal(await invokeOk(driver, 'pty_kill', { sessionId, windowLabel: 'main' }), null);
  });
});
