// Projects and groups as a user handles them: the form creating a missing
// folder (asking first outside home) and refusing a file; dragging projects and
// groups with the real pointer, kept across a restart; renaming, colouring and
// deleting groups, with the native questions answered both ways.
import assert from 'node:assert/strict';
import { existsSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import {
  count, dragWithPointer, Fixture, invokeOk, keyOnWindow, reloadPage, screenPointOf, screenShot, screenshot, sleep,
  text, waitForXWindow, xdotool,
} from '../pages.js';
import { byText, chooserShown, click, clickSwatchInColourChooser, clickText, openProjectForm, typeFolder, waiterWithScreenshots } from '../sidebarPages.js';

let shownDriver;
const waitUntil = waiterWithScreenshots('projects', () => shownDriver);

const projects = (driver) => invokeOk(driver, 'list_projects');
const groups = (driver) => invokeOk(driver, 'list_groups');
const submitButton = (driver) => driver.findElement(By.css('.project-form button[type="submit"]'));
const groupNames = (driver) =>
  driver.executeScript(() => [...document.querySelectorAll('.sidebar .group-header .group-name')].map((e) => e.textContent));
/** The shown project names of each group block, by group name. */
const rowsByGroup = (driver) =>
  driver.executeScript(() =>
    Object.fromEntries(
      [...document.querySelectorAll('.sidebar .sidebar-group')].map((g) => [
        g.querySelector('.group-name').textContent,
        [...g.querySelectorAll('.project-item .project-name')].map((e) => e.textContent),
      ]),
    ),
  );

async function reloadSidebar(driver) {
  await reloadPage(driver);
  await waitUntil('the sidebar', async () => (await count(driver, 'aside.sidebar')) === 1);
}

/** Replaces every project and group by the groups Alpha and Beta and projects of these ids in those groups. */
async function seedGroups(driver, projectGroups) {
  const now = new Date().toISOString();
  for (const p of await projects(driver)) await invokeOk(driver, 'delete_project', { id: p.id });
  for (const g of await groups(driver)) await invokeOk(driver, 'delete_group', { id: g.id });
  await invokeOk(driver, 'save_workspaces', { data: { workspaces: [], activeWorkspaceId: null } });
  const group = (id, name, color) => ({ id, name, color, createdAt: now, updatedAt: now });
  await invokeOk(driver, 'save_group', { group: group('g-alpha', 'Alpha', '#f5a97f') });
  await invokeOk(driver, 'save_group', { group: group('g-beta', 'Beta', '#8aadf4') });
  for (const [id, groupId] of Object.entries(projectGroups)) {
    await invokeOk(driver, 'save_project', {
      config: {
        id, name: id, rootPath: `/opt/fixture/${id}`, groupId, terminalMode: 'embedded',
        layout: { root: { type: 'pane', id: `${id}-pane` } }, createdAt: now, updatedAt: now,
      },
    });
  }
  await reloadSidebar(driver);
}

/** Opens a group header's menu with a right click of the pointer on its count and chooses the entry. */
async function groupMenu(driver, groupId, entry) {
  const at = await screenPointOf(driver, `.sidebar-group[data-group-id="${groupId}"] .group-header .group-count`);
  xdotool('mousemove', String(at.x), String(at.y), 'click', '3');
  await waitUntil(`the menu entry ${entry}`, async () => (await driver.findElements(byText('button', entry))).length === 1);
  await clickText(driver, 'button', entry);
}

describe('projects and groups', () => {
  const fixture = new Fixture();
  const dataHome = fixture.folder('quillpane-projects-data-');
  const home = fixture.folder('quillpane-projects-home-');
  // Outside the home folder above.
  const outside = fixture.folder('quillpane-projects-outside-');
  let app;

  const start = async () => {
    app = await fixture.launch({ dataHome });
    shownDriver = app.driver;
  };

  before(async () => {
    fixture.shellsAt(home);
    await start();
    await invokeOk(app.driver, 'save_settings', { settings: { termsAcceptedAt: new Date().toISOString(), labsWorktrees: false } });
    await reloadSidebar(app.driver);
  });
  after(() => fixture.tearDown());

  test('a missing folder is created on submit, outside home only after "Unusual Location" is answered yes', { timeout: 180_000 }, async () => {
    const { driver } = app;
    const cases = [
      { name: 'under home', folder: path.join(home, 'fresh', 'inside'), answer: null, created: true },
      { name: 'outside home, answered no', folder: path.join(outside, 'declined'), answer: 'Escape', created: false },
      { name: 'outside home, answered yes', folder: path.join(outside, 'accepted'), answer: 'Return', created: true },
    ];
    for (const c of cases) {
      await openProjectForm(driver, waitUntil);
      await typeFolder(driver, c.folder);
      await waitUntil(`the new-folder status (${c.name})`, async () => (await text(driver, '.path-status')) === 'New folder — will be created');
      assert.equal(await (await submitButton(driver)).getText(), 'Create & Add Project');
      await (await submitButton(driver)).click();
      if (c.answer) {
        await waitForXWindow('Unusual Location');
        assert.equal(existsSync(c.folder), false, `${c.name}: created before the answer`);
        if (c.created) screenShot('project-form-unusual-location.png');
        keyOnWindow('Unusual Location', c.answer);
      }
      if (c.created) {
        await waitUntil(`the project of ${c.name}`, async () => (await projects(driver)).some((p) => p.rootPath === c.folder));
        assert.equal(existsSync(c.folder), true, c.name);
        // Its tab opens, which closes any chooser: the next case starts after that.
        await waitUntil(`the tab of ${c.name}`, async () => (await text(driver, '.tab-bar .tab-name')).split('\n').includes(path.basename(c.folder)));
        await sleep(500);
      } else {
        // The form stays open with its inputs, ready to submit again.
        await waitUntil('the form back from creating', async () => (await (await submitButton(driver)).getText()) === 'Create & Add Project');
        assert.equal(await driver.findElement(By.css('.project-folder-input')).getAttribute('value'), c.folder);
        assert.equal(existsSync(c.folder), false, c.name);
        assert.equal((await projects(driver)).some((p) => p.rootPath === c.folder), false, c.name);
        await clickText(driver, 'button', 'Cancel');
      }
    }
  });

  test('a path that is a file blocks submitting', { timeout: 60_000 }, async () => {
    const { driver } = app;
    const file = path.join(home, 'notes.txt');
    writeFileSync(file, 'not a folder');
    const before = (await projects(driver)).length;
    await openProjectForm(driver, waitUntil);
    await typeFolder(driver, file);
    await waitUntil('the file status', async () => (await text(driver, '.path-status')) === 'Path exists but is not a directory');
    assert.equal(await (await submitButton(driver)).isEnabled(), false);
    await screenshot(driver, 'project-form-file-path.png');
    // Enter in the field submits the form, which refuses.
    await driver.findElement(By.css('.project-folder-input')).sendKeys(Key.ENTER);
    await sleep(1000);
    assert.equal((await projects(driver)).length, before);
    assert.equal(await count(driver, '.project-form'), 1);
    await clickText(driver, 'button', 'Cancel');
  });

  test('projects and groups dragged with the pointer keep their new order after a restart', { timeout: 180_000 }, async () => {
    let { driver } = app;
    await seedGroups(driver, { 'a-one': 'g-alpha', 'a-two': 'g-alpha', 'b-one': 'g-beta', loose: undefined });
    await waitUntil('the groups', async () => JSON.stringify(await groupNames(driver)) === '["Alpha","Beta","Ungrouped"]');

    const handleOf = (id) => `.project-item[data-project-id="${id}"] .drag-handle`;
    const headerOf = (groupId) => `.sidebar-group[data-group-id="${groupId}"] .group-header`;
    const drags = [
      { name: 'a project within its group', from: handleOf('a-two'), to: `.project-item[data-project-id="a-one"]`, expect: { Alpha: ['a-two', 'a-one'], Beta: ['b-one'], Ungrouped: ['loose'] } },
      { name: 'a project into another group', from: handleOf('loose'), to: `${headerOf('g-beta')} .group-name`, expect: { Alpha: ['a-two', 'a-one'], Beta: ['b-one', 'loose'] } },
      { name: 'a group above another', from: `${headerOf('g-beta')} .drag-handle`, to: `${headerOf('g-alpha')} .group-name`, expect: { Beta: ['b-one', 'loose'], Alpha: ['a-two', 'a-one'] } },
    ];
    for (const d of drags) {
      const from = await screenPointOf(driver, d.from);
      const to = await screenPointOf(driver, d.to);
      // Past the 8-pixel threshold sideways first, then onto the target.
      await dragWithPointer(from, [{ x: from.x + 12, y: from.y }, { x: to.x, y: to.y + 2 }, to]);
      await waitUntil(`the drop of ${d.name}`, async () => JSON.stringify(await rowsByGroup(driver)) === JSON.stringify(d.expect));
      // The floating copy goes and the dragged item shows again.
      await waitUntil(`the end of the drag of ${d.name}`, async () =>
        (await count(driver, '.drag-overlay-group, .drag-overlay-project, .sidebar-group.dragging, .project-item.dragging')) === 0);
    }
    await screenshot(driver, 'sidebar-groups-dragged.png');

    await app.close();
    await start();
    driver = app.driver;
    await waitUntil('the sidebar after the restart', async () => (await count(driver, 'aside.sidebar')) === 1);
    await waitUntil('the order after the restart', async () =>
      JSON.stringify(await rowsByGroup(driver)) === JSON.stringify({ Beta: ['b-one', 'loose'], Alpha: ['a-two', 'a-one'] }));
    assert.deepEqual((await groups(driver)).map((g) => g.id), ['g-beta', 'g-alpha']);
    const stored = await projects(driver);
    assert.deepEqual(stored.filter((p) => p.groupId === 'g-alpha').map((p) => p.id), ['a-two', 'a-one']);
    assert.equal(stored.find((p) => p.id === 'loose').groupId, 'g-beta');
  });

  test('a group is renamed and recoloured; deleting it or its projects asks, and only yes acts', { timeout: 180_000 }, async () => {
    const { driver } = app;
    await seedGroups(driver, { 'a-one': 'g-alpha', 'a-two': 'g-alpha', 'b-one': 'g-beta', loose: 'g-beta' });
    // Rename through the header's menu.
    await groupMenu(driver, 'g-alpha', 'Rename Group');
    await waitUntil('the name field', async () => (await count(driver, '.group-rename-input:focus')) === 1);
    // Real keys: the field holds the name selected, typing replaces it.
    xdotool('search', '--sync', '--onlyvisible', '--name', '^QuillPane$', 'windowfocus', '--sync');
    xdotool('type', '--delay', '20', 'Alpha Team');
    xdotool('key', 'Return');
    await waitUntil('the new name', async () => (await groups(driver)).find((g) => g.id === 'g-alpha').name === 'Alpha Team');
    assert.deepEqual(await groupNames(driver), ['Alpha Team', 'Beta']);

    // A swatch of the colour popover.
    await click(driver, `.sidebar-group[data-group-id="g-alpha"] .group-color-btn`);
    const swatch = await waitUntil('the popover', async () => (await driver.findElements(By.css('.color-picker-popover .color-swatch')))[3]);
    const chosen = await swatch.getAttribute('title');
    await swatch.click();
    await waitUntil('the swatch colour', async () => (await groups(driver)).find((g) => g.id === 'g-alpha').color === chosen);
    assert.equal(await count(driver, '.color-picker-popover'), 0);

    // "Custom..." opens GTK's colour chooser. Clicking through its swatches changes nothing yet;
    // "Select" (Alt+S) gives the group the colour and closes the popover, Escape keeps the old one.
    const colourOf = async () => (await groups(driver)).find((g) => g.id === 'g-alpha').color;
    const shownColour = () => driver.executeScript(() => getComputedStyle(document.querySelector('.sidebar-group[data-group-id="g-alpha"] .group-color-btn')).backgroundColor);
    await click(driver, `.sidebar-group[data-group-id="g-alpha"] .group-color-btn`);
    const choices = [
      { key: 'Escape', colour: chosen, popover: 1 },
      { key: 'alt+s', colour: '#3584e4', shown: 'rgb(53, 132, 228)', popover: 0 },
    ];
    for (const c of choices) {
      await waitUntil('the popover', async () => (await count(driver, '.color-picker-popover')) === 1);
      await click(driver, '.color-picker-popover .color-custom-btn');
      await clickSwatchInColourChooser('2ec27e', 'sidebar-group-colour-chooser.png');
      await clickSwatchInColourChooser('3584e4', 'sidebar-group-colour-chooser.png');
      await sleep(500);
      assert.equal(chooserShown(), true, `${c.key}: the chooser stays open while swatches are clicked`);
      assert.equal(await colourOf(), chosen, `${c.key}: nothing chosen before the answer`);
      keyOnWindow('Select Color', c.key);
      await waitUntil(`the chooser answered with ${c.key}`, async () => !chooserShown() && (await colourOf()) === c.colour);
      await waitUntil(`the popover after ${c.key}`, async () => (await count(driver, '.color-picker-popover')) === c.popover);
      if (c.shown) await waitUntil('the row in the chosen colour', async () => (await shownColour()) === c.shown);
    }
    await screenshot(driver, 'sidebar-group-custom-colour.png');

    // Deleting asks "Confirm Delete"; Escape answers no, Return yes.
    const ask = async (groupId, entry, answer) => {
      await groupMenu(driver, groupId, entry);
      await waitForXWindow('Confirm Delete');
      if (answer === 'Return') screenShot(`sidebar-${entry.replace(/\W+/g, '-').replace(/-$/, '').toLowerCase()}-question.png`);
      keyOnWindow('Confirm Delete', answer);
    };
    const ids = async () => (await projects(driver)).map((p) => p.id).sort();
    const cases = [
      { group: 'g-beta', entry: 'Delete Group Projects (2)', answer: 'Escape',
        expect: { groups: ['g-alpha', 'g-beta'], projects: ['a-one', 'a-two', 'b-one', 'loose'] } },
      { group: 'g-beta', entry: 'Delete Group Projects (2)', answer: 'Return',
        expect: { groups: ['g-alpha', 'g-beta'], projects: ['a-one', 'a-two'] } },
      { group: 'g-alpha', entry: 'Delete Group', answer: 'Escape',
        expect: { groups: ['g-alpha', 'g-beta'], projects: ['a-one', 'a-two'] } },
      { group: 'g-alpha', entry: 'Delete Group', answer: 'Return',
        expect: { groups: ['g-beta'], projects: ['a-one', 'a-two'], ungrouped: ['a-one', 'a-two'] } },
    ];
    for (const c of cases) {
      await ask(c.group, c.entry, c.answer);
      const state = async () => ({ groups: (await groups(driver)).map((g) => g.id), projects: await ids() });
      await waitUntil(`${c.entry} answered ${c.answer}`, async () => JSON.stringify(await state()) === JSON.stringify({ groups: c.expect.groups, projects: c.expect.projects }));
      // A no leaves everything as it was, also a moment later.
      await sleep(500);
      assert.deepEqual(await state(), { groups: c.expect.groups, projects: c.expect.projects }, `${c.entry} ${c.answer}`);
      if (c.expect.ungrouped) {
        const stored = await projects(driver);
        assert.deepEqual(stored.filter((p) => !p.groupId).map((p) => p.id).sort(), c.expect.ungrouped);
      }
    }
    // The emptied group stays, shown with no projects; the others are ungrouped.
    await waitUntil('the rows after deleting', async () =>
      JSON.stringify(await rowsByGroup(driver)) === JSON.stringify({ Beta: [], Ungrouped: ['a-one', 'a-two'] }));
    await screenshot(driver, 'sidebar-groups-deleted.png');
  });
});
