// The quick terminal of an empty main window: its shell starts while the
// page loads, and the page takes that shell up instead of starting another.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launch, waitForPage } from '../harness.js';
import { commandLine, descendants, Fixture, invokeOk, saveTermsAccepted, screenshot, text, waitUntil } from '../pages.js';

const PROMPT = 'early$ ';

describe('the quick terminal of an empty main window', () => {
  const fixture = new Fixture();
  const dataHome = fixture.folder('quillpane-early-shell-');
  const home = fixture.folder('quillpane-early-shell-home-');
  let app;

  before(async () => {
    writeFileSync(path.join(home, '.bash_profile'), `PS1='${PROMPT}'\nunset PROMPT_COMMAND\n`);
    fixture.shellsAt(home);
    // Terms accepted and no tab open: the next start shows the quick terminal.
    const first = await launch({ dataHome });
    await saveTermsAccepted(first.driver);
    await first.close();
    app = await fixture.launch({ dataHome, log: 'error,quillpane_lib::pty::manager=debug' });
  });
  after(() => fixture.tearDown());

  test('shows the prompt of the shell started early, at the size of its terminal, and runs what is typed', { timeout: 90_000 }, async () => {
    const { driver } = app;
    await waitForPage(driver);
    const rows = '.quick-terminal-card .xterm-rows';
    await waitUntil('the prompt in the quick terminal', async () => (await text(driver, rows).catch(() => '')).includes('early$'), { within: 20000 });
    const sid = 'quick-term-preview-main';
    assert.equal(await invokeOk(driver, 'pty_session_exists', { sessionId: sid }), true);

    // The shell has the terminal's size, not the one it was started with.
    await invokeOk(driver, 'pty_write', { sessionId: sid, data: 'echo sum=$((6*7)) lines=$(stty size | cut -d" " -f1)\r' });
    await waitUntil('the answer', async () => /sum=42 lines=\d+/.test(await text(driver, rows)));
    const lines = Number((await text(driver, rows)).match(/lines=(\d+)/)[1]);
    const shown = await driver.executeScript(() => document.querySelectorAll('.quick-terminal-card .xterm-rows > div').length);
    assert.equal(lines, shown);

    // One shell: the page took the early one up rather than starting its own.
    const children = descendants(app.driverPid).filter((pid) => pid !== app.driverPid);
    const shells = children.filter((pid) => /(^|\/)bash -l$/.test(commandLine(pid)));
    assert.equal(shells.length, 1, shells.map(commandLine).join('; '));
    // What the application sets for its own start stays out of the shell's environment.
    const environment = readFileSync(`/proc/${shells[0]}/environ`, 'utf8').split('\0');
    for (const name of ['GDK_GL', 'WEBKIT_DISABLE_DMABUF_RENDERER'].filter((n) => !(n in process.env)))
      assert.ok(!environment.some((entry) => entry.startsWith(`${name}=`)), `${name} in the shell's environment`);
    assert.doesNotMatch(app.log(), /not taken up/);

    await screenshot(driver, 'early-shell-quick-terminal.png');
  });
});
