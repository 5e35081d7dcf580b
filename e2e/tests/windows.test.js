import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { inPage, launch } from '../harness.js';
import { Fixture, handleOf, inWindow, invoke, invokeOk, sleep, waitUntil, xdotool } from '../pages.js';

// Waits for the application's own writes instead of failing on their lock.
function sql(db, query) {
  return execFileSync('sqlite3', ['-cmd', '.timeout 5000', db, query], { encoding: 'utf8' }).trim();
}

// Whether a window with exactly this title exists (xdotool fails when none does).
function windowTitled(title) {
  try {
    return xdotool('search', '--name', `^${title}$`).length > 0;
  } catch {
    return false;
  }
}

function project(id, extra = {}) {
  return {
    id,
    name: `Project ${id}`,
    rootPath: os.tmpdir(),
    terminalMode: 'embedded',
    layout: null,
    createdAt: '2024-01-01T00:00:00Z',
    updatedAt: '2024-01-01T00:00:00Z',
    ...extra,
  };
}

function processGone(pid) {
  try {
    process.kill(pid, 0);
  } catch {
    return true;
  }
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3) === 'Z';
}

describe('windows', () => {
  let app;
  before(async () => {
    app = await launch();
  });
  after(async () => {
    await app?.close();
  });

  test('project, group and notes windows open with their pages and titles', async () => {
    const { driver } = app;
    await invokeOk(driver, 'save_project', { config: project('e2eopen1', { name: 'Alpha' }) });
    await invokeOk(driver, 'save_project', { config: project('e2eopen2', { name: 'Beta' }) });
    const projectLabel = await invokeOk(driver, 'create_window', { projectId: 'e2eopen1', projectName: 'Alpha' });
    assert.match(projectLabel, /^project-e2eopen1-\d+$/);
    assert.equal(await invokeOk(driver, 'create_group_window', { projectIds: ['e2eopen1', 'e2eopen2'], groupName: 'Team' }), null);
    const notesLabel = await invokeOk(driver, 'create_notes_window', { projectId: 'e2eopen2' });
    assert.match(notesLabel, /^notes-\d+$/);

    const seen = await inWindow(driver, projectLabel, () =>
      driver.executeScript('return [window.__SHELL__.label, location.search]'),
    );
    assert.deepEqual(seen, [projectLabel, '?project=e2eopen1']);
    assert.equal(
      await inWindow(driver, notesLabel, () => driver.executeScript('return location.search')),
      '?notes=true&project=e2eopen2',
    );
    const group = await invokeOk(driver, 'registry_get_owner', { projectId: 'e2eopen2' });
    assert.match(group, /^group-\d+$/);
    assert.equal(
      await inWindow(driver, group, () => driver.executeScript('return location.search')),
      '?projects=e2eopen1,e2eopen2',
    );
    // The titles the pages keep (their active tab's project), as the window system sees them.
    for (const title of ['Alpha', 'Beta'])
      await waitUntil(`a window titled ${title}`, () => windowTitled(title));
  });

  test("a tab's running shell moves to another window and takes input there", async () => {
    const { driver } = app;
    await invokeOk(driver, 'pty_spawn', {
      sessionId: 'e2emove-s1',
      cwd: os.tmpdir(),
      cols: 80,
      rows: 24,
      windowLabel: 'main',
      shell: '/bin/sh',
    });
    const target = await invokeOk(driver, 'create_window', { projectId: 'e2emove', projectName: 'Mover' });
    // The target's page listens before the move.
    await inWindow(driver, target, () =>
      inPage(driver, async (label) => {
        window.__e2e = { events: [], output: '' };
        await window.__SHELL__.listen('tab-receive', (e) => window.__e2e.events.push(e.payload));
        await window.__SHELL__.listen(`pty-output-e2emove-s1-${label}`, (e) => {
          window.__e2e.output += e.payload;
        });
      }, target),
    );
    await invokeOk(driver, 'transfer_tab_to_window', { projectId: 'e2emove', sourceWindow: 'main', targetWindow: target });
    assert.equal(await invokeOk(driver, 'pty_get_session_window', { sessionId: 'e2emove-s1' }), target);

    const denied = await invoke(driver, 'pty_write', { sessionId: 'e2emove-s1', data: 'echo nope\n' });
    assert.equal(denied.ok, false);
    await inWindow(driver, target, async () => {
      await invokeOk(driver, 'pty_write', { sessionId: 'e2emove-s1', data: 'echo moved-$((6*7))\n' });
      const got = await waitUntil(
        'the output in the target window',
        async () => {
          const state = await driver.executeScript('return window.__e2e');
          return state.output.includes('moved-42') ? state : null;
        },
        { failFast: true },
      );
      assert.deepEqual(got.events, [{ projectId: 'e2emove' }]);
    });
  });

  test('closing a project window deletes its temporary project and ends its shell', async () => {
    const { driver } = app;
    const pidFile = path.join(mkdtempSync(path.join(os.tmpdir(), 'quillpane-e2e-pid-')), 'pid');
    await invokeOk(driver, 'save_project', { config: project('e2etmp', { isTemporary: true }) });
    await invokeOk(driver, 'pty_spawn', {
      sessionId: 'e2etmp-s1',
      cwd: os.tmpdir(),
      cols: 80,
      rows: 24,
      windowLabel: 'main',
      shell: '/bin/sh',
    });
    await invokeOk(driver, 'pty_write', { sessionId: 'e2etmp-s1', data: `echo $$ > '${pidFile}'\n` });
    const pid = await waitUntil(
      'the shell to write its pid',
      () => existsSync(pidFile) && Number(readFileSync(pidFile, 'utf8').trim()),
      { failFast: true },
    );
    await inPage(driver, async () => {
      window.__closed = [];
      for (const name of ['tab-order-changed', 'projects-changed'])
        await window.__SHELL__.listen(name, (e) => window.__closed.push([name, e.payload]));
    });
    const label = await invokeOk(driver, 'create_window', {
      projectId: 'e2etmp',
      projectName: 'Scratch',
      isTemporary: true,
      sessionIds: ['e2etmp-s1'],
    });
    await inWindow(driver, label, async () => {
      assert.equal(await driver.executeScript('return location.search'), '?project=e2etmp&temporary=true');
      await invoke(driver, 'close_window');
    });

    // The closed window's page sent its own tab order while it lived; the
    // clean-up ends with the order and then the project list.
    const events = await waitUntil(
      'the clean-up events',
      async () => {
        const got = (await driver.executeScript('return window.__closed')).filter(([, p]) => p.source === label);
        return got.some(([name]) => name === 'projects-changed') ? got : null;
      },
      { failFast: true },
    );
    assert.deepEqual(events.slice(-2), [
      ['tab-order-changed', { source: label }],
      ['projects-changed', { source: label }],
    ]);
    const projects = await invokeOk(driver, 'list_projects');
    assert.ok(!projects.some((p) => p.id === 'e2etmp'));
    assert.equal(await invokeOk(driver, 'pty_session_exists', { sessionId: 'e2etmp-s1' }), false);
    await waitUntil('the shell to end', () => processGone(pid), { failFast: true });
    assert.equal(await handleOf(driver, label), null);
    rmSync(path.dirname(pidFile), { recursive: true, force: true });
  });

  test('a ghost window follows the real pointer and reports the button release', async () => {
    const { driver } = app;
    const ghost = await invokeOk(driver, 'create_ghost_window', {
      name: 'My Tab',
      index: 2,
      color: '#ff0000',
      width: 120,
      height: 30,
      x: 1300.9,
      y: 100,
    });
    assert.match(ghost, /^ghost-\d+$/);
    assert.equal(
      await inWindow(driver, ghost, () => driver.executeScript('return location.search')),
      '?ghost=true&ghostName=My%20Tab&ghostIndex=2&ghostColor=%23ff0000',
    );
    const at = (x, y) => invokeOk(driver, 'get_window_at_position', { x, y, excludeWindow: 'main' });
    assert.equal(await at(1305, 105), ghost);

    await inPage(driver, async () => {
      window.__ups = [];
      await window.__SHELL__.listen('cursor-follow-pointer-up', (e) => window.__ups.push(e.payload));
    });
    xdotool('mousemove', '1500', '900', 'mousedown', '1');
    try {
      assert.equal(
        await invokeOk(driver, 'start_cursor_follow', { windowLabel: ghost, offsetX: 5, offsetY: 6, detectPointerUp: true }),
        true,
      );
      xdotool('mousemove', '1600', '950');
      await waitUntil('the ghost under the pointer', async () => (await at(1600, 950)) === ghost, { failFast: true });
      assert.equal(await at(1305, 105), null);
      await sleep(300);
      assert.deepEqual(await driver.executeScript('return window.__ups'), []);
    } finally {
      xdotool('mouseup', '1');
    }
    const ups = await waitUntil(
      'cursor-follow-pointer-up',
      async () => {
        const got = await driver.executeScript('return window.__ups');
        return got.length ? got : null;
      },
      { failFast: true },
    );
    assert.deepEqual(ups, [ghost]);

    assert.equal(await invokeOk(driver, 'destroy_ghost_window', { windowLabel: ghost }), null);
    await waitUntil('the ghost to go', async () => (await handleOf(driver, ghost)) === null, { failFast: true });
  });
});

