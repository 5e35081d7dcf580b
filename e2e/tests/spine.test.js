// The stores' notices between windows, in the real application: a project one
// window makes reaches another window's store, and a tab change in one window
// reaches the registry and every window. The native log of dispatched commands
// ("[command] from label") shows which page asked for what, and when.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { inPage } from '../harness.js';
import { count, Fixture, invokeOk, sleep, switchToWindow, waitUntil } from '../pages.js';

/**
 * Nothing in a window lists the projects yet: this reads what the page's root
 * component holds from the projects store, its selection, which React keeps
 * as the state of that component's store hook.
 */
function storeProjects(driver) {
  return driver.executeScript(() => {
    const root = document.getElementById('root');
    let fiber = root[Object.keys(root).find((k) => k.startsWith('__reactContainer$'))];
    while (fiber && typeof fiber.type !== 'function') fiber = fiber.child;
    for (let hook = fiber?.memoizedState; hook; hook = hook.next) {
      const value = hook.memoizedState;
      if (Array.isArray(value) && value.length > 0 && value.every((p) => p && typeof p.rootPath === 'string'))
        return value.map(({ id, name, isTemporary }) => ({ id, name, isTemporary: !!isTemporary }));
    }
    return null;
  });
}

// Every notice that reaches the page, in order.
async function recordNotices(driver) {
  const answer = await inPage(driver, async () => {
    window.__notices = [];
    for (const name of ['projects-changed', 'tab-order-changed'])
      await window.__SHELL__.listen(name, (e) => window.__notices.push([name, e.payload]));
  });
  assert.equal(answer.ok, true, answer.error);
}
const notices = (driver) => driver.executeScript('return window.__notices');

/** Presses a key with the Super key held on the focused element of the current page. */
async function superKey(driver, key) {
  await driver.actions().keyDown(Key.META).sendKeys(key).keyUp(Key.META).perform();
}

