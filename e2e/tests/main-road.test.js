// The main road of a user: accept the terms, open a project, work in real
// terminals in split panes, pop a tab out, quit and come back.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import {
  count, Fixture, invoke, invokeOk, keyOnWindow, openProjectInMain, project, screenshot, sleep, switchToWindow, text,
  waitForPrompt, waitUntil, xdotool,
} from '../pages.js';

/**
 * Waits until a command printed this line: in the scrollback an output line
 * starts after a carriage return, while the typed line has the text amid its
 * editing codes.
 */
async function waitForOutputLine(driver, sessionId, line) {
  await waitUntil(`the line ${line}`, async () => {
    const answer = await invoke(driver, 'pty_get_scrollback', { sessionId });
    return answer.ok && answer.value.includes(`\r${line}\r\n`);
  });
}

async function typeInPane(driver, paneId, ...keys) {
  const input = await driver.findElement(By.css(`.pane-leaf[data-pane-id="${paneId}"] .xterm-helper-textarea`));
  await input.sendKeys(...keys);
}

/** Finds text in a pane's terminal through its search bar; resolves with the count text. */
async function findInPane(driver, paneId, query, expected) {
  const content = await driver.findElement(By.css(`.pane-leaf[data-pane-id="${paneId}"] .pane-content`));
  await driver.actions().contextClick(content).perform();
  const find = await driver.findElement(By.xpath("//div[contains(@class,'pane-context-menu')]//button[span[text()='Find']]"));
  await find.click();
  const field = await driver.findElement(By.css(`.pane-leaf[data-pane-id="${paneId}"] .terminal-search-input`));
  await field.sendKeys(query);
  try {
    let found;
    try {
      return await waitUntil(`"${query}" in pane ${paneId}`, async () => {
        found = await text(driver, `.pane-leaf[data-pane-id="${paneId}"] .terminal-search-count`);
        if (found === expected) return found;
        // Output may still be arriving: search again (Enter finds the next match).
        await field.sendKeys(Key.ENTER);
        return false;
      }, { within: 10000, every: 300 });
    } catch (e) {
      const shot = await screenshot(driver, `failed-search-${query.replace(/\W+/g, '_')}.png`);
      throw new Error(`${e.message}; the count read ${JSON.stringify(found)} (screenshot ${shot})`);
    }
  } finally {
    await field.sendKeys(Key.ESCAPE);
  }
}

/** The X windows whose title is exactly this. */
function windowsTitled(title) {
  return xdotool('search', '--sync', '--onlyvisible', '--name', `^${title}$`).split('\n').filter(Boolean);
}

/** Answers the native question dialog with that title with its default button (yes). */
function answerDialog(title) {
  keyOnWindow(title, 'Return');
}