describe('quit and restore', () => {
  const fixture = new Fixture();
  const dataHome = fixture.folder('quillpane-e2e-restore-');
  const db = path.join(dataHome, 'com.ferroglen.quillpane', 'quillpane.db');

  // A window manager frames the windows, so outer and inner sizes differ.
  before(() => fixture.startWindowManager());
  after(() => fixture.tearDown());

  const savedSessions = () =>
    sql(db, 'SELECT window_label, window_type, project_ids, x, y, width, height FROM window_sessions ORDER BY window_label;');

  // Tells the registry each tab window's tabs, as their pages would, then
  // quits from the keyboard; resolves with the sessions saved on the way out.
  async function quitWithShortcut(app, tabOrders) {
    for (const [windowLabel, projectIds] of tabOrders)
      await invokeOk(app.driver, 'registry_set_tab_order', { windowLabel, projectIds });
    sql(db, 'DELETE FROM window_sessions;');
    const id = xdotool('search', '--onlyvisible', '--name', '^QuillPane$').split('\n')[0];
    xdotool('windowactivate', '--sync', id);
    xdotool('key', 'ctrl+shift+q');
    // Rows are written one by one: the same rows twice in a row means done.
    let last = null;
    const saved = await waitUntil(
      'the sessions saved at quit',
      async () => {
        const now = savedSessions();
        const done = now.includes('main|main') && now === last;
        last = now;
        if (!done) await sleep(400);
        return done ? now : null;
      },
      { failFast: true },
    );
    try {
      await app.close();
    } catch {
      // the application is gone already
    }
    return saved;
  }

  test('windows come back where they were, at the same outer size, restart after restart', async () => {
    let app = await launch({ dataHome });
    const { driver } = app;
    await invokeOk(driver, 'save_project', { config: project('e2er1') });
    await invokeOk(driver, 'save_project', { config: project('e2er2') });
    const single = await invokeOk(driver, 'create_window', { projectId: 'e2er1', projectName: 'One' });
    await invokeOk(driver, 'create_group_window', { projectIds: ['e2er1', 'e2er2'], groupName: 'Both' });
    const group = await invokeOk(driver, 'registry_get_owner', { projectId: 'e2er2' });
    await invokeOk(driver, 'create_notes_window', {});
    const tabOrders = [
      [single, ['e2er1']],
      [group, ['e2er1', 'e2er2']],
    ];
    await inWindow(driver, single, async () => {}); // its page is up
    const first = await quitWithShortcut(app, tabOrders);
    const rows = first.split('\n');
    assert.equal(rows.length, 3, first); // the notes window is not saved
    assert.match(rows[0], new RegExp(`^${group}\\|group\\|\\["e2er1","e2er2"\\]\\|`));
    assert.match(rows[1], /^main\|main\|\[\]\|/);
    assert.ok(Number(rows[1].split('|')[5]) > 1200, `framed: ${rows[1]}`); // outer, not the 1200 inner
    assert.match(rows[2], new RegExp(`^${single}\\|dedicated\\|\\["e2er1"\\]\\|`));

    let saved = first;
    for (let restart = 1; restart <= 2; restart++) {
      app = await launch({ dataHome });
      const search = await inWindow(app.driver, single, () => app.driver.executeScript('return location.search'));
      assert.equal(search, '?project=e2er1');
      assert.equal(
        await inWindow(app.driver, group, () => app.driver.executeScript('return location.search')),
        '?projects=e2er1,e2er2',
      );
      await sleep(500); // let the window manager settle the frames
      const again = await quitWithShortcut(app, tabOrders);
      assert.equal(again, saved, `restart ${restart}`);
      saved = again;
    }
  });
});
