// The sidebar as a user meets it: adding a project through the form with the
// panes proposed for its kind, the development servers its terminals print,
// and revealing a project's folder.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { waitForPage } from '../harness.js';
import { acceptTerms, count, Fixture, invoke, invokeOk, screenshot, text } from '../pages.js';
import { click, clickText, openProjectForm, rowNames, typeFolder, waiterWithScreenshots, writeFiles } from '../sidebarPages.js';

let shownDriver;
const waitUntil = waiterWithScreenshots('sidebar', () => shownDriver);
const byTitle = async (driver, title, within = '') =>
  driver.findElement(By.css(`${within} [title=${JSON.stringify(title)}]`));
const openChooserManually = (driver) => openProjectForm(driver, waitUntil);

const projects = (driver) => invokeOk(driver, 'list_projects');
const paneLabels = (driver) =>
  driver.executeScript(() => [...document.querySelectorAll('.pane-label-input')].map((e) => e.value));

describe('sidebar', () => {
  const fixture = new Fixture();
  const dataHome = fixture.folder('quillpane-sidebar-data-');
  const home = fixture.folder('quillpane-sidebar-home-');
  const bin = fixture.folder('quillpane-sidebar-bin-');
  const opened = path.join(bin, 'opened.txt');
  let app;

  before(async () => {
    // A recording xdg-open, and no session bus: the folder goes to xdg-open.
    writeFileSync(path.join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$*" >> '${opened}'\n`);
    chmodSync(path.join(bin, 'xdg-open'), 0o755);
    fixture.setEnv({ PATH: `${bin}:${process.env.PATH}`, DBUS_SESSION_BUS_ADDRESS: undefined });
    fixture.shellsAt(home);
    app = await fixture.launch({ dataHome });
    shownDriver = app.driver;
    await acceptTerms(app.driver, { labsWorktrees: false });
    await waitUntil('the sidebar', async () => (await count(app.driver, 'aside.sidebar')) === 1);
  });
  after(() => fixture.tearDown());

  test('a node project is proposed its dev scripts, added, opened, and its panes start them', { timeout: 120_000 }, async () => {
    const { driver } = app;
    const shop = path.join(home, 'work', 'shop');
    writeFiles(shop, {
      'package.json': JSON.stringify({ name: 'shop', scripts: { 'dev:web': 'vite', 'dev:api': 'node api.js', build: 'tsc' } }),
      'pnpm-lock.yaml': 'lockfileVersion: 9\n',
    });
    await openChooserManually(driver);
    await typeFolder(driver, shop);
    await waitUntil('the proposal', async () => JSON.stringify(await paneLabels(driver)) === '["dev:api","dev:web","Shell"]', { within: 15000 });
    assert.equal(await text(driver, '.path-status'), 'Existing folder — detected as node project');
    const horizontal = await driver.findElement(By.xpath("//button[contains(@class,'layout-type-btn')][span='Horizontal split']"));
    assert.match(await horizontal.getAttribute('class'), /active/);
    const commands = await driver.executeScript(() => [...document.querySelectorAll('.pane-command-input')].map((e) => e.value));
    assert.deepEqual(commands, ['pnpm dev:api', 'pnpm dev:web', '']);
    await screenshot(driver, 'sidebar-project-form-proposal.png');

    await clickText(driver, 'button', 'Add Project');
    await waitUntil('the project in the sidebar', async () => (await rowNames(driver)) === 'shop');
    const [record] = await projects(driver);
    assert.equal(record.rootPath, shop);
    await waitUntil('its three panes', async () => (await count(driver, '.pane-leaf')) === 3, { within: 20000 });
    // The row's menu runs the panes' commands in their terminals.
    await driver.actions().contextClick(await driver.findElement(By.css(`.project-item[data-project-id="${record.id}"]`))).perform();
    await clickText(driver, 'button', 'Run Commands');
    const leaves = [];
    const walk = (n) => (n.type === 'pane' ? leaves.push(n) : n.children.forEach(walk));
    walk(record.layout.root);
    for (const pane of leaves.filter((p) => p.command)) {
      await waitUntil(`${pane.command} in its terminal`, async () => {
        const answer = await invoke(driver, 'pty_get_scrollback', { sessionId: `${record.id}-${pane.id}` });
        return answer.ok && answer.value.includes(pane.command);
      }, { within: 30000 });
    }
  });

  test('a dev server printed in a pane shows active, goes inactive on SIGINT, and can be pinned', { timeout: 120_000 }, async () => {
    const { driver } = app;
    const shop = (await projects(driver)).find((p) => p.name === 'shop');
    const search = await driver.findElement(By.css('.sidebar-search input'));
    await search.clear();
    await search.sendKeys('\uE00C');
    await waitUntil('the shop row', async () => (await count(driver, `.project-item[data-project-id="${shop.id}"]`)) === 1);
    await driver.executeScript((id) => document.querySelector(`.project-item[data-project-id="${id}"]`).click(), shop.id);
    await waitUntil('the sections view', async () => (await count(driver, '.dev-servers-section')) === 1);
    const leaves = [];
    const walk = (n) => (n.type === 'pane' ? leaves.push(n) : n.children.forEach(walk));
    walk(shop.layout.root);
    const sessionId = `${shop.id}-${leaves[2].id}`;
    await invokeOk(driver, 'pty_write', { sessionId, data: "printf '  Local:   http://localhost:5173/\\n'\r" });
    await waitUntil('an active server', async () => (await count(driver, '.dev-server-item.active')) === 1, { within: 15000 });
    assert.equal(await text(driver, '.dev-servers-section .section-title'), 'Dev Servers (1 active)');
    assert.equal(await text(driver, '.dev-server-label'), 'localhost:5173');
    await screenshot(driver, 'sidebar-dev-servers.png');

    await invokeOk(driver, 'pty_write', { sessionId, data: "echo SIGINT\r" });
    await waitUntil('the server inactive', async () => (await count(driver, '.dev-server-item.inactive')) === 1, { within: 15000 });

    await click(driver, '.dev-server-pin-btn');
    await waitUntil('the pinned server', async () => {
      const pinned = (await projects(driver)).find((p) => p.id === shop.id).pinnedServers ?? [];
      return pinned.length === 1 && pinned[0].url === 'http://localhost:5173' && pinned[0].port === 5173;
    });
    assert.equal(await count(driver, '.dev-server-item.stale'), 1);
  });

  test('groups, search and the starred and open-only filters with their header counts', { timeout: 90_000 }, async () => {
    const { driver } = app;
    const now = new Date().toISOString();
    const group = (id, name, color) => ({ id, name, color, createdAt: now, updatedAt: now });
    const record = (id, name, groupId, starred = false) => ({
      id, name, rootPath: `/opt/fixture/${id}`, groupId, starred, terminalMode: 'embedded',
      layout: { root: { type: 'pane', id: `${id}-pane` } }, createdAt: now, updatedAt: now,
    });
    await invokeOk(driver, 'save_group', { group: group('g-front', 'Frontend', '#f5a97f') });
    await invokeOk(driver, 'save_group', { group: group('g-tools', 'Tools', '#8aadf4') });
    for (const config of [
      record('xylo', 'xylo-quartz', 'g-front', true),
      record('web', 'web-app', 'g-front'),
      record('cli', 'cli', 'g-tools'),
      record('loose', 'loose-ends', undefined),
    ]) await invokeOk(driver, 'save_project', { config });
    const total = (await projects(driver)).length;
    await driver.executeScript('location.reload()');
    await waitForPage(driver);
    const title = () => text(driver, '.projects-section .section-title');
    const groups = () => driver.executeScript(() => [...document.querySelectorAll('.sidebar .group-header .group-name')].map((e) => e.textContent));
    const names = () => driver.executeScript(() => [...document.querySelectorAll('.sidebar .project-item .project-name')].map((e) => e.textContent));
    await waitUntil('the groups', async () => JSON.stringify(await groups()) === '["Frontend","Tools","Ungrouped"]');
    assert.equal(await title(), `All Projects (${total})`);
    await screenshot(driver, 'sidebar-groups.png');

    // Search: the letters in order, others between; a group's own name keeps its projects.
    const search = await driver.findElement(By.css('.sidebar-search input'));
    await search.sendKeys('xqz');
    await waitUntil('the search', async () => JSON.stringify(await names()) === '["xylo-quartz"]');
    assert.equal(await title(), 'All Projects (1)');
    await search.clear();
    await search.sendKeys('tools');
    await waitUntil('the group by its name', async () => JSON.stringify(await names()) === '["cli"]');
    await search.sendKeys(Key.ESCAPE);
    await waitUntil('Escape clears the search', async () => (await names()).length === total);
    assert.equal(await search.getAttribute('value'), '');

    // Starred only, then open only as well: "Fav", shown and total.
    await click(driver, '.projects-section .section-action-btn[title="Show starred only"]');
    await waitUntil('starred only', async () => JSON.stringify(await names()) === '["xylo-quartz"]');
    assert.equal(await title(), `Fav Projects (1/${total})`);
    await click(driver, '.projects-section .section-action-btn[title="Show active only"]');
    await waitUntil('starred and open: none', async () => (await names()).length === 0);
    assert.equal(await title(), `Fav Projects (0/${total})`);
    assert.equal(await text(driver, '.projects-section .section-empty'), 'No projects starred yet');
    await click(driver, '.projects-section .section-action-btn[title="Show all projects"]');
    await click(driver, '.projects-section .section-action-btn[title="Show all projects"]');
    await waitUntil('no filter', async () => (await title()) === `All Projects (${total})`);
  });

  test('reveal in file manager hands the project folder over', { timeout: 60_000 }, async () => {
    const { driver } = app;
    const shop = (await projects(driver)).find((p) => p.name === 'shop');
    await (await byTitle(driver, 'Reveal in file manager')).click();
    await waitUntil('xdg-open', () => existsSync(opened) && readFileSync(opened, 'utf8') === `${shop.rootPath}\n`);
  });
});
