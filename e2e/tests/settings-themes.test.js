// The settings window and themes as a user meets them, with two windows open:
// every change made in one window's settings shows in both windows' pages and
// terminals.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { waitForPage } from '../harness.js';
import {
  count, Fixture, handleOf, invoke, invokeOk, openProjectInMain, project, screenshot, sleep, waitForPrompt, waitUntil,
  xdotool,
} from '../pages.js';

// Pages load slowly on a busy machine.
const PAGE_LOAD_MS = 60000;

/** Adds a project and opens it as the main window's only tab (the page reloads); resolves once its terminal shows. */
async function openWithTerminal(driver, config) {
  await openProjectInMain(driver, config, { within: PAGE_LOAD_MS });
  await waitUntil('the terminal', async () => (await count(driver, '.pane-leaf .xterm-viewport')) === 1, { within: PAGE_LOAD_MS });
}

/** Runs `fn` in the window with this label, then goes back. */
async function inWindow(driver, label, fn) {
  const current = await driver.getWindowHandle();
  const handle = await waitUntil(`the window ${label}`, () => handleOf(driver, label), { within: PAGE_LOAD_MS });
  try {
    await driver.switchTo().window(handle);
    await waitForPage(driver, PAGE_LOAD_MS);
    return await fn();
  } finally {
    await driver.switchTo().window(current);
  }
}

/** The page's theme attribute, its main background variable and its terminal's background. */
function looks(driver) {
  return driver.executeScript(() => {
    const root = document.documentElement;
    const viewport = document.querySelector('.xterm-scrollable-element');
    return {
      theme: root.getAttribute('data-theme'),
      bg: getComputedStyle(root).getPropertyValue('--bg-primary').trim().toLowerCase(),
      terminal: viewport ? getComputedStyle(viewport).backgroundColor : null,
    };
  });
}

const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`;

/** Waits until the current window's page and terminal show the background. */
async function waitForLook(driver, bg, what) {
  let last;
  try {
    return await waitUntil(`${what} in ${bg}`, async () => {
      last = await looks(driver);
      return last.bg === bg && last.terminal === rgb(bg) ? last : null;
    }, { within: 15000 });
  } catch (error) {
    throw new Error(`${error.message}; it shows ${JSON.stringify(last)}`);
  }
}

/** Clicks an element as a user would, once it is scrolled into the middle of its scrolling area. */
async function click(driver, element) {
  await driver.executeScript((e) => e.scrollIntoView({ block: 'center' }), element);
  await element.click();
}

/** The key caps of a shortcut row. */
const keyCaps = (driver, actionId) =>
  driver.executeScript((id) => [...document.querySelectorAll(`.keybinding-row[data-action="${id}"] kbd`)].map((k) => k.textContent), actionId);

async function openSettings(driver) {
  if ((await count(driver, '.settings-window')) === 0) {
    await driver.executeScript("window.dispatchEvent(new Event('open-settings'))");
  }
  await waitUntil('the settings window', async () => (await count(driver, '.settings-window')) === 1, { within: 30000 });
}

const byText = (css, text) => By.xpath(`.//*[contains(concat(' ', normalize-space(@class), ' '), ' ${css} ') and normalize-space(.)='${text}']`);

/** Focuses the visible X window with this title and presses keys there. */
function keysOnWindow(title, ...steps) {
  xdotool('search', '--sync', '--onlyvisible', '--name', `^${title}$`, 'windowfocus', '--sync');
  for (const step of steps) xdotool(...step);
}

