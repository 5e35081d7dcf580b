// Tabs as a user moves them: the command palette, reordering and dragging
// tabs with the real pointer (xdotool), between windows and back.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { inPage, waitForPage } from '../harness.js';
import {
  count, dragWithPointer, Fixture, git, inWindow, invoke, invokeOk, keyOnWindow, newProjectWindow, openProjectInMain,
  paneIds, project, saveTermsAccepted, screenPointOf, screenShot, screenshot, shellPid, sleep, splitLayout,
  switchToWindow, tabNames, text, waitUntil, windowLabels, xdotool,
} from '../pages.js';

/** Opens the palette with its key in the window showing `driver`'s page, types the query and picks the one entry left. */
async function pickFromPalette(driver, query, label) {
  await waitUntil('the palette', async () => {
    const title = await text(driver, '.tab.active .tab-name');
    if ((await count(driver, '.command-palette-input')) === 0) keyOnWindow(title, 'super+k');
    await sleep(300);
    if (await driver.executeScript('return document.activeElement?.classList.contains("command-palette-input")')) return true;
    // Opened while the window lacked the keyboard: the window is focused and the field clicked, as a user would.
    if ((await count(driver, '.command-palette-input')) === 1) {
      xdotool('search', '--sync', '--onlyvisible', '--name', `^${title}$`, 'windowfocus', '--sync');
      await driver.findElement(By.css('.command-palette-input')).click();
    }
    return false;
  }, { within: 20000, every: 500 });
  xdotool('type', '--delay', '40', query);
  await waitUntil(`${label} alone`, async () => (await text(driver, '.command-palette-item-label')) === label);
  xdotool('key', 'Return');
  await waitUntil('the palette closed', async () => (await count(driver, '.command-palette-overlay')) === 0);
  await sleep(300); // the bar settles around the new tab
}