describe('notices between windows', () => {
  const fixture = new Fixture();
  const home = fixture.folder('quillpane-spine-home-');
  const kept = { id: 'p-spine', name: 'Spine' };
  let app;
  let driver;
  let projectWindow;

  // Where the log stands now (at a line start), and the windows that called
  // the command after that point, in order.
  const logMark = () => app.log().lastIndexOf('\n') + 1;
  const callers = (mark, command) =>
    [...app.log().slice(mark).matchAll(new RegExp(`\\[${command}\\] from (\\S+)`, 'g'))].map((m) => m[1]);

  before(async () => {
    // The terminals run login shells: a home of their own keeps the machine's profile out.
    fixture.shellsAt(home);
    app = await fixture.launch({ log: 'quillpane_lib::commands=debug' });
    driver = app.driver;

    await waitUntil('the terms screen', async () => (await count(driver, '.terms-gate')) === 1);
    await driver.findElement(By.css('.terms-gate-checkbox input')).click();
    await driver.findElement(By.css('.terms-gate-btn')).click();
    await waitUntil('the main view', async () => (await count(driver, '.terms-gate')) === 0);

    const now = new Date().toISOString();
    await invokeOk(driver, 'save_project', {
      config: { ...kept, rootPath: home, terminalMode: 'embedded', layout: { root: { type: 'pane', id: 'pane-s' } }, createdAt: now, updatedAt: now },
    });
    projectWindow = await invokeOk(driver, 'create_window', { projectId: kept.id, projectName: kept.name });
    await switchToWindow(driver, projectWindow);
    await waitUntil('the project tab', async () => (await count(driver, '.pane-leaf[data-pane-id="pane-s"]')) === 1);
    await recordNotices(driver);
    await switchToWindow(driver, 'main');
    await recordNotices(driver);
    await waitUntil('the project window in the tab order', async () =>
      (await invokeOk(driver, 'registry_get_global_tab_order')).some(([l, k]) => l === projectWindow && k === kept.id),
    );
  });
  after(() => fixture.tearDown());

  test('a project the main window makes reaches the project window, which re-reads the list', { timeout: 60_000 }, async () => {
    await switchToWindow(driver, 'main');
    const mark = logMark();
    await driver.findElement(By.xpath("//button[contains(@class,'hint-action')][text()='New temporary project']")).click();
    await waitUntil('the notice in the main page', async () =>
      (await notices(driver)).some(([n, p]) => n === 'projects-changed' && p.source === 'main'),
    );

    await switchToWindow(driver, projectWindow);
    const seen = await waitUntil('the new project in the other window', async () => {
      const list = await storeProjects(driver);
      return list?.length === 2 && list;
    });
    const made = seen.find((p) => p.id !== kept.id);
    assert.deepEqual(made, { id: made.id, name: 'Untitled', isTemporary: true });
    assert.deepEqual(
      (await notices(driver)).filter(([n]) => n === 'projects-changed'),
      [['projects-changed', { source: 'main' }]],
    );
    // Written before it was announced; then the other window read the list
    // again, and the sender did not, on its own notice.
    await sleep(500);
    assert.deepEqual(callers(mark, 'save_project'), ['main']);
    assert.deepEqual(callers(mark, 'list_projects'), [projectWindow]);
    const stored = (await invokeOk(driver, 'list_projects')).find((p) => p.id === made.id);
    assert.equal(stored?.isTemporary, true);
  });

  // The main window's tab changes, made as a user makes them, and the order
  // that every window then reads from the registry.
  const tabChanges = [
    {
      change: 'close the active tab with Super+W',
      act: () => superKey(driver, 'w'),
      order: () => [[projectWindow, kept.id]],
    },
    {
      change: 'open the quick terminal of the empty main window',
      act: async () => {
        const card = await waitUntil('the quick terminal', async () => {
          const found = await driver.findElements(By.css('.quick-terminal-card'));
          return found[0];
        });
        await card.click();
      },
      // The quick terminal's tab shows the project made last.
      order: (projects) => [['main', projects.reduce((a, b) => (b.createdAt > a.createdAt ? b : a)).id], [projectWindow, kept.id]],
    },
  ];

  test('a tab change in one window reaches the registry and the notice reaches every window', { timeout: 90_000 }, async () => {
    const fromMain = async () =>
      (await notices(driver)).filter(([n, p]) => n === 'tab-order-changed' && p.source === 'main').length;
    for (const { change, act, order } of tabChanges) {
      const heard = {};
      for (const label of [projectWindow, 'main']) {
        await switchToWindow(driver, label);
        heard[label] = await fromMain();
      }
      const mark = logMark();
      await act();
      await waitUntil(`${change}: the new tab order`, () => callers(mark, 'registry_set_tab_order').includes('main'));
      const expected = order(await invokeOk(driver, 'list_projects'));
      for (const label of ['main', projectWindow]) {
        await switchToWindow(driver, label);
        await waitUntil(`${change}: the notice in ${label}`, async () => (await fromMain()) > heard[label]);
        assert.deepEqual(await invokeOk(driver, 'registry_get_global_tab_order'), expected, `${change}, read in ${label}`);
      }
    }
  });

  test(
    'every window re-reads the global tab order on the notice, the sender included',
    { timeout: 60_000 },
    async () => {
      await switchToWindow(driver, 'main');
      const mark = logMark();
      await superKey(driver, 'w');
      await waitUntil("the main window's new tab order", () => callers(mark, 'registry_set_tab_order').includes('main'));
      await waitUntil(
        're-reads of the global tab order from both windows',
        () => {
          const got = callers(mark, 'registry_get_global_tab_order');
          return got.includes('main') && got.includes(projectWindow);
        },
        { within: 5000 },
      );
      assert.deepEqual(await invokeOk(driver, 'registry_get_global_tab_order'), [[projectWindow, kept.id]]);
    },
  );
});
