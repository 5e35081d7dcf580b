// Terminals as a user meets them: real shells and programs in panes that are
// split, popped out and closed, driven with real X input under a window
// manager, read back through the clipboard, the screen and files.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { waitForPage } from '../harness.js';
import {
  count, Fixture, invoke, invokeOk, openProjectInMain, project, saveTermsAccepted, screenshot, sleep, switchToWindow,
  text, waitForPrompt, waitUntil, xdotool,
} from '../pages.js';

const artifacts = path.resolve(import.meta.dirname, '../artifacts');
const PROMPT = 'qp$ ';
// A shell waits at an empty command line when its scrollback ends in its prompt.
const atPrompt = { prompt: PROMPT };

const scrollback = (driver, sessionId) => invokeOk(driver, 'pty_get_scrollback', { sessionId });


/** Waits until a command printed this line (its own line, not amid the typed command's editing codes). */
function waitForOutputLine(driver, sessionId, line, within = 10000) {
  return waitUntil(`the line ${JSON.stringify(line)}`, async () => {
    const answer = await invoke(driver, 'pty_get_scrollback', { sessionId });
    return answer.ok && (answer.value.includes(`\r${line}\r\n`) || answer.value.includes(`\n${line}\r\n`)) && answer.value;
  }, { within });
}

async function typeInPane(driver, paneId, ...keys) {
  const input = await driver.findElement(By.css(`.pane-leaf[data-pane-id="${paneId}"] .xterm-helper-textarea`));
  await input.sendKeys(...keys);
}

/** The X window of this title, focused and raised, as a user's click would leave it. */
function activateWindow(title) {
  const id = xdotool('search', '--sync', '--onlyvisible', '--name', `^${title}$`).split('\n')[0];
  xdotool('windowactivate', '--sync', id);
  return id;
}

/**
 * Runs a command line in a session as if typed. Setting the scene this way
 * is quick; what a test is about is typed, clicked and pressed as X input.
 */
function runLine(driver, sessionId, line) {
  return invokeOk(driver, 'pty_write', { sessionId, data: `${line}\r` });
}

/** Presses keys on the X window with that title, as a user does. */
function keyOnWindow(title, keys) {
  activateWindow(title);
  xdotool('key', '--clearmodifiers', ...keys.split(' '));
}

/**
 * Page position of the middle of a terminal cell of a pane (column and row
 * from 0, from the top left of the visible screen); the web view fills its
 * window, so this is also the position in the X window.
 */
function cellPosition(driver, paneId, col, row) {
  return cellPositionIn(driver, `.pane-leaf[data-pane-id="${paneId}"]`, col, row);
}

function cellPositionIn(driver, root, col, row) {
  return driver.executeScript((rootCss, c, r) => {
    const leaf = document.querySelector(rootCss);
    const screen = leaf.querySelector('.xterm-screen').getBoundingClientRect();
    // The terminal sizes its input field to one cell.
    const field = leaf.querySelector('.xterm-helper-textarea').style;
    const width = parseFloat(field.width);
    const height = parseFloat(field.height);
    const x = c < 0 ? screen.right - 2 : screen.left + (c + 0.5) * width;
    return [Math.round(x), Math.round(screen.top + (r + 0.5) * height)];
  }, root, col, row);
}

/** Drags with the left button held from one window position to another, in small steps, as a hand does. */
async function drag(window, [x0, y0], [x1, y1]) {
  xdotool('mousemove', '--window', window, String(x0), String(y0));
  xdotool('mousedown', '1');
  try {
    for (let i = 1; i <= 6; i++) {
      xdotool('mousemove', '--window', window, String(Math.round(x0 + ((x1 - x0) * i) / 6)), String(Math.round(y0 + ((y1 - y0) * i) / 6)));
      await sleep(50);
    }
  } finally {
    xdotool('mouseup', '1');
  }
}

function clipboard(selection) {
  return execFileSync('xclip', ['-o', '-selection', selection], { encoding: 'utf8', timeout: 5000 });
}