describe('main road', () => {
  const fixture = new Fixture();
  const dataHome = fixture.folder('quillpane-main-road-');
  const work = fixture.folder('quillpane main road work-');
  // The terminals run login shells: a home of their own keeps the machine's
  // profile (and locks it may leave when a test ends the shells) out.
  const home = fixture.folder('quillpane-main-road-home-');
  let app;

  before(async () => {
    fixture.shellsAt(home);
    app = await fixture.launch({ dataHome });
  });
  after(() => fixture.tearDown());

  test('the terms screen, accept, then the main view', { timeout: 90_000 }, async () => {
    const { driver } = app;
    await waitUntil('the terms screen', async () => (await count(driver, '.terms-gate')) === 1);
    assert.equal(await text(driver, '.terms-gate-title'), 'Welcome to QuillPane');
    const continueButton = await driver.findElement(By.css('.terms-gate-btn'));
    assert.equal(await continueButton.isEnabled(), false);
    await driver.findElement(By.css('.terms-gate-checkbox input')).click();
    assert.equal(await continueButton.isEnabled(), true);
    await continueButton.click();
    await waitUntil('the main view', async () => (await count(driver, '.terms-gate')) === 0);
    assert.equal(await count(driver, '.app .main-area'), 1);
    // Accepting is kept: the native settings have it.
    const settings = await invokeOk(driver, 'get_settings');
    assert.match(settings.termsAcceptedAt, /^\d{4}-\d\d-\d\dT/);
  });

  test('open a project, type echo hello into its terminal and read hello', { timeout: 90_000 }, async () => {
    const { driver } = app;
    await openProjectInMain(driver, project('p-road', 'Road', work, 'pane-a'));
    // The window's title names the open project.
    assert.equal(windowsTitled('Road').length, 1);
    await waitForPrompt(driver, 'p-road-pane-a');
    // Single quotes in the command: only the output reads "hello".
    await typeInPane(driver, 'pane-a', "echo hel''lo", Key.ENTER);
    assert.equal(await findInPane(driver, 'pane-a', 'hello', '1 of 1'), '1 of 1');
  });

  test('drop files from another application onto the terminal: quoted paths, unsafe names refused', { timeout: 90_000 }, async () => {
    const { driver } = app;
    await driver.executeScript("window.__drops = []; window.__SHELL__.listen('shell://drag-drop', (e) => window.__drops.push(e.payload.type))");
    const source = spawn(
      '/usr/bin/python3',
      [path.resolve(import.meta.dirname, '../tools/drag_source.py'), '1400', '100', "/tmp/a b/it's.txt", '/tmp/evil\nreboot', '/tmp/two.txt'],
      { stdio: ['ignore', 'pipe', 'inherit'] },
    );
    try {
      await new Promise((resolve, reject) => {
        source.stdout.once('data', resolve);
        source.once('exit', reject);
      });
      windowsTitled('quillpane-drag-source');
      // A drag with the button held, from the other window into the pane.
      xdotool('mousemove', '1480', '160');
      xdotool('mousedown', '1');
      for (const [x, y] of [[1470, 160], [1400, 200], [1000, 300], [600, 400], [400, 420], [402, 421]]) {
        xdotool('mousemove', String(x), String(y));
        await sleep(150);
      }
      assert.equal(await count(driver, '.terminal-drop-overlay'), 1);
      xdotool('mouseup', '1');
      await waitUntil('the drop', async () => (await driver.executeScript('return window.__drops')).includes('drop'));
    } finally {
      source.kill();
    }
    assert.deepEqual(await driver.executeScript('return [...new Set(window.__drops)]'), ['enter', 'over', 'drop']);
    assert.equal(await count(driver, '.terminal-drop-overlay'), 0);
    // Typed into the shell as one bracketed paste, not run; the name with a line feed was refused.
    const typed = await waitUntil('the paste', async () => {
      const scrollback = await invokeOk(driver, 'pty_get_scrollback', { sessionId: 'p-road-pane-a' });
      return scrollback.includes('two.txt') && scrollback;
    });
    assert.ok(typed.includes("'/tmp/a b/it'\\''s.txt' '/tmp/two.txt'"), JSON.stringify(typed));
    assert.ok(!typed.includes('evil'), JSON.stringify(typed));
    // WebKit did not open the file.
    assert.equal(await driver.getCurrentUrl(), 'app://localhost/index.html');
    await typeInPane(driver, 'pane-a', Key.chord(Key.CONTROL, 'c'));
  });

  test('copy a word from the terminal with Ctrl+Shift+C and paste it back with Super+V; Super+A selects it all', { timeout: 90_000 }, async () => {
    const { driver } = app;
    await typeInPane(driver, 'pane-a', "echo clip''word", Key.ENTER);
    // The search selects what it finds; closing it gives the terminal the focus back.
    await findInPane(driver, 'pane-a', 'clipword', '1 of 1');
    keyOnWindow('Road', 'ctrl+shift+c');
    await typeInPane(driver, 'pane-a', 'echo ');
    keyOnWindow('Road', 'super+v');
    await typeInPane(driver, 'pane-a', '-pasted', Key.ENTER);
    await waitForOutputLine(driver, 'p-road-pane-a', 'clipword-pasted');
    // Super+A selects the whole terminal, as ⌘A does elsewhere.
    keyOnWindow('Road', 'super+a');
    keyOnWindow('Road', 'ctrl+shift+c');
    await waitUntil('the whole terminal copied', () => {
      const copied = execFileSync('xclip', ['-o', '-selection', 'clipboard'], { encoding: 'utf8', timeout: 5000 });
      return copied.includes("echo clip''word\nclipword\n") && copied.includes('\nclipword-pasted\n');
    });
  });

  test('a middle click pastes the primary selection, not the clipboard', { timeout: 90_000 }, async () => {
    const { driver } = app;
    const own = (selection, value) =>
      execFileSync('sh', ['-c', `printf %s '${value}' | xclip -selection ${selection}`], { stdio: 'ignore' });
    own('primary', 'selectedword');
    own('clipboard', 'clipboardword');
    await typeInPane(driver, 'pane-a', 'echo ');
    const [x, y] = await driver.executeScript(() => {
      const r = document.querySelector('.pane-leaf[data-pane-id="pane-a"] .xterm-screen').getBoundingClientRect();
      return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];
    });
    const [id] = windowsTitled('Road');
    xdotool('mousemove', '--window', id, String(x), String(y), 'click', '2');
    await typeInPane(driver, 'pane-a', '-middle', Key.ENTER);
    await waitForOutputLine(driver, 'p-road-pane-a', 'selectedword-middle');
  });

  test('split a pane; close a pane with a running process after the confirmation', { timeout: 90_000 }, async () => {
    const { driver } = app;
    await driver.findElement(By.css('.pane-leaf[data-pane-id="pane-a"] button[title="Split vertically (add pane to right)"]')).click();
    await waitUntil('two panes', async () => (await count(driver, '.pane-leaf')) === 2);
    const second = await driver.executeScript(() => [...document.querySelectorAll('.pane-leaf')][1].dataset.paneId);
    await waitForPrompt(driver, `p-road-${second}`);
    await typeInPane(driver, second, "echo two-''ready", Key.ENTER);
    await findInPane(driver, second, 'two-ready', '1 of 1');
    await screenshot(driver, 'main-view-two-panes.png');

    await typeInPane(driver, second, 'sleep 300', Key.ENTER);
    await waitUntil('the running process', () => invokeOk(driver, 'pty_has_running_process', { sessionId: `p-road-${second}` }));
    await driver.findElement(By.css(`.pane-leaf[data-pane-id="${second}"] button[title="Close pane"]`)).click();
    answerDialog('Close Pane');
    await waitUntil('one pane', async () => (await count(driver, '.pane-leaf')) === 1);
    // The pane's shell went with it.
    await waitUntil('the session gone', async () =>
      (await invokeOk(driver, 'pty_session_exists', { sessionId: `p-road-${second}` })) === false,
    );
  });

  test('pop the tab out into a project window and keep typing into the same shell', { timeout: 90_000 }, async () => {
    const { driver } = app;
    // (WebDriver types no shifted characters here: the commands avoid them.)
    await typeInPane(driver, 'pane-a', "export roadmark=ke''pt", Key.ENTER);
    await driver.findElement(By.css('.pane-leaf[data-pane-id="pane-a"] .xterm-helper-textarea'))
      .sendKeys(Key.chord(Key.META, Key.SHIFT, 'o'));
    const label = await switchToWindow(driver, (l) => l.startsWith('project-'));
    await waitUntil('the tab there', async () => (await count(driver, '.pane-leaf[data-pane-id="pane-a"]')) === 1);
    assert.equal(await invokeOk(driver, 'pty_get_session_window', { sessionId: 'p-road-pane-a' }), label);
    // The scrollback was replayed here: the terminal is attached.
    await findInPane(driver, 'pane-a', 'roadmark', '1 of 1');
    await typeInPane(driver, 'pane-a', 'printenv roadmark', Key.ENTER);
    await findInPane(driver, 'pane-a', 'kept', '1 of 1');
    await switchToWindow(driver, 'main');
    await waitUntil('the main window without tabs', async () => (await count(driver, '.pane-leaf')) === 0);
  });

  test('the shell-error overlay for a missing shell', { timeout: 90_000 }, async () => {
    const { driver } = app;
    await switchToWindow(driver, 'main');
    const settings = await invokeOk(driver, 'get_settings');
    await invokeOk(driver, 'save_settings', { settings: { ...settings, shellPath: '/no/such/shell' } });
    await openProjectInMain(driver, project('p-broken', 'Broken', work, 'pane-b'));
    await waitUntil('the overlay', async () => (await count(driver, '.terminal-shell-error')) === 1);
    assert.match(await text(driver, '.terminal-shell-error'), /Shell not found.*Shell does not exist: \/no\/such\/shell.*Configure Shell/s);
    await invokeOk(driver, 'save_settings', { settings: { ...settings, shellPath: null } });
  });

  test('quit with Ctrl+Shift+Q and find the same windows and tabs after a restart', { timeout: 90_000 }, async () => {
    let { driver } = app;
    await switchToWindow(driver, 'main');
    await openProjectInMain(driver, project('p-back', 'Back', work, 'pane-c'));
    // The tab is registered once its page has claimed it.
    let before = [];
    await waitUntil('the new tab in the global order', async () => {
      before = await invokeOk(driver, 'registry_get_global_tab_order');
      return before.some(([l, k]) => l === 'main' && k === 'p-back');
    });
    assert.ok(before.some(([l, k]) => l.startsWith('project-') && k === 'p-road'), JSON.stringify(before));

    // The shortcut is the shell's own: pressed on the X window, as a user does.
    keyOnWindow('Back', 'ctrl+shift+q');
    await waitUntil('the application to exit', async () => {
      try {
        await driver.getAllWindowHandles();
        return false;
      } catch {
        return true;
      }
    }, { within: 15000, every: 200 });
    await app.close().catch(() => {});

    app = await fixture.launch({ dataHome });
    driver = app.driver;
    await switchToWindow(driver, 'main');
    await waitUntil('the main tab back', async () => (await count(driver, '.pane-leaf[data-pane-id="pane-c"]')) === 1);
    const projectWindow = await switchToWindow(driver, (l) => l.startsWith('project-'));
    await waitUntil('the project tab back', async () => (await count(driver, '.pane-leaf[data-pane-id="pane-a"]')) === 1);
    const afterRestart = await invokeOk(driver, 'registry_get_global_tab_order');
    assert.deepEqual(
      afterRestart.map(([l, k]) => [l === projectWindow ? 'project' : l, k]).sort(),
      [['main', 'p-back'], ['project', 'p-road']],
    );
  });
});
