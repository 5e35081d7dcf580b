// Responsiveness while one pane floods (`yes`): command round trips, how long
// the other pane's output takes to reach the page, how long typed input takes
// to come back, how soon Ctrl+C ends the flood, and the memory of the
// application and its web process meanwhile. Not part of the test suite:
//
//   cd e2e && QUILLPANE_BIN=/work/main/build/quillpane \
//     xvfb-run -a -s '-screen 0 1920x1080x24' node bench/flood-responsiveness.js [seconds]
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { By, Key } from 'selenium-webdriver';
import { inPage, launch, waitForPage } from '../harness.js';
import { invokeOk, sleep, waitUntil } from '../pages.js';

const seconds = Number(process.argv[2] ?? 10);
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
} finally {
  await app.close().catch(() => {});
  rmSync(home, { recursive: true, force: true });
}