/** Whether a tooltip window is mapped on the screen now. */
function tooltipShown() {
  const run = (...args) => execFileSync(args[0], args.slice(1), { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const ids = [...run('xwininfo', '-root', '-children').matchAll(/^\s+(0x[0-9a-f]+)/gm)].map((m) => m[1]);
  return ids.some((id) => {
    try {
      return run('xprop', '-id', id, '_NET_WM_WINDOW_TYPE').includes('TOOLTIP') && run('xwininfo', '-id', id).includes('IsViewable');
    } catch {
      return false; // gone meanwhile
    }
  });
}

const mainOrder = async (driver) => (await invokeOk(driver, 'get_workspaces')).workspaces.map((t) => t.projectId);
const globalOrder = async (driver) => (await invokeOk(driver, 'registry_get_global_tab_order')).map(([label, key]) => `${label}:${key}`);
/** The ids of the panes in a project's saved layout, comma-separated. */
const savedPanes = async (driver, projectId) =>
  paneIds((await invokeOk(driver, 'list_projects')).find((p) => p.id === projectId).layout).join();

describe('tabs', () => {
  const fixture = new Fixture();
  const home = fixture.folder('quillpane-tabs-home-');
  const work = fixture.folder('quillpane-tabs-work-');
  let app;

  before(async () => {
    fixture.shellsAt(home);
    await fixture.startWindowManager();
    app = await fixture.launch();
    const { driver } = app;
    await saveTermsAccepted(driver);
    for (const [id, name] of [['p-beta', 'Beta'], ['p-gamma', 'Gamma']]) {
      const dir = path.join(work, id);
      mkdirSync(dir);
      await invokeOk(driver, 'save_project', { config: project(id, name, dir, `${id}-pane`) });
    }
    mkdirSync(path.join(work, 'p-alpha'));
    await openProjectInMain(driver, project('p-alpha', 'Alpha', path.join(work, 'p-alpha'), 'p-alpha-pane'));
  });
  after(() => fixture.tearDown());

  test('the palette opens with its key, filters as typed, opens a project with Enter and closes with Escape', { timeout: 90_000 }, async () => {
    const { driver } = app;
    keyOnWindow('Alpha', 'super+k');
    await waitUntil('the palette', async () => (await count(driver, '.command-palette-input')) === 1);
    await waitUntil('the focused query field', () =>
      driver.executeScript('return document.activeElement?.classList.contains("command-palette-input")'),
    );
    assert.equal(await text(driver, '.command-palette-item[data-entry-id^="switch-"] .command-palette-item-label'), 'Alpha');
    xdotool('type', '--delay', '40', 'gam');
    await waitUntil('the filtered list', async () => (await text(driver, '.command-palette-item-label')) === 'Gamma');
    await screenshot(driver, 'tabs-palette.png');
    xdotool('key', 'Return');
    await waitUntil('the Gamma tab', async () => (await tabNames(driver)) === 'Alpha\nGamma');
    assert.equal(await count(driver, '.command-palette-overlay'), 0);

    keyOnWindow('Gamma', 'super+k');
    await waitUntil('the palette again', async () => (await count(driver, '.command-palette-input')) === 1);
    // Opened afresh: the query is empty and every entry is back.
    assert.equal(await driver.executeScript('return document.querySelector(".command-palette-input").value'), '');
    await sleep(100);
    xdotool('key', 'Escape');
    await waitUntil('the palette closed', async () => (await count(driver, '.command-palette-overlay')) === 0);
  });

  test('a tab dragged onto the first tab goes first: in the bar, the saved session and the global order', { timeout: 90_000 }, async () => {
    const { driver } = app;
    await pickFromPalette(driver, 'beta', 'Beta');
    await waitUntil('three tabs', async () => (await tabNames(driver)) === 'Alpha\nGamma\nBeta');

    const third = await screenPointOf(driver, '.tab-list .tab:nth-child(3)');
    const first = await screenPointOf(driver, '.tab-list .tab:nth-child(1)');
    // Resting on the tab shows its tooltip; held and dragged, it shows none.
    xdotool('mousemove', String(third.x), String(third.y));
    await waitUntil('the tab\'s tooltip', () => tooltipShown(), { within: 8000, every: 250 });
    await dragWithPointer(third, [{ x: third.x - 30, y: third.y + 4 }, first], async () => {
      await waitUntil('the drop mark on the first tab', async () => (await count(driver, '.tab-list .tab:nth-child(1).drop-target')) === 1);
      await waitUntil('no tooltip while dragging', () => !tooltipShown(), { within: 3000, every: 100 });
      await sleep(300);
      screenShot('tabs-drag-ghost.png');
      assert.equal(tooltipShown(), false);
      assert.equal(await count(driver, '.tab.dragging'), 1);
    });
    await waitUntil('the new order', async () => (await tabNames(driver)) === 'Beta\nAlpha\nGamma');
    await waitUntil('the saved order', async () => (await mainOrder(driver)).join() === 'p-beta,p-alpha,p-gamma');
    await waitUntil('the global order', async () =>
      (await globalOrder(driver)).join() === 'main:p-beta,main:p-alpha,main:p-gamma',
    );
    // The ghost window went with the drag.
    await waitUntil('no ghost window', async () => !(await windowLabels(driver)).some((l) => l.startsWith('ghost-')));
  });

  test('a tab pulled below the bar opens in its own window with its shell; dragged back, it returns and that window closes', { timeout: 120_000 }, async () => {
    const { driver } = app;
    const session = 'p-gamma-p-gamma-pane';
    const pid = await shellPid(driver, session, 'before');
    const gamma = await screenPointOf(driver, '.tab-list .tab:nth-child(3)');
    const before = await windowLabels(driver);
    let detached;
    await dragWithPointer(gamma, [{ x: gamma.x + 10, y: gamma.y + 50 }, { x: gamma.x + 40, y: gamma.y + 100 }], async () => {
      detached = await newProjectWindow(driver, before, 'the detached window');
      await sleep(300);
      screenShot('tabs-detached.png');
    });
    await waitUntil('Gamma gone from main', async () => (await tabNames(driver)) === 'Beta\nAlpha');
    assert.equal(await invokeOk(driver, 'registry_get_owner', { projectId: 'p-gamma' }), detached);

    await switchToWindow(driver, detached);
    await waitUntil('Gamma in its window', async () => (await tabNames(driver)) === 'Gamma');
    assert.equal(await shellPid(driver, session, 'moved'), pid);
    assert.match(await invokeOk(driver, 'pty_get_scrollback', { sessionId: session }), new RegExp(`before-${pid}`));
    // Clickable again: the window takes the pointer.
    const own = await screenPointOf(driver, '.tab-list .tab:nth-child(1)');

    await switchToWindow(driver, 'main');
    const mainBar = await screenPointOf(driver, '.tab-list .tab:nth-child(2)');
    await dragWithPointer(own, [{ x: own.x + 20, y: own.y + 60 }, { x: mainBar.x + 30, y: mainBar.y }]);
    await waitUntil('Gamma back in main', async () => (await tabNames(driver)).split('\n').includes('Gamma'));
    assert.deepEqual((await tabNames(driver)).split('\n').sort(), ['Alpha', 'Beta', 'Gamma']);
    await waitUntil('the emptied window closed', async () => !(await windowLabels(driver)).includes(detached));
    assert.equal(await invokeOk(driver, 'registry_get_owner', { projectId: 'p-gamma' }), 'main');
    assert.equal(await shellPid(driver, session, 'back'), pid);
    assert.equal(await count(driver, '.tab-bar .tab'), 3);
  });

  test('a pane dragged by its header swaps with another, goes out into a window of its own and into another window, keeping its shell', { timeout: 150_000 }, async () => {
    const { driver } = app;
    const dir = path.join(work, 'p-split');
    mkdirSync(dir);
    const split = { ...project('p-split', 'Split', dir, 'left'), layout: splitLayout('left', 'right') };
    await invokeOk(driver, 'save_project', { config: split });
    await driver.executeScript('location.reload()');
    await waitForPage(driver);
    const tabs = await waitUntil('the tabs after the reload', async () => (await tabNames(driver)) || false, { within: 30000 });
    assert.deepEqual(tabs.split('\n').sort(), ['Alpha', 'Beta', 'Gamma']);
    await pickFromPalette(driver, 'split', 'Split');
    await waitUntil('two panes', async () => (await count(driver, '.workspace-view.active .pane-leaf')) === 2);
    const leftPid = await shellPid(driver, 'p-split-left', 'l');
    const rightPid = await shellPid(driver, 'p-split-right', 'r');

    // Onto the centre of the other pane: swapped, both shells still there.
    const leftHeader = await screenPointOf(driver, '.workspace-view.active .pane-leaf[data-pane-id="left"] .pane-number');
    const rightBody = await screenPointOf(driver, '.workspace-view.active .pane-leaf[data-pane-id="right"] .pane-content');
    await dragWithPointer(leftHeader, [{ x: leftHeader.x + 30, y: leftHeader.y + 30 }, rightBody]);
    await waitUntil('the swapped layout', async () => (await savedPanes(driver, 'p-split')) === 'right,left');
    assert.equal(await shellPid(driver, 'p-split-left', 'l2'), leftPid);
    assert.equal(await shellPid(driver, 'p-split-right', 'r2'), rightPid);

    // Out of every window: a temporary project's window shows it, same shell and output.
    const outer = await invokeOk(driver, 'plugin:window|outer_position', { label: 'main' });
    const size = await invokeOk(driver, 'plugin:window|outer_size', { label: 'main' });
    const outside = { x: Math.min(1900, outer.x + size.width + 150), y: Math.min(1000, outer.y + 200) };
    assert.ok(outside.x > outer.x + size.width, 'room right of the main window');
    const before = await windowLabels(driver);
    const header = await screenPointOf(driver, '.workspace-view.active .pane-leaf[data-pane-id="left"] .pane-number');
    await dragWithPointer(header, [{ x: header.x + 30, y: header.y + 30 }, outside, { x: outside.x + 5, y: outside.y + 5 }]);
    const own = await newProjectWindow(driver, before, 'the pane\'s own window');
    await waitUntil('one pane left here', async () => (await savedPanes(driver, 'p-split')) === 'right');
    let movedSession;
    await inWindow(driver, own, async () => {
      await waitUntil('the pane there', async () => (await count(driver, '.pane-leaf[data-pane-id="left"]')) === 1);
      const key = await driver.executeScript('return new URLSearchParams(location.search).get("project")');
      movedSession = `${key}-left`;
      assert.equal(await shellPid(driver, movedSession, 'l3'), leftPid);
      assert.match(await invokeOk(driver, 'pty_get_scrollback', { sessionId: movedSession }), new RegExp(`l-${leftPid}`));
    });
    screenShot('panes-out-of-window.png');

    // Onto that window: its tab takes the pane and the same shell; here one new pane remains.
    // It stands right of the main window, partly off the screen: aim at its visible part.
    await invokeOk(driver, 'plugin:window|set_position', { label: own, value: { x: outer.x + size.width + 20, y: outer.y + 40 } });
    await sleep(500);
    const ownInner = await invokeOk(driver, 'plugin:window|inner_position', { label: own });
    const ownBody = { x: ownInner.x + 120, y: ownInner.y + 300 };
    const last = await screenPointOf(driver, '.workspace-view.active .pane-leaf[data-pane-id="right"] .pane-number');
    await dragWithPointer(last, [{ x: last.x + 30, y: last.y + 30 }, ownBody, { x: ownBody.x + 40, y: ownBody.y }], async () =>
      screenShot('panes-into-window.png'),
    );
    await inWindow(driver, own, async () => {
      await waitUntil('two panes there', async () => (await count(driver, '.pane-leaf')) === 2);
      const key = await driver.executeScript('return new URLSearchParams(location.search).get("project")');
      assert.equal(await shellPid(driver, `${key}-right`, 'r3'), rightPid);
    });
    await waitUntil('a new pane here', async () => {
      const panes = await savedPanes(driver, 'p-split');
      return panes !== 'right' && !panes.includes(',') && panes;
    });
    assert.equal((await invoke(driver, 'pty_write', { sessionId: 'p-split-right', data: 'x' })).ok, false);
  });
  test('a pane dropped on a notes window stays where it was, with its shell', { timeout: 120_000 }, async () => {
    const { driver } = app;
    const dir = path.join(work, 'p-stay');
    mkdirSync(dir);
    const stay = { ...project('p-stay', 'Stay', dir, 'a'), layout: splitLayout('a', 'b') };
    await invokeOk(driver, 'save_project', { config: stay });
    await driver.executeScript('location.reload()');
    await waitForPage(driver);
    await waitUntil('the tabs after the reload', async () => (await tabNames(driver)) || false, { within: 30000 });
    await pickFromPalette(driver, 'stay', 'Stay');
    await waitUntil('two panes', async () => (await count(driver, '.workspace-view.active .pane-leaf')) === 2);
    const pid = await shellPid(driver, 'p-stay-a', 'a');

    // A notes window beside the main window, its board in view.
    const notes = await invokeOk(driver, 'create_notes_window', {});
    const outer = await invokeOk(driver, 'plugin:window|outer_position', { label: 'main' });
    const size = await invokeOk(driver, 'plugin:window|outer_size', { label: 'main' });
    await invokeOk(driver, 'plugin:window|set_position', { label: notes, value: { x: outer.x + size.width + 20, y: outer.y + 40 } });
    await inWindow(driver, notes, () => waitUntil('the board', async () => (await count(driver, '.notes-panel')) === 1));
    await sleep(500);
    const before = await windowLabels(driver);
    const notesInner = await invokeOk(driver, 'plugin:window|inner_position', { label: notes });
    const notesBody = { x: notesInner.x + 120, y: notesInner.y + 300 };
    const header = await screenPointOf(driver, '.workspace-view.active .pane-leaf[data-pane-id="a"] .pane-number');
    let dragging = 0;
    await dragWithPointer(header, [{ x: header.x + 30, y: header.y + 30 }, notesBody, { x: notesBody.x + 40, y: notesBody.y }], async () => {
      dragging = await count(driver, '.workspace-view.active .pane-leaf.dragging');
    });
    assert.equal(dragging, 1, 'the pane was being dragged over the notes window');
    await sleep(1500);
    assert.equal(await savedPanes(driver, 'p-stay'), 'a,b');
    assert.equal(await count(driver, '.workspace-view.active .pane-leaf'), 2);
    assert.deepEqual((await windowLabels(driver)).sort(), before.sort());
    await inWindow(driver, notes, async () => assert.equal(await count(driver, '.pane-leaf'), 0));
    assert.equal(await shellPid(driver, 'p-stay-a', 'a2'), pid);
    await inWindow(driver, notes, () => invoke(driver, 'close_window'));
  });
  test('Escape while a tab is pulled out brings it back: same shell, the pulled-out window gone', { timeout: 120_000 }, async () => {
    const { driver } = app;
    const session = 'p-gamma-p-gamma-pane';
    const pid = await shellPid(driver, session, 'esc');
    const tabsBefore = (await tabNames(driver)).split('\n');
    const at = await inPage(driver, () => {
      const tab = [...document.querySelectorAll('.tab-list .tab')].find((t) => t.querySelector('.tab-name').textContent === 'Gamma');
      return tab.getAttribute('data-workspace-id');
    });
    const from = await screenPointOf(driver, `.tab-list .tab[data-workspace-id="${at.value}"]`);
    // A click first: the press that follows a pane's drop over another window is not always seen as a new press.
    xdotool('mousemove', String(from.x), String(from.y), 'click', '1');
    await waitUntil('Gamma active', async () => (await text(driver, '.tab.active .tab-name')) === 'Gamma');
    const before = await windowLabels(driver);
    let pulled;
    await dragWithPointer(from, [{ x: from.x + 10, y: from.y + 50 }, { x: from.x + 40, y: from.y + 110 }], async () => {
      pulled = await newProjectWindow(driver, before, 'the pulled-out window');
      await sleep(400);
      screenShot('tabs-escape-pulled-out.png');
      xdotool('key', 'Escape');
      await waitUntil('the pulled-out window gone', async () => !(await windowLabels(driver)).includes(pulled), { within: 15000 });
    });
    await waitUntil('Gamma back', async () => (await tabNames(driver)).split('\n').includes('Gamma'));
    assert.deepEqual((await tabNames(driver)).split('\n').sort(), [...tabsBefore].sort());
    assert.equal(await invokeOk(driver, 'registry_get_owner', { projectId: 'p-gamma' }), 'main');
    assert.equal(await shellPid(driver, session, 'esc2'), pid);
    assert.match(await invokeOk(driver, 'pty_get_scrollback', { sessionId: session }), new RegExp(`esc-${pid}`));
    assert.deepEqual((await windowLabels(driver)).sort(), before.sort());
    await sleep(300);
    screenShot('tabs-escape-back.png');
  });

  test('a pane dropped on a window whose active tab is a worktree tab goes into that tab with its shell', { timeout: 150_000 }, async () => {
    const { driver } = app;
    const repo = path.join(work, 'p-tree');
    mkdirSync(repo);
    writeFileSync(path.join(repo, 'a.txt'), 'one\n');
    git(repo, 'init', '-q', '-b', 'main');
    git(repo, 'add', '.');
    git(repo, 'commit', '-q', '-m', 'start');
    const treePath = path.join(work, '.worktrees', 'feat');
    git(repo, 'worktree', 'add', '-q', '-b', 'feat', treePath);
    const now = new Date().toISOString();
    await invokeOk(driver, 'save_project', { config: project('p-tree', 'Tree', repo, 'tree-pane') });
    await invokeOk(driver, 'save_worktree', {
      config: { id: 'wt-feat', projectId: 'p-tree', branchName: 'feat', path: treePath, layout: { root: { type: 'pane', id: 'wt-pane' } }, createdAt: now, updatedAt: now },
    });
    const dir = path.join(work, 'p-give');
    mkdirSync(dir);
    await invokeOk(driver, 'save_project', { config: { ...project('p-give', 'Give', dir, 'g1'), layout: splitLayout('g1', 'g2') } });
    const settings = await invokeOk(driver, 'get_settings');
    await invokeOk(driver, 'save_settings', { settings: { ...settings, labsWorktrees: true } });
    await driver.executeScript('location.reload()');
    await waitForPage(driver);
    await waitUntil('the tabs after the reload', async () => (await tabNames(driver)) || false, { within: 30000 });
    await pickFromPalette(driver, 'give', 'Give');
    await waitUntil('two panes', async () => (await count(driver, '.workspace-view.active .pane-leaf')) === 2);
    const pid = await shellPid(driver, 'p-give-g1', 'g');

    // A project window showing the worktree's tab, beside the main window.
    const tree = await invokeOk(driver, 'create_window', { projectId: 'p-tree', projectName: 'Tree', worktreeId: 'wt-feat' });
    const outer = await invokeOk(driver, 'plugin:window|outer_position', { label: 'main' });
    const size = await invokeOk(driver, 'plugin:window|outer_size', { label: 'main' });
    await invokeOk(driver, 'plugin:window|set_position', { label: tree, value: { x: outer.x + size.width + 20, y: outer.y + 40 } });
    await inWindow(driver, tree, async () => {
      await waitUntil('the worktree tab', async () => (await text(driver, '.tab.active .tab-branch-name')).includes('feat'), { within: 20000 });
      await waitUntil('its pane', async () => (await count(driver, '.workspace-view.active .pane-leaf[data-pane-id="wt-pane"]')) === 1);
    });
    await sleep(500);
    const treeInner = await invokeOk(driver, 'plugin:window|inner_position', { label: tree });
    const treeBody = { x: treeInner.x + 120, y: treeInner.y + 300 };
    const header = await screenPointOf(driver, '.workspace-view.active .pane-leaf[data-pane-id="g1"] .pane-number');
    await dragWithPointer(header, [{ x: header.x + 30, y: header.y + 30 }, treeBody, { x: treeBody.x + 40, y: treeBody.y }]);
    await inWindow(driver, tree, async () => {
      await waitUntil('the pane in the worktree tab', async () => (await count(driver, '.workspace-view.active .pane-leaf[data-pane-id="g1"]')) === 1);
      assert.equal(await count(driver, '.workspace-view.active .pane-leaf'), 2);
      assert.equal(await shellPid(driver, 'wt-feat-g1', 'g2'), pid);
      assert.match(await invokeOk(driver, 'pty_get_scrollback', { sessionId: 'wt-feat-g1' }), new RegExp(`g-${pid}`));
      await screenshot(driver, 'panes-into-worktree-tab.png');
    });
    await waitUntil('one pane left here', async () => (await savedPanes(driver, 'p-give')) === 'g2');
    await waitUntil('the worktree\'s saved layout with the pane', async () => {
      const record = (await invokeOk(driver, 'list_worktrees', { projectId: 'p-tree' })).find((w) => w.id === 'wt-feat');
      return paneIds(record.layout).sort().join() === 'g1,wt-pane';
    });
    assert.equal((await invoke(driver, 'pty_write', { sessionId: 'p-give-g1', data: 'x' })).ok, false);
    screenShot('panes-into-worktree-window.png');
    await inWindow(driver, tree, () => invoke(driver, 'close_window'));
  });
});
