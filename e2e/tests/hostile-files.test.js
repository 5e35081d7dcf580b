import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { inPage, launch } from '../harness.js';
import { inWindow, invokeOk } from '../pages.js';

// Git with none of the machine's or the user's configuration.
function git(cwd, ...args) {
  return execFileSync('git', args, {
    cwd,
    env: { ...process.env, GIT_CONFIG_GLOBAL: '/dev/null', GIT_CONFIG_NOSYSTEM: '1' },
    encoding: 'utf8',
  });
}

function makeRepo(folder) {
  mkdirSync(folder, { recursive: true });
  git(folder, 'init', '-q', '-b', 'main');
  git(folder, 'config', 'user.name', 'Test User');
  git(folder, 'config', 'user.email', 'test@example.com');
  writeFileSync(path.join(folder, 'README.md'), 'hello\n');
  git(folder, 'add', '-A');
  git(folder, 'commit', '-q', '-m', 'initial');
}

function mkfifo(file) {
  rmSync(file, { force: true });
  execFileSync('mkfifo', [file]);
}

// How long a command that runs on the main thread takes to answer in the
// current window, in ms.
async function answerTime(driver) {
  const answer = await inPage(driver, async () => {
    const start = performance.now();
    await window.__SHELL__.invoke('pty_session_exists', { sessionId: 'e2e-hostile-none' });
    return performance.now() - start;
  });
  assert.equal(answer.ok, true, answer.error);
  return answer.value;
}

describe('hostile files', () => {
  let app;
  let notes;
  const scratch = mkdtempSync(path.join(os.tmpdir(), 'quillpane-e2e-hostile-'));

  // Every window still answers within a second.
  async function everyWindowAnswers() {
    const { driver } = app;
    for (const label of ['main', notes]) {
      const took = await inWindow(driver, label, () => answerTime(driver));
      assert.ok(took < 1000, `${label} answered after ${took} ms`);
    }
  }

  before(async () => {
    app = await launch();
    // A blocked main thread would hang the scripts: fail instead.
    await app.driver.manage().setTimeouts({ script: 10000 });
    notes = await invokeOk(app.driver, 'create_notes_window', {});
    await inWindow(app.driver, notes, async () => {}); // its page is up
  });
  after(async () => {
    await app?.close();
    rmSync(scratch, { recursive: true, force: true });
  });

  test('a local-file URL of a named pipe or a device is refused and blocks nothing', async () => {
    const { driver } = app;
    const pipe = path.join(scratch, 'pipe.png');
    mkfifo(pipe);
    const got = await inPage(
      driver,
      async (files) => {
        // The images load while a command is answered.
        const shown = files.map((file) => {
          const img = new Image();
          const done = new Promise((resolve) => {
            img.onload = () => resolve('loaded');
            img.onerror = () => resolve('refused');
          });
          img.src = window.__SHELL__.convertFileSrc(file);
          return done;
        });
        const start = performance.now();
        await window.__SHELL__.invoke('pty_session_exists', { sessionId: 'e2e-hostile-none' });
        const took = performance.now() - start;
        return { took, shown: await Promise.all(shown) };
      },
      [pipe, '/dev/zero', pipe],
    );
    assert.equal(got.ok, true, got.error);
    assert.ok(got.value.took < 1000, `the command took ${got.value.took} ms`);
    assert.deepEqual(got.value.shown, ['refused', 'refused', 'refused']);
    await everyWindowAnswers();
  });

  test("a worktree whose .git is a named pipe is listed and blocks nothing", async () => {
    const { driver } = app;
    const repo = path.join(scratch, 'repo');
    makeRepo(repo);
    const linked = path.join(scratch, 'linked');
    git(repo, 'worktree', 'add', '-q', '--detach', linked);
    mkfifo(path.join(linked, '.git'));

    const listed = await inPage(driver, async (root) => {
      const start = performance.now();
      const list = await window.__SHELL__.invoke('git_worktree_list', { rootPath: root });
      return { took: performance.now() - start, list };
    }, repo);
    assert.equal(listed.ok, true, listed.error);
    assert.ok(listed.value.took < 1000, `the list took ${listed.value.took} ms`);
    assert.equal(listed.value.list.length, 1);
    assert.equal(listed.value.list[0].path, linked);
    assert.equal(listed.value.list[0].isDetached, true);
    assert.equal(listed.value.list[0].isRebasing, false);
    await everyWindowAnswers();
  });

  test('a slow hook in a repository freezes no window while git runs it', async () => {
    const { driver } = app;
    const repo = path.join(scratch, 'hooked');
    makeRepo(repo);
    // Git runs this when the new worktree is checked out.
    const hook = path.join(repo, '.git', 'hooks', 'post-checkout');
    writeFileSync(hook, '#!/bin/sh\nsleep 3\n');
    chmodSync(hook, 0o755);

    const started = await inPage(driver, (root) => {
      window.__slowAdd = window.__SHELL__.invoke('git_worktree_add', { rootPath: root, branchName: 'slow' }).then(
        (value) => ({ ok: true, value }),
        (error) => ({ ok: false, error }),
      );
    }, repo);
    assert.equal(started.ok, true, started.error);
    await everyWindowAnswers();
    const answer = await inPage(driver, () => window.__slowAdd);
    assert.equal(answer.ok, true, answer.error);
    assert.equal(answer.value.ok, true, answer.value.error);
    assert.equal(answer.value.value.branchName, 'slow');
  });
});