function ownSelection(selection, value) {
  execFileSync('xclip', ['-selection', selection], { input: value, stdio: ['pipe', 'ignore', 'ignore'], timeout: 5000 });
}

/** An element of the current page: its window's X id and its place inside it, [x, y, width, height]. */
async function onScreen(driver, windowName, selector) {
  const rect = await driver.executeScript(
    'const r = document.querySelector(arguments[0]).getBoundingClientRect(); return [r.x, r.y, r.width, r.height];',
    selector);
  return { window: xdotool('search', '--onlyvisible', '--name', `^${windowName}$`).split('\n')[0], rect: rect.map(Math.round) };
}

describe('terminal quality', () => {
  const fixture = new Fixture();
  const dataHome = fixture.folder('quillpane-term-quality-');
  const work = fixture.folder('quillpane-term-quality-work-');
  // Login shells read the home's profile: a home of our own with a known prompt.
  const home = fixture.folder('quillpane-term-quality-home-');
  let app;

  /** Opens a one-pane project in the main window and waits for its shell's prompt; gives back the pane's session id. */
  const openShellProject = async (driver, id, title, paneId) => {
    await openProjectInMain(driver, project(id, title, work, paneId));
    const sid = `${id}-${paneId}`;
    await waitForPrompt(driver, sid, atPrompt);
    return sid;
  };

  before(async () => {
    writeFileSync(path.join(home, '.bash_profile'), `PS1='${PROMPT}'\nunset PROMPT_COMMAND\n`);
    fixture.shellsAt(home);
    // A window manager gives the windows real keyboard focus and pointer grabs.
    await fixture.startWindowManager();
    app = await fixture.launch({ dataHome });
    await saveTermsAccepted(app.driver);
  });
  after(() => fixture.tearDown());

  test("a drag selection in the welcome view's quick terminal stays there to be copied; a click still opens it", { timeout: 90_000 }, async () => {
    const { driver } = app;
    await driver.executeScript('location.reload()');
    await waitForPage(driver);
    await waitUntil('the quick terminal', async () => (await count(driver, '.quick-terminal-card .xterm-screen')) === 1, { within: 20000 });
    const sid = await waitUntil('its session', async () =>
      Object.keys(await invokeOk(driver, 'pty_get_all_foreground_processes')).find((id) => id.startsWith('quick-term-preview-')),
    );
    await waitForPrompt(driver, sid, atPrompt);
    await runLine(driver, sid, "clear; printf 'quick  one\\nquick two\\n'");
    await waitForOutputLine(driver, sid, 'quick two');
    await waitForPrompt(driver, sid, atPrompt);
    await sleep(300);
    const window = activateWindow('QuillPane');
    const card = '.quick-terminal-card';
    const [x0, y0] = await cellPositionIn(driver, card, 0, 0);
    await drag(window, [x0 - 3, y0], await cellPositionIn(driver, card, -1, 1));
    await sleep(500);
    await screenshot(driver, 'terminal-quick-selection.png');
    assert.equal(await count(driver, card), 1, 'the drag did not open the quick terminal as a tab');
    keyOnWindow('QuillPane', 'ctrl+shift+c');
    await waitUntil('the two lines on the clipboard', () => clipboard('clipboard') === 'quick  one\nquick two');
    xdotool('mousemove', '--window', window, String(x0), String(y0), 'click', '1');
    await waitUntil('the quick terminal as a tab', async () => (await count(driver, '.pane-leaf')) === 1);
  });

  test('old answers to terminal queries are not typed again when the pane is split, popped out or its sibling closed', { timeout: 120_000 }, async () => {
    const { driver } = app;
    const sid = await openShellProject(driver, 'p-replay', 'Replay', 'pane-r');
    // vim asks the terminal about itself; so does the printf (device attributes,
    // cursor position, colours); the read takes the live answers.
    await runLine(driver, sid, 'vim -u NONE');
    await waitUntil('vim', async () => (await scrollback(driver, sid)).includes('\x1b[?1049h'), { within: 15000 });
    await sleep(500);
    await runLine(driver, sid, ':q!');
    await waitForPrompt(driver, sid, atPrompt);
    await runLine(driver, sid, "printf '\\e[c\\e[>c\\e[6n\\e]10;?\\a\\e]11;?\\a'; read -rs -t 1 -d '' answers; echo; echo asked-''ok");
    await waitForOutputLine(driver, sid, 'asked-ok');
    await waitForPrompt(driver, sid, atPrompt);

    // Split: the pane is shown again from its scrollback.
    await driver.findElement(By.css('.pane-leaf[data-pane-id="pane-r"] button[title="Split vertically (add pane to right)"]')).click();
    await waitUntil('two panes', async () => (await count(driver, '.pane-leaf')) === 2);
    await sleep(1500);
    assert.ok((await scrollback(driver, sid)).endsWith(PROMPT), 'the command line after the split is empty');

    // A program reading its input meanwhile gets nothing either.
    const received = path.join(work, 'received.txt');
    await runLine(driver, sid, `cat > ${received}`);
    await waitUntil('cat', () => invokeOk(driver, 'pty_has_running_process', { sessionId: sid }));
    await typeInPane(driver, 'pane-r', Key.chord(Key.META, Key.SHIFT, 'o'));
    const label = await switchToWindow(driver, (l) => l.startsWith('project-'));
    await waitUntil('the tab there', async () => (await count(driver, '.pane-leaf')) === 2);
    await waitUntil('the session there', async () => (await invokeOk(driver, 'pty_get_session_window', { sessionId: sid })) === label);
    await sleep(1000);
    const sibling = await driver.executeScript(() => [...document.querySelectorAll('.pane-leaf')].map((e) => e.dataset.paneId).find((id) => id !== 'pane-r'));
    await driver.findElement(By.css(`.pane-leaf[data-pane-id="${sibling}"] button[title="Close pane"]`)).click();
    await waitUntil('one pane', async () => (await count(driver, '.pane-leaf')) === 1);
    await sleep(1500);
    await screenshot(driver, 'terminal-replay-no-answers.png');
    await typeInPane(driver, 'pane-r', Key.chord(Key.CONTROL, 'd'));
    await waitForPrompt(driver, sid, atPrompt);
    assert.equal(readFileSync(received, 'utf8'), '');
    await sleep(500);
    assert.ok((await scrollback(driver, sid)).endsWith(PROMPT), 'the command line after cat is empty');
    await typeInPane(driver, 'pane-r', Key.chord(Key.CONTROL, 'd'));
    await invoke(driver, 'close_window');
    await switchToWindow(driver, 'main');
  });

  test('a shell that exits says so with its status; Enter starts a new one that runs commands', { timeout: 90_000 }, async () => {
    const { driver } = app;
    const sid = await openShellProject(driver, 'p-exit', 'Exit', 'pane-e');
    await runLine(driver, sid, "echo before-''exit; exit 3");
    await waitUntil('the ended notice', async () => (await count(driver, '.terminal-ended')) === 1);
    assert.match(await text(driver, '.terminal-ended'), /ended with exit status 3/);
    // Typing goes nowhere while it waits.
    await typeInPane(driver, 'pane-e', 'lost');
    await screenshot(driver, 'terminal-shell-ended.png');
    await typeInPane(driver, 'pane-e', Key.ENTER);
    await waitUntil('the notice gone', async () => (await count(driver, '.terminal-ended')) === 0);
    const fresh = await waitForPrompt(driver, sid, atPrompt);
    assert.ok(!fresh.includes('lost'), JSON.stringify(fresh));
    await typeInPane(driver, 'pane-e', "echo again-''ok", Key.ENTER);
    await waitForOutputLine(driver, sid, 'again-ok');

    // Ctrl+D ends it too; the button starts the next one.
    await typeInPane(driver, 'pane-e', Key.chord(Key.CONTROL, 'd'));
    await waitUntil('the ended notice', async () => (await count(driver, '.terminal-ended')) === 1);
    assert.match(await text(driver, '.terminal-ended'), /ended with exit status 0/);
    // Popped out ended, it is still ended there; the button starts the next shell.
    await typeInPane(driver, 'pane-e', Key.chord(Key.META, Key.SHIFT, 'o'));
    await switchToWindow(driver, (l) => l.startsWith('project-'));
    await waitUntil('the ended notice there', async () => (await count(driver, '.terminal-ended')) === 1);
    assert.equal(await text(driver, '.terminal-ended-text'), 'The shell ended.');
    await driver.findElement(By.css('.terminal-ended-restart')).click();
    await waitForPrompt(driver, sid, atPrompt);
    await invoke(driver, 'close_window');
    await switchToWindow(driver, 'main');
  });

  test('drag-select two lines with the mouse, copy them with Ctrl+Shift+C; a middle click pastes them as two lines', { timeout: 90_000 }, async () => {
    const { driver } = app;
    const sid = await openShellProject(driver, 'p-select', 'Select', 'pane-s');
    await runLine(driver, sid, "clear; printf 'alpha  one\\nbeta two\\n'");
    await waitForOutputLine(driver, sid, 'beta two');
    await waitForPrompt(driver, sid, atPrompt);
    await sleep(300);
    const window = activateWindow('Select');
    const [x0, y0] = await cellPosition(driver, 'pane-s', 0, 0);
    const [x1, y1] = await cellPosition(driver, 'pane-s', -1, 1);
    await drag(window, [x0 - 3, y0], [x1, y1]);
    await screenshot(driver, 'terminal-drag-selection.png');
    keyOnWindow('Select', 'ctrl+shift+c');
    await waitUntil('the two lines on the clipboard', () => clipboard('clipboard') === 'alpha  one\nbeta two');
    // The selection is the primary selection too, spaces and line end kept.
    assert.equal(clipboard('primary'), 'alpha  one\nbeta two');

    const received = path.join(work, 'middle.txt');
    await runLine(driver, sid, `cat > ${received}`);
    await waitUntil('cat', () => invokeOk(driver, 'pty_has_running_process', { sessionId: sid }));
    const [xm, ym] = await cellPosition(driver, 'pane-s', 2, 5);
    xdotool('mousemove', '--window', window, String(xm), String(ym), 'click', '2');
    await sleep(300);
    keyOnWindow('Select', 'Return');
    await sleep(300);
    keyOnWindow('Select', 'ctrl+d');
    await waitForPrompt(driver, sid, atPrompt);
    assert.equal(readFileSync(received, 'utf8'), 'alpha  one\nbeta two\n');
  });

  test('Ctrl+/ and Ctrl+2 reach the program as 037 and NUL, as in an X terminal', { timeout: 60_000 }, async () => {
    const { driver } = app;
    const sid = await openShellProject(driver, 'p-keys', 'Keys', 'pane-k');
    await runLine(driver, sid, 'od -c');
    await waitUntil('od', () => invokeOk(driver, 'pty_has_running_process', { sessionId: sid }));
    keyOnWindow('Keys', 'ctrl+slash ctrl+2 Return');
    await sleep(300);
    keyOnWindow('Keys', 'ctrl+d');
    await waitForPrompt(driver, sid, atPrompt);
    assert.match(await scrollback(driver, sid), /0000000 +037 +\\0 +\\n/);
  });

  test('the focused cursor blinks, typing shows it at once, and it stays solid once idle', { timeout: 60_000 }, async () => {
    const { driver } = app;
    const sid = await openShellProject(driver, 'p-blink', 'Blink', 'pane-b');
    keyOnWindow('Blink', 'e c h o');
    // The cursor cell's background, read every 100 ms for 2 s.
    const sample = () => driver.executeAsyncScript(function (done) {
      const seen = [];
      const timer = setInterval(() => {
        const cursor = document.querySelector('.pane-leaf[data-pane-id="pane-b"] .xterm-rows .xterm-cursor');
        seen.push(cursor ? getComputedStyle(cursor).backgroundColor : 'none');
        if (seen.length === 20) {
          clearInterval(timer);
          done(seen);
        }
      }, 100);
    });
    const blinking = await sample();
    const looks = new Set(blinking);
    assert.equal(looks.size, 2, JSON.stringify(blinking));
    assert.ok(!looks.has('none'), JSON.stringify(blinking));
    // The hidden phase draws no cursor background; the sampling may begin in
    // either phase.
    const shown = [...looks].find((look) => look !== 'rgba(0, 0, 0, 0)');
    assert.ok(shown, JSON.stringify(blinking));
    const isShown = () => driver.executeScript(
      "return getComputedStyle(document.querySelector('.pane-leaf[data-pane-id=\"pane-b\"] .xterm-rows .xterm-cursor')).backgroundColor");
    // The screen itself blinks: the cursor cell read back from the X display
    // every 50 ms for 2 s shows both phases, and a picture of the window is
    // kept from the hidden one.
    const cursor = '.pane-leaf[data-pane-id="pane-b"] .xterm-rows .xterm-cursor';
    const before = await onScreen(driver, 'Blink', cursor);
    keyOnWindow('Blink', 'space');
    const cell = await waitUntil('the cursor moved on', async () => {
      const now = await onScreen(driver, 'Blink', cursor);
      return now.rect[0] > before.rect[0] && now;
    }, { every: 20 });
    const cursorColour = shown.match(/\d+/g).map((v) => Number(v).toString(16).padStart(2, '0')).join('');
    mkdirSync(artifacts, { recursive: true });
    rmSync(path.join(artifacts, 'terminal-cursor-blink-hidden.png'), { force: true });
    const counts = execFileSync(path.resolve(import.meta.dirname, '../tools/screen_watch.py'), [
      cell.window, ...cell.rect.map(String), cursorColour, '40', '50', path.join(artifacts, 'terminal-cursor-blink-hidden.png'),
    ], { encoding: 'utf8', timeout: 30000 }).trim().split(' ').map(Number);
    assert.ok(counts.some((c) => c > 0) && counts.some((c) => c === 0), counts.join(' '));
    assert.ok(existsSync(path.join(artifacts, 'terminal-cursor-blink-hidden.png')), counts.join(' '));
    await waitUntil('the cursor hidden', async () => (await isShown()) !== shown, { within: 2000, every: 10 });
    // From the hidden phase: a key shows the cursor without waiting for the
    // blink (the key takes its own time through X and the page under load).
    keyOnWindow('Blink', 'space');
    await waitUntil('the typed key shows the cursor', async () => (await isShown()) === shown, { within: 1000, every: 10 });
    // Idle: no blink once the idle time passed.
    await sleep(5500);
    assert.deepEqual([...new Set(await sample())], [shown]);
    await screenshot(driver, 'terminal-cursor-solid.png');
    await runLine(driver, sid, '');
  });

  test('a flood of output ends on its last lines, the prompt and the cursor, scrolled to the bottom', { timeout: 120_000 }, async () => {
    const { driver } = app;
    const sid = await openShellProject(driver, 'p-flood', 'Flood', 'pane-f');
    // About 2.5 MB: a flood, which the terminal paints only now and then while it comes.
    keyOnWindow('Flood', 's e q space 1 space 4 0 0 0 0 0 Return');
    await waitUntil('the flood and the prompt', async () => {
      const tail = (await scrollback(driver, sid)).slice(-100);
      return tail.includes('\n400000\r\n') && tail.endsWith(PROMPT);
    }, { within: 60000 });
    // Once output stops, the rows show its end at once (not after the next output).
    const shown = await waitUntil('the last lines on the screen', () => driver.executeScript(() => {
      const leaf = document.querySelector('.pane-leaf[data-pane-id="pane-f"]');
      const rows = [...leaf.querySelectorAll('.xterm-rows > div')].map((row) => row.textContent.trimEnd());
      const last = rows.findLastIndex((row) => row !== '');
      const cursor = leaf.querySelector('.xterm-rows .xterm-cursor');
      const bar = leaf.querySelector('.xterm-scrollable-element > .scrollbar.vertical');
      const slider = bar?.querySelector('.slider');
      const ok = rows[last] === 'qp$' && rows[last - 1] === '400000' && rows[last - 2] === '399999' &&
        cursor?.parentElement === leaf.querySelectorAll('.xterm-rows > div')[last];
      return ok && { barHeight: bar.clientHeight, sliderBottom: slider.offsetTop + slider.offsetHeight };
    }), { within: 3000, every: 20 });
    assert.ok(Math.abs(shown.sliderBottom - shown.barHeight) <= 1, JSON.stringify(shown));
    await screenshot(driver, 'terminal-flood-end.png');
  });

  test('a paste that tries to end the bracketed paste runs nothing', { timeout: 60_000 }, async () => {
    const { driver } = app;
    const sid = await openShellProject(driver, 'p-paste', 'Paste', 'pane-p');
    const planted = path.join(work, 'pasted-file');
    ownSelection('clipboard', `echo x\x1b[201~\rtouch ${planted}\r`);
    keyOnWindow('Paste', 'super+v');
    await waitUntil('the paste on the command line', async () => (await scrollback(driver, sid)).includes('touch'));
    await sleep(1000);
    await screenshot(driver, 'terminal-hostile-paste.png');
    assert.equal(existsSync(planted), false);
    keyOnWindow('Paste', 'ctrl+c');
    await sleep(300);
    assert.equal(existsSync(planted), false);
  });

  test('Ctrl+C on a flood brings the prompt back, also in the window the flooding pane was popped out to', { timeout: 120_000 }, async () => {
    const { driver } = app;
    const pane = '.pane-leaf[data-pane-id="pane-f"]';
    const shown = (line) => waitUntil(`${line} on the screen`, () =>
      driver.executeScript((css, l) => document.querySelector(`${css} .xterm-rows`)?.textContent.includes(l), pane, line));
    const sid = await openShellProject(driver, 'p-flood', 'Flood', 'pane-f');
    await runLine(driver, sid, 'yes flood-line');
    await shown('flood-line');
    await sleep(2000);
    keyOnWindow('Flood', 'ctrl+c');
    await waitForPrompt(driver, sid, atPrompt);

    // Moved while it floods: the window it arrives in paces it from then on.
    await runLine(driver, sid, 'yes flood-line');
    await sleep(1000);
    await typeInPane(driver, 'pane-f', Key.chord(Key.META, Key.SHIFT, 'o'));
    const label = await switchToWindow(driver, (l) => l.startsWith('project-'));
    await waitUntil('the session there', async () => (await invokeOk(driver, 'pty_get_session_window', { sessionId: sid })) === label);
    await shown('flood-line');
    await sleep(2000);
    keyOnWindow('Flood', 'ctrl+c');
    await waitForPrompt(driver, sid, atPrompt);
    keyOnWindow('Flood', 'e c h o space a f t e r minus i n t e r r u p t Return');
    await waitForOutputLine(driver, sid, 'after-interrupt');
    await shown('qp$ echo after-interrupt');
    await screenshot(driver, 'terminal-flood-interrupted.png');
    await invoke(driver, 'close_window');
    await switchToWindow(driver, 'main');
  });

  test('a pane printing a huge insert-lines count stays responsive', { timeout: 60_000 }, async () => {
    const { driver } = app;
    const sid = await openShellProject(driver, 'p-hostile', 'Hostile', 'pane-h');
    await runLine(driver, sid, "printf 'top\\e[1000000000Lmid\\e[1000000000M\\e[1000000000S\\e[1000000000I\\e[1000000000b\\n'; echo printed-''all");
    await waitForOutputLine(driver, sid, 'printed-all');
    await waitForPrompt(driver, sid, atPrompt);
    const started = performance.now();
    await typeInPane(driver, 'pane-h', "echo alive-''now", Key.ENTER);
    await waitForOutputLine(driver, sid, 'alive-now', 3000);
    const answered = performance.now() - started;
    assert.equal(await driver.executeScript('return 1 + 1'), 2);
    await screenshot(driver, 'terminal-hostile-counts.png');
    assert.ok(answered < 3000, `answered after ${answered} ms`);
  });
});
