// Responsiveness while one pane floods (`yes`): command round trips, how long
// the other pane's output takes to reach the page, how long typed input takes
// to come back, how soon Ctrl+C ends the flood, and the memory of the
// application and its web process meanwhile. Then, over a few rounds of
// flooding, what the user sees, timed in the page from the key event to the
// terminal's rows: a key typed in the other pane echoed on its screen, and
// the prompt on the flooding pane's screen after Ctrl+C. Not part of the test
// suite:
//
//   cd e2e && QUILLPANE_BIN=/work/main/build/quillpane \
//     xvfb-run -a -s '-screen 0 1920x1080x24' node bench/flood-responsiveness.js [seconds] [rounds]
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { By, Key } from 'selenium-webdriver';
import { inPage, launch, waitForPage } from '../harness.js';
import { invokeOk, sleep, waitUntil } from '../pages.js';

const seconds = Number(process.argv[2] ?? 10);
const rounds = Number(process.argv[3] ?? 3);
const home = mkdtempSync(path.join(os.tmpdir(), 'quillpane-flood-'));
const work = path.join(home, 'work');
mkdirSync(work);
process.env.HOME = home;
process.env.SHELL = '/bin/bash';

// Resident memory in MB of the processes of this run (the driver's children).
function memory(driverPid) {
  const rows = execFileSync('ps', ['-e', '-o', 'pid=,ppid=,rss=,comm='], { encoding: 'utf8' })
    .trim()
    .split('\n')
    .map((line) => line.trim().split(/\s+/));
  const ours = new Set([String(driverPid)]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const [pid, ppid] of rows)
      if (ours.has(ppid) && !ours.has(pid)) {
        ours.add(pid);
        grew = true;
      }
  }
  return rows
    .filter(([pid, , , comm]) => ours.has(pid) && /quillpane|WebKitWebProces/.test(comm))
    .map(([, , rss, comm]) => `${comm} ${(Number(rss) / 1024).toFixed(0)} MB`)
    .join(', ');
}

