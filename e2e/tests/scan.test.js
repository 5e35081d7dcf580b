// The folder scan wizard as a user meets it: the folder chosen in the GTK
// folder picker, the tree of projects at several depths, folders marked as
// groups, the review with its proposals, and the projects added into groups.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { isDeepStrictEqual } from 'node:util';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { acceptTerms, count, Fixture, invokeOk, screenShot, screenshot, sleep, text, waitForXWindow, xdotool } from '../pages.js';
import { clickChoice, clickText, openChooser, waiterWithScreenshots, writeFiles } from '../sidebarPages.js';

let shownDriver;
const waitUntil = waiterWithScreenshots('scan', () => shownDriver);

/** The shown rows of the tree: name, classes that matter, badge. */
const treeRows = (driver) =>
  driver.executeScript(() =>
    [...document.querySelectorAll('.folder-tree-row')].map((row) => {
      const marks = ['selected', 'is-project', 'is-group'].filter((c) => row.classList.contains(c));
      const badges = [...row.querySelectorAll('.type-badge')].map((b) => b.textContent);
      return [row.querySelector('.folder-tree-name').textContent, ...marks, ...badges].join(' ');
    }),
  );
const rowButton = (driver, folder, title) =>
  driver.findElement(By.css(`.folder-tree-row[data-path=${JSON.stringify(folder)}] button[title=${JSON.stringify(title)}]`));

describe('scan wizard', () => {
  const fixture = new Fixture();
  const dataHome = fixture.folder('quillpane-scan-data-');
  const home = fixture.folder('quillpane-scan-home-');
  const root = path.join(home, 'code');
  let app;

  before(async () => {
    writeFiles(root, {
      'web/package.json': JSON.stringify({ name: 'web', scripts: { dev: 'vite' } }),
      'services/api/go.mod': 'module api\n',
      'services/worker/Cargo.toml': '[package]\nname = "worker"\n',
      'services/tools/lint/pyproject.toml': '[project]\nname = "lint"\n',
      'docs/readme.txt': 'plain',
    });
    mkdirSync(path.join(root, 'notes'));
    fixture.shellsAt(home);
    app = await fixture.launch({ dataHome });
    shownDriver = app.driver;
    await acceptTerms(app.driver, { labsWorktrees: false });
  });
  after(() => fixture.tearDown());

  test('a folder picked in the dialog is scanned, grouped, reviewed and added', { timeout: 180_000 }, async () => {
    const { driver } = app;
    await openChooser(driver, waitUntil);
    await clickChoice(driver, 'Scan Folder', waitUntil);
    await waitForXWindow('Select Folder to Scan');
    await sleep(500);
    xdotool('search', '--sync', '--onlyvisible', '--name', '^Select Folder to Scan$', 'windowfocus', '--sync');
    // Without a default folder the dialog opens on its recent files, where nothing can be chosen:
    // home first (Alt+Home), then the folder typed into the location field.
    xdotool('key', 'alt+Home');
    await sleep(500);
    xdotool('key', 'ctrl+l');
    xdotool('type', '--delay', '20', root);
    await sleep(500);
    // The location field completes inline ("code" to "code/", which would open it): the completion goes first.
    xdotool('key', 'Delete');
    screenShot('scan-folder-picker.png');
    xdotool('key', 'Return');

    await waitUntil('the tree', async () => (await count(driver, '.folder-tree-row')) > 0, { within: 20000 });
    assert.equal(await text(driver, '.scan-root code'), root);
    // Folders without a type of their own start expanded; plain ones wait behind the reveal row.
    assert.deepEqual(await treeRows(driver), [
      'code', 'services', 'api is-project Go', 'tools', 'lint is-project Python', 'worker is-project Rust', 'web is-project Node',
    ]);
    assert.equal(await text(driver, '.folder-tree-reveal button'), '2 more folders...');
    assert.equal(await text(driver, '.scan-count'), '0 of 4 projects selected');

    await (await rowButton(driver, path.join(root, 'services'), 'Mark as group')).click();
    await (await rowButton(driver, path.join(root, 'services', 'tools'), 'Mark as group')).click();
    await clickText(driver, 'button', 'Select all');
    await waitUntil('the selection', async () => (await text(driver, '.scan-count')) === '4 of 4 projects selected');
    assert.equal(await text(driver, '.scan-group-count'), '2 groups will be created');
    assert.deepEqual(await treeRows(driver), [
      'code', 'services is-group Group', 'api selected is-project Go', 'tools is-group Group', 'lint selected is-project Python',
      'worker selected is-project Rust', 'web selected is-project Node',
    ]);
    await screenshot(driver, 'scan-tree.png');

    await clickText(driver, 'button', 'Review 4 Projects');
    await waitUntil('the review', async () => (await count(driver, '.scan-review-list li')) === 4, { within: 20000 });
    assert.equal(await text(driver, '.scan-review-list .scan-review-name'), 'api\nlint\nworker\nweb');
    const proposal = () =>
      driver.executeScript(() => ({
        panes: [...document.querySelectorAll('.scan-wizard .pane-label-input')].map((e) => e.value),
        commands: [...document.querySelectorAll('.scan-wizard .pane-command-input')].map((e) => e.value),
        layout: document.querySelector('.scan-wizard .layout-type-btn.active')?.textContent.trim(),
      }));
    // Smart defaults: each kind's proposal.
    const expected = [
      { name: 'api', panes: ['Run', 'Shell'], commands: ['go run .', ''], layout: 'Horizontal split' },
      { name: 'lint', panes: ['Shell'], commands: [''], layout: 'Single shell' },
      { name: 'worker', panes: ['Build', 'Shell'], commands: ['cargo watch -x check', ''], layout: 'Horizontal split' },
      { name: 'web', panes: ['Dev Server', 'Shell'], commands: ['npm run dev', ''], layout: 'Horizontal split' },
    ];
    for (const e of expected) {
      await driver.findElement(By.xpath(`//ul[contains(@class,'scan-review-list')]/li[span=${JSON.stringify(e.name)}]`)).click();
      const want = { panes: e.panes, commands: e.commands, layout: e.layout };
      let seen;
      // Compared by structure: the driver hands objects back with their keys in its own order.
      await waitUntil(`the proposal for ${e.name}`, async () => isDeepStrictEqual((seen = await proposal()), want), { within: 20000 })
        .catch(() => assert.deepEqual(seen, want, e.name));
    }
    await screenshot(driver, 'scan-review.png');

    await clickText(driver, 'button', 'Add 4 Projects');
    await waitUntil('the wizard closed', async () => (await count(driver, '.scan-wizard')) === 0, { within: 20000 });
    const groups = await invokeOk(driver, 'list_groups');
    const groupOf = Object.fromEntries(groups.map((g) => [g.id, g.name]));
    const placed = Object.fromEntries((await invokeOk(driver, 'list_projects')).map((p) => [p.name, [p.rootPath, groupOf[p.groupId] ?? null]]));
    assert.deepEqual(placed, {
      api: [path.join(root, 'services', 'api'), 'services'],
      lint: [path.join(root, 'services', 'tools', 'lint'), 'tools'],
      worker: [path.join(root, 'services', 'worker'), 'services'],
      web: [path.join(root, 'web'), null],
    });
    // Each group took a colour of its own.
    assert.equal(new Set(groups.map((g) => g.color)).size, 2);
    await waitUntil('the groups in the sidebar', async () =>
      (await text(driver, '.sidebar .group-header .group-name')).split('\n').sort().join(',') === 'Ungrouped,services,tools');
    await screenshot(driver, 'scan-added.png');
  });
});
