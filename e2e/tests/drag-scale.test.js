// Dragging on a display at twice the density (GDK_SCALE=2), where page pixels
// and the screen's physical pixels differ: a tab pulled out and dropped back,
// and a pane dropped into another window, with the real pointer (xdotool).
// The run gets an X screen of its own, large enough for windows at scale 2.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { waitForPage } from '../harness.js';
import {
  count, dragWithPointer, Fixture, inWindow, invoke, invokeOk, newProjectWindow, project, saveTermsAccepted,
  screenPointOf, screenShot, shellPid, sleep, splitLayout, switchToWindow, tabNames, text, waitUntil, windowLabels,
  xdotool,
} from '../pages.js';

/** Starts Xvfb on a free display; resolves with its number and a function that stops it. */
async function startScreen(size) {
  const screen = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', size, '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let said = '';
  screen.stderr.setEncoding('utf8').on('data', (chunk) => (said += chunk));
  const display = await new Promise((resolve, reject) => {
    let number = '';
    screen.stdio[3].setEncoding('utf8').on('data', (chunk) => {
      number += chunk;
      if (number.includes('\n')) resolve(number.trim());
    });
    screen.once('exit', () => reject(new Error(`Xvfb ended: ${said}`)));
  });
  return {
    display: `:${display}`,
    async stop() {
      if (screen.exitCode !== null) return;
      const exited = new Promise((resolve) => screen.once('exit', resolve));
      screen.kill();
      await exited;
    },
  };
}

describe('drags at GDK_SCALE=2', () => {
  const fixture = new Fixture();
  const home = fixture.folder('quillpane-scale-home-');
  const work = fixture.folder('quillpane-scale-work-');
  let app;

  before(async () => {
    const screen = await startScreen('3840x2160x24');
    fixture.atEnd(() => screen.stop());
    fixture.shellsAt(home);
    fixture.setEnv({ DISPLAY: screen.display, GDK_SCALE: '2' });
    await fixture.startWindowManager();
    app = await fixture.launch();
    const { driver } = app;
    await saveTermsAccepted(driver);
    for (const [id, name] of [['p-one', 'One'], ['p-two', 'Two'], ['p-three', 'Three']]) {
      const dir = path.join(work, id);
      mkdirSync(dir);
      await invokeOk(driver, 'save_project', { config: project(id, name, dir, `${id}-pane`) });
    }
    const dir = path.join(work, 'p-split');
    mkdirSync(dir);
    await invokeOk(driver, 'save_project', { config: { ...project('p-split', 'Split', dir, 'left'), layout: splitLayout('left', 'right') } });
    await invokeOk(driver, 'save_workspaces', {
      data: {
        workspaces: ['p-one', 'p-two', 'p-split'].map((id, i) => ({ id: `tab-${id}`, projectId: id, isActive: i === 2 })),
        activeWorkspaceId: 'tab-p-split',
      },
    });
    await driver.executeScript('location.reload()');
    await waitForPage(driver);
    await waitUntil('three tabs', async () => (await tabNames(driver)) === 'One\nTwo\nSplit', { within: 30000 });
  });
  after(() => fixture.tearDown());

  test('the page is at scale 2', async () => {
    const { driver } = app;
    assert.equal(await driver.executeScript('return window.devicePixelRatio'), 2);
  });

  test('a tab pulled out keeps its shell in its own window and comes back onto the bar', { timeout: 120_000 }, async () => {
    const { driver } = app;
    const session = 'p-two-p-two-pane';
    const pid = await shellPid(driver, session, 'two');
    const two = await screenPointOf(driver, '.tab-list .tab:nth-child(2)');
    const before = await windowLabels(driver);
    let detached;
    await dragWithPointer(two, [{ x: two.x + 20, y: two.y + 100 }, { x: two.x + 80, y: two.y + 220 }], async () => {
      detached = await newProjectWindow(driver, before, 'the detached window');
      await sleep(300);
      screenShot('scale2-tab-detached.png');
    });
    await waitUntil('Two gone from main', async () => (await tabNames(driver)) === 'One\nSplit');
    await switchToWindow(driver, detached);
    await waitUntil('Two in its window', async () => (await tabNames(driver)) === 'Two');
    assert.equal(await driver.executeScript('return window.devicePixelRatio'), 2);
    assert.equal(await shellPid(driver, session, 'moved'), pid);
    const own = await screenPointOf(driver, '.tab-list .tab:nth-child(1)');

    // Back between One and Split: the drop point, in physical pixels, must land on Split.
    await switchToWindow(driver, 'main');
    const split = await screenPointOf(driver, '.tab-list .tab:nth-child(2)');
    await dragWithPointer(own, [{ x: own.x + 40, y: own.y + 120 }, { x: split.x - 20, y: split.y }], async () => {
      await waitUntil('the drop mark on Split', async () => (await count(driver, '.tab-list .tab:nth-child(2).drop-target')) === 1);
      screenShot('scale2-tab-over-bar.png');
    });
    await waitUntil('Two back before Split', async () => (await tabNames(driver)) === 'One\nTwo\nSplit');
    await waitUntil('the emptied window closed', async () => !(await windowLabels(driver)).includes(detached));
    assert.equal(await shellPid(driver, session, 'back'), pid);
  });

  test('a pane dropped on another window goes into its tab with its shell', { timeout: 150_000 }, async () => {
    const { driver } = app;
    const tab = await screenPointOf(driver, '.tab-list .tab:nth-child(3)');
    xdotool('mousemove', String(tab.x), String(tab.y), 'click', '1');
    await waitUntil('the split tab active', async () => (await text(driver, '.tab.active .tab-name')) === 'Split');
    await waitUntil('two panes', async () => (await count(driver, '.workspace-view.active .pane-leaf')) === 2);
    const pid = await shellPid(driver, 'p-split-left', 'l');
    const other = await invokeOk(driver, 'create_window', { projectId: 'p-three', projectName: 'Three' });
    const outer = await invokeOk(driver, 'plugin:window|outer_position', { label: 'main' });
    const size = await invokeOk(driver, 'plugin:window|outer_size', { label: 'main' });
    await invokeOk(driver, 'plugin:window|set_position', { label: other, value: { x: outer.x + size.width + 40, y: outer.y + 80 } });
    await inWindow(driver, other, () => waitUntil('its pane', async () => (await count(driver, '.pane-leaf')) === 1, { within: 20000 }));
    await sleep(500);
    const inner = await invokeOk(driver, 'plugin:window|inner_position', { label: other });
    const body = { x: inner.x + 240, y: inner.y + 600 };
    const header = await screenPointOf(driver, '.workspace-view.active .pane-leaf[data-pane-id="left"] .pane-number');
    await dragWithPointer(header, [{ x: header.x + 60, y: header.y + 60 }, body, { x: body.x + 80, y: body.y }], async () => {
      await inWindow(driver, other, () => waitUntil('the drop mark there', async () => (await count(driver, '.drop-zone-indicator, .grid-drop-overlay')) > 0));
      screenShot('scale2-pane-over-window.png');
    });
    await inWindow(driver, other, async () => {
      await waitUntil('two panes there', async () => (await count(driver, '.pane-leaf')) === 2);
      assert.equal(await shellPid(driver, 'p-three-left', 'l2'), pid);
    });
    await waitUntil('one pane left in main', async () => (await count(driver, '.workspace-view.active .pane-leaf')) === 1);
    assert.equal((await invoke(driver, 'pty_write', { sessionId: 'p-split-left', data: 'x' })).ok, false);
    screenShot('scale2-pane-moved.png');
  });
});