describe('settings and themes', () => {
  const fixture = new Fixture();
  const dataHome = fixture.folder('quillpane-settings-');
  const work = fixture.folder('quillpane-settings-work-');
  const home = fixture.folder('quillpane-settings-home-');
  let app;
  let other;

  before(async () => {
    fixture.shellsAt(home);
    app = await fixture.launch({ dataHome });
    const { driver } = app;
    await waitUntil('the terms screen', async () => (await count(driver, '.terms-gate')) === 1, { within: PAGE_LOAD_MS });
    await driver.findElement(By.css('.terms-gate-checkbox input')).click();
    await driver.findElement(By.css('.terms-gate-btn')).click();
    await waitUntil('the terms accepted', async () => (await invokeOk(driver, 'get_settings')).termsAcceptedAt);
    await openWithTerminal(driver, project('p-main', 'Main', work, 'pane-a'));
    await invokeOk(driver, 'save_project', { config: project('p-two', 'Two', work, 'pane-b') });
    other = await invokeOk(driver, 'create_window', { projectId: 'p-two', projectName: 'Two' });
    await inWindow(driver, other, () =>
      waitUntil('the other window terminal', async () => (await count(driver, '.xterm-viewport')) === 1, { within: PAGE_LOAD_MS }),
    );
    await waitForPrompt(driver, 'p-main-pane-a', { within: PAGE_LOAD_MS });
  });
  after(() => fixture.tearDown());

  test('a theme chosen in the settings colours both windows and their terminals', { timeout: 90_000 }, async () => {
    const { driver } = app;
    await openSettings(driver);
    await click(driver, await driver.findElement(By.css('.settings-theme-card[data-theme-id="dracula"]')));
    assert.equal((await waitForLook(driver, '#282a36', 'the main window')).theme, 'dracula');
    await screenshot(driver, 'settings-window.png');
    await inWindow(driver, other, () => waitForLook(driver, '#282a36', 'the other window'));
    // The first theme became the alternate one.
    assert.equal(await driver.findElement(By.css('.settings-theme-switch-label')).getText(), 'Switch to Catppuccin Mocha');
  });

  test('font size and pane opacity are stored as integers', { timeout: 60_000 }, async () => {
    const { driver } = app;
    await openSettings(driver);
    const fontSize = await driver.findElement(By.id('settings-font-size'));
    await click(driver, await fontSize.findElement(byText('settings-stepper-btn', '+')));
    const slider = await driver.findElement(By.css('.settings-slider'));
    await driver.executeScript((e) => e.scrollIntoView({ block: 'center' }), slider);
    await slider.sendKeys(Key.ARROW_LEFT, Key.ARROW_LEFT);
    let stored;
    await waitUntil('the saved settings', async () => {
      stored = await invokeOk(driver, 'get_settings');
      return stored.terminalFontSize === 14 && stored.inactivePaneOpacity === 40;
    }).catch((error) => {
      throw new Error(`${error.message}: ${stored.terminalFontSize}, ${stored.inactivePaneOpacity}`);
    });
    for (const key of ['terminalFontSize', 'inactivePaneOpacity', 'sidebarWidth']) {
      assert.ok(Number.isInteger(stored[key]), `${key} is ${stored[key]}`);
    }
    // The open terminal took the new size.
    const size = await driver.executeScript(() => getComputedStyle(document.querySelector('.xterm-rows')).fontSize);
    assert.equal(size, '14px');
  });

  test('a key binding is recorded, stored and reset', { timeout: 60_000 }, async () => {
    const { driver } = app;
    await openSettings(driver);
    const row = await driver.findElement(By.css('.keybinding-row[data-action="commandPalette"]'));
    await driver.executeScript((e) => e.scrollIntoView({ block: 'center' }), row);
    assert.deepEqual(await keyCaps(driver, 'commandPalette'), ['Super', 'K']);
    await click(driver, await row.findElement(By.css('.keybinding-value')));
    await waitUntil('recording', async () => (await count(driver, '.keybinding-recording-label')) === 1);
    keysOnWindow('Main', ['key', 'shift'], ['key', 'ctrl+shift+y']);
    const binding = await waitUntil('the new binding', async () => (await invokeOk(driver, 'get_settings')).keybindings.commandPalette?.ctrl);
    assert.ok(binding);
    const stored = (await invokeOk(driver, 'get_settings')).keybindings.commandPalette;
    assert.deepEqual(stored, { key: 'Y', meta: false, ctrl: true, shift: true, alt: false });
    assert.deepEqual(await keyCaps(driver, 'commandPalette'), ['Ctrl', 'Shift', 'Y']);
    // The new binding opens the palette; Escape closes it again.
    keysOnWindow('Main', ['key', 'ctrl+shift+y']);
    await waitUntil('the palette by the new binding', async () => (await count(driver, '.command-palette')) === 1);
    keysOnWindow('Main', ['key', 'Escape']);
    await waitUntil('the palette closed', async () => (await count(driver, '.command-palette')) === 0);
    await click(driver, await row.findElement(By.css('.keybinding-reset')));
    await waitUntil('the default again', async () => (await invokeOk(driver, 'get_settings')).keybindings.commandPalette?.meta === true);
    assert.equal(await count(driver, '.keybinding-row[data-action="commandPalette"] .keybinding-reset'), 0);
  });

  test('a community scheme installs as the active theme of both windows', { timeout: 90_000 }, async () => {
    const { driver } = app;
    await openSettings(driver);
    await click(driver, await driver.findElement(By.css('.additional-theme-card')));
    await waitUntil('the community schemes', async () => (await count(driver, '.community-theme-card')) > 400);
    await screenshot(driver, 'community-browser.png');
    const search = await driver.findElement(By.css('.community-browser-search'));
    await search.sendKeys('argonaut');
    await waitUntil('one match', async () => (await driver.findElement(By.css('.community-browser-count')).getText()).startsWith('1 of '));
    const card = await driver.findElement(By.css('.community-theme-card[data-scheme="Argonaut"]'));
    await card.findElement(By.css('.community-theme-install')).click();
    await waitUntil('"Installed"', async () => (await card.getText()).includes('Installed'));
    const installed = await waitForLook(driver, '#0e1019', 'the main window');
    assert.equal(installed.theme, 'custom');
    await inWindow(driver, other, () => waitForLook(driver, '#0e1019', 'the other window'));
    await search.clear();
  });

  test('refreshing the collection without internet leaves it as it was and says why', { timeout: 90_000 }, async () => {
    const { driver } = app;
    const before = await driver.findElement(By.css('.community-browser-count')).getText();
    await driver.executeScript(() => {
      window.__errors = [];
      const original = console.error;
      console.error = (...args) => {
        window.__errors.push(args.map(String).join(' '));
        original(...args);
      };
    });
    await driver.findElement(By.css('.community-browser-refresh')).click();
    const logged = await waitUntil('the failure', async () => {
      const errors = await driver.executeScript('return window.__errors');
      return errors.find((e) => e.startsWith('Failed to refresh community themes:'));
    }, { within: 60000 });
    assert.ok(logged);
    await waitUntil('the refresh button back', async () => (await driver.findElement(By.css('.community-browser-refresh')).getText()) === 'Refresh');
    assert.equal(await driver.findElement(By.css('.community-browser-count')).getText(), before);
    await driver.findElement(By.css('.theme-modal-close')).click();
  });

  test('a custom theme made in the editor shows at once in both windows, then goes', { timeout: 90_000 }, async () => {
    const { driver } = app;
    await openSettings(driver);
    await click(driver, await driver.findElement(By.css('.settings-theme-card[data-theme-id="nord"]')));
    await waitForLook(driver, '#2e3440', 'the main window');
    await click(driver, await driver.findElement(By.css('.settings-theme-card[data-theme-id="nord"] .settings-theme-edit-btn')));
    const name = await waitUntil('the editor', async () => driver.findElement(By.css('.theme-editor-name-input')));
    assert.equal(await name.getAttribute('value'), 'Nord (Custom)');
    const fields = await driver.findElements(By.css('.theme-editor-color-hex'));
    // The interface background, then the terminal background (the first of the terminal colours).
    for (const [field, value] of [[fields[0], '#203040'], [fields[12], '#203040']]) {
      await driver.executeScript((e) => e.select(), field);
      await field.sendKeys(value, Key.ENTER);
    }
    await waitUntil('the preview', async () => (await looks(driver)).bg === '#203040');
    await screenshot(driver, 'theme-editor.png');
    await driver.findElement(byText('theme-editor-btn', 'Save Theme')).click();
    await waitForLook(driver, '#203040', 'the main window');
    await inWindow(driver, other, () => waitForLook(driver, '#203040', 'the other window'));
    const themes = await invokeOk(driver, 'get_custom_themes');
    const made = themes.find((t) => t.name === 'Nord (Custom)');
    assert.equal(made.basedOn, 'nord');

    await click(driver, await driver.findElement(By.css('.additional-theme-card')));
    const mine = await waitUntil('the custom theme card', async () => driver.findElement(By.css(`.theme-modal-card[data-theme-id="${made.id}"]`)));
    await mine.findElement(byText('custom-theme-action-btn', 'Delete')).click();
    await waitForLook(driver, '#1e1e2e', 'the default theme');
    assert.equal((await invokeOk(driver, 'get_custom_themes')).some((t) => t.id === made.id), false);
    await driver.findElement(By.css('.theme-modal-close')).click();
  });

  test('a shell picked in the file dialog runs in new terminals', { timeout: 120_000 }, async () => {
    const { driver } = app;
    await openSettings(driver);
    const shell = await driver.findElement(By.id('settings-shell'));
    await driver.executeScript((e) => e.scrollIntoView({ block: 'center' }), shell);
    await click(driver, await shell.findElement(By.xpath(".//label[.//span[normalize-space(text())='Custom']]")));
    await click(driver, await shell.findElement(By.css('.browse-btn')));
    await sleep(500);
    keysOnWindow('Select Shell Binary', ['key', 'ctrl+l'], ['type', '--delay', '20', '/bin/sh'], ['sleep', '0.5']);
    // The location field completes names inline ("/bin/sh" to "/bin/sha1sum"): the completion goes first.
    xdotool('key', 'Delete');
    xdotool('key', 'Return');
    let shellPath;
    await waitUntil('the shell path', async () => {
      shellPath = (await invokeOk(driver, 'get_settings')).shellPath;
      return shellPath === '/bin/sh';
    }, { within: 15000 }).catch((error) => {
      throw new Error(`${error.message}: ${shellPath}`);
    });
    await openWithTerminal(driver, project('p-sh', 'Shell', work, 'pane-s'));
    await waitForPrompt(driver, 'p-sh-pane-s', { within: PAGE_LOAD_MS });
    const input = await driver.findElement(By.css('.pane-leaf[data-pane-id="pane-s"] .xterm-helper-textarea'));
    await input.sendKeys('echo "shell=$0"', Key.ENTER);
    const scrollback = await waitUntil('the answer', async () => {
      const answer = await invoke(driver, 'pty_get_scrollback', { sessionId: 'p-sh-pane-s' });
      return answer.ok && /[\r\n]shell=[^"\s]+\r\n/.test(answer.value) ? answer.value : null;
    });
    assert.match(scrollback, /[\r\n]shell=-?(\/bin\/)?sh\r\n/);
  });
});