const app = await launch({ dataHome: path.join(home, 'data') });
const { driver } = app;
try {
  const settings = await invokeOk(driver, 'get_settings');
  await invokeOk(driver, 'save_settings', { settings: { ...settings, termsAcceptedAt: new Date().toISOString() } });
  const now = new Date().toISOString();
  const layout = {
    root: { type: 'split', id: 's', direction: 'horizontal', sizes: [50, 50], children: [{ type: 'pane', id: 'a' }, { type: 'pane', id: 'b' }] },
  };
  await invokeOk(driver, 'save_project', { config: { id: 'f', name: 'Flood', rootPath: work, terminalMode: 'embedded', layout, createdAt: now, updatedAt: now } });
  await invokeOk(driver, 'save_workspaces', { data: { workspaces: [{ id: 't', projectId: 'f', isActive: true }], activeWorkspaceId: 't' } });
  await driver.executeScript('location.reload()');
  await waitForPage(driver);
  await waitUntil('two terminals', async () => (await driver.findElements(By.css('.xterm-helper-textarea'))).length === 2, { within: 15000 });
  for (const id of ['f-a', 'f-b'])
    await waitUntil(`the prompt of ${id}`, async () => /[$#] $/.test(await invokeOk(driver, 'pty_get_scrollback', { sessionId: id })), { within: 20000 });
  const driverPid = app.driverPid;
  console.log(`idle memory:                      ${memory(driverPid)}`);

  const [flooding, other] = await driver.findElements(By.css('.xterm-helper-textarea'));
  await flooding.sendKeys('yes', Key.ENTER);
  const rtts = [];
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const t = Date.now();
    await invokeOk(driver, 'pty_session_exists', { sessionId: 'f-b' });
    rtts.push(Date.now() - t);
    await sleep(100);
  }
  rtts.sort((a, b) => a - b);
  console.log(`command round trip during flood:  median ${rtts[rtts.length >> 1]} ms, worst ${rtts[rtts.length - 1]} ms`);
  console.log(`memory during flood:              ${memory(driverPid)}`);

  const bridged = await inPage(driver, () => new Promise((resolve) => {
    const start = performance.now();
    window.__SHELL__.listen('pty-output-f-b-main', (e) => {
      if (e.payload.includes('mark-42')) resolve(performance.now() - start);
    }).then(() => window.__SHELL__.invoke('pty_write', { sessionId: 'f-b', data: 'echo mark-$((6*7))\r' }));
  }));
  console.log(`other pane's output to its page:  ${bridged.value.toFixed(0)} ms`);

  const typed = Date.now();
  await other.sendKeys('echo typed-$((6*7))', Key.ENTER);
  await waitUntil('the typed echo', async () => (await invokeOk(driver, 'pty_get_scrollback', { sessionId: 'f-b' })).includes('typed-42'), { every: 20, within: 30000 });
  console.log(`typed line echoed (WebDriver keys): ${Date.now() - typed} ms`);

  const interrupted = Date.now();
  await flooding.sendKeys(Key.chord(Key.CONTROL, 'c'));
  await waitUntil('yes to end', async () => !JSON.stringify(await invokeOk(driver, 'pty_get_all_foreground_processes')).includes('"yes"'), { every: 20, within: 30000 });
  console.log(`Ctrl+C ended the flood after:     ${Date.now() - interrupted} ms`);

  // Watches both terminals' rows each frame: `__flood.watch(i, re)` records,
  // under the id it returns, the ms from the last key event in terminal i to
  // the first frame whose rows match. (WebDriver runs one command at a time:
  // no script may wait while keys are sent.)
  await driver.executeScript((...inputs) => {
    const terminals = inputs.map((input) => input.closest('.xterm'));
    const lastKey = terminals.map(() => 0);
    terminals.forEach((t, i) =>
      t.addEventListener('keydown', () => (lastKey[i] = performance.now()), true),
    );
    const rows = (i) =>
      [...terminals[i].querySelectorAll('.xterm-rows > div')].map((r) => r.textContent.replace(/\u00a0/g, ' '));
    const results = [];
    let waiting = [];
    const frame = () => {
      waiting = waiting.filter((w) => {
        if (!rows(w.i).some((row) => w.re.test(row))) return true;
        results[w.id] = performance.now() - lastKey[w.i];
        return false;
      });
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    window.__flood = {
      results,
      rows,
      watch: (i, source) => {
        waiting.push({ i, re: new RegExp(source), id: results.length });
        results.push(null);
        return results.length - 1;
      },
    };
  }, flooding, other);
  const watch = (i, source) => driver.executeScript((i, source) => window.__flood.watch(i, source), i, source);
  const result = async (id) => {
    let value = null;
    await waitUntil('the screen', async () => (value = await driver.executeScript((id) => window.__flood.results[id], id)) !== null, { every: 20, within: 30000 }).catch(async (e) => {
      console.log(await driver.executeScript(() => [0, 1].map((i) => window.__flood.rows(i).filter((r) => r.trim()).slice(-3))));
      throw e;
    });
    return value;
  };
  const median = (list) => [...list].sort((a, b) => a - b)[list.length >> 1];
  const echoes = [];
  const prompts = [];
  for (let round = 0; round < rounds; round++) {
    await other.sendKeys(Key.chord(Key.CONTROL, 'u'));
    await other.sendKeys('zz');
    await flooding.sendKeys('yes', Key.ENTER);
    await sleep(2000);
    const letters = 'qwertyuiop';
    for (let i = 0; i < letters.length; i++) {
      const id = await watch(1, `zz${letters.slice(0, i + 1)}\\s*$`);
      await other.sendKeys(letters[i]);
      echoes.push(await result(id));
    }
    const id = await watch(0, '[$#] *$');
    await flooding.sendKeys(Key.chord(Key.CONTROL, 'c'));
    prompts.push(await result(id));
    await sleep(500);
  }
  const list = (values) => values.map((v) => v.toFixed(0)).join(' ');
  console.log(`other pane's key echo on screen:  median ${median(echoes).toFixed(0)} ms, worst ${Math.max(...echoes).toFixed(0)} ms (${echoes.length} keys)`);
  console.log(`Ctrl+C to the prompt on screen:   median ${median(prompts).toFixed(0)} ms (${list(prompts)})`);
} finally {
  await app.close().catch(() => {});
  rmSync(home, { recursive: true, force: true });
}
