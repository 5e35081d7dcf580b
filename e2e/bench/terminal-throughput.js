// Terminal output throughput: how fast a flood of output (cat of a large
// file) reaches the page over the bridge, against how fast xterm.js itself
// takes the same data in the same web view, and how responsive the page and
// the native side stay meanwhile. Not part of the test suite:
//
//   cd e2e && QUILLPANE_BIN=/work/main/build-ui/quillpane \
//     xvfb-run -a -s '-screen 0 1920x1080x24' node bench/terminal-throughput.js [megabytes]
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { By, Key } from 'selenium-webdriver';
import { inPage, launch, waitForPage } from '../harness.js';

const megabytes = Number(process.argv[2] ?? 100);
const total = megabytes * 1000 * 1000;
const home = mkdtempSync(path.join(os.tmpdir(), 'quillpane-bench-'));
const work = path.join(home, 'work');
mkdirSync(work);
const line = 'the quick brown fox jumps over the lazy dog 0123456789 abcdefghijklmnopqrstuvwxyz\n';
writeFileSync(path.join(work, 'data.txt'), line.repeat(Math.ceil(total / line.length)).slice(0, total));
process.env.HOME = home;
process.env.SHELL = '/bin/bash';

const mbps = (bytes, ms) => `${((bytes / 1e6) / (ms / 1000)).toFixed(1)} MB/s`;

const app = await launch({ dataHome: path.join(home, 'data') });
const driver = app.driver;
try {
  await driver.manage().setTimeouts({ script: 600000 });
  const call = async (cmd, args) => {
    const answer = await inPage(driver, (c, a) => window.__SHELL__.invoke(c, a), cmd, args ?? {});
    if (!answer.ok) throw new Error(`${cmd}: ${answer.error}`);
    return answer.value;
  };
  const settings = await call('get_settings');
  await call('save_settings', { settings: { ...settings, termsAcceptedAt: new Date().toISOString() } });
  const now = new Date().toISOString();
  await call('save_project', {
    config: { id: 'bench', name: 'Bench', rootPath: work, terminalMode: 'embedded', layout: { root: { type: 'pane', id: 'p' } }, createdAt: now, updatedAt: now },
  });
  await call('save_workspaces', { data: { workspaces: [{ id: 't', projectId: 'bench', isActive: true }], activeWorkspaceId: 't' } });
  await driver.executeScript('location.reload()');
  await waitForPage(driver);
  for (let i = 0; ; i++) {
    const scrollback = await call('pty_get_scrollback', { sessionId: 'bench-p' }).catch(() => '');
    if (/[$#] $/.test(scrollback)) break;
    if (i > 200) throw new Error('no prompt');
    await new Promise((r) => setTimeout(r, 100));
  }

  // Listen next to the pane, keeping what arrives for the second measurement.
  await inPage(driver, (expected) => {
    const run = { expected, bytes: 0, chunks: [], first: 0, last: 0, lags: [], rtts: [] };
    window.__bench = run;
    let tick = performance.now();
    run.lagTimer = setInterval(() => {
      const t = performance.now();
      run.lags.push(t - tick - 20);
      tick = t;
    }, 20);
    run.rttTimer = setInterval(() => {
      const t = performance.now();
      window.__SHELL__.invoke('pty_session_exists', { sessionId: 'bench-p' }).then(() => run.rtts.push(performance.now() - t));
    }, 100);
    return window.__SHELL__.listen('pty-output-bench-p-main', (e) => {
      if (!run.first) run.first = performance.now();
      run.bytes += e.payload.length;
      run.chunks.push(e.payload);
      run.last = performance.now();
    });
  }, total);

  await driver.wait(async () => (await driver.findElements(By.css('.xterm-helper-textarea'))).length === 1, 10000);
  const input = await driver.findElement(By.css('.xterm-helper-textarea'));
  await input.sendKeys('cat data.txt', Key.ENTER);

  // Until the file and the next prompt arrived, then until the pane's own terminal caught up.
  const delivered = await inPage(driver, () => new Promise((resolve) => {
    const run = window.__bench;
    const check = setInterval(() => {
      if (run.bytes < run.expected || performance.now() - run.last < 500) return;
      clearInterval(check);
      clearInterval(run.lagTimer);
      clearInterval(run.rttTimer);
      // The pane's terminal, found through the component's state.
      const container = document.querySelector('.terminal-container');
      const key = Object.keys(container).find((k) => k.startsWith('__reactFiber$'));
      let entry = null;
      for (let f = container[key]; f && !entry; f = f.return) {
        for (let h = f.memoizedState; h && typeof h === 'object' && 'next' in h; h = h.next) {
          const v = h.memoizedState && h.memoizedState.current;
          if (v && v.terminal && v.writer && v.renderer) { entry = v; break; }
        }
      }
      run.entry = entry;
      entry.terminal.write('', () => {
        const sorted = [...run.rtts].sort((a, b) => a - b);
        resolve({
          bytes: run.bytes,
          chunks: run.chunks.length,
          deliveryMs: run.last - run.first,
          paneDoneMs: performance.now() - run.first,
          maxLagMs: Math.max(...run.lags),
          rttMedianMs: sorted[Math.floor(sorted.length / 2)],
          rttMaxMs: sorted[sorted.length - 1],
          renderer: entry.renderer.webglAddon ? 'WebGL' : 'DOM',
          dropped: entry.writer ? entry.writer.dropped : 0,
          cols: entry.terminal.cols,
          rows: entry.terminal.rows,
        });
      });
    }, 50);
  }));
  if (!delivered.ok) throw new Error(delivered.error);

  // The same chunks into a fresh terminal of the same kind and size, in the same page.
  const own = await inPage(driver, () => new Promise((resolve) => {
    const run = window.__bench;
    const { terminal } = run.entry;
    const { webglAddon } = run.entry.renderer;
    const host = document.createElement('div');
    host.style.cssText = 'position:fixed;left:0;top:0;width:800px;height:600px;opacity:0.01;';
    document.body.appendChild(host);
    const fresh = new terminal.constructor({ cols: terminal.cols, rows: terminal.rows, scrollback: 5000, allowProposedApi: true });
    fresh.open(host);
    if (webglAddon) fresh.loadAddon(new webglAddon.constructor());
    // Fed as fast as it parses (xterm.js drops data when too much waits in it).
    const start = performance.now();
    let next = 0;
    let inFlight = 0;
    const feed = () => {
      while (next < run.chunks.length && inFlight < 2 * 1024 * 1024) {
        const chunk = run.chunks[next++];
        inFlight += chunk.length;
        fresh.write(chunk, () => {
          inFlight -= chunk.length;
          if (next < run.chunks.length) feed();
          else if (inFlight === 0) {
            resolve({ ms: performance.now() - start });
            fresh.dispose();
            host.remove();
          }
        });
      }
    };
    feed();
  }));
  if (!own.ok) throw new Error(own.error);

  const d = delivered.value;
  console.log(`data: ${(d.bytes / 1e6).toFixed(1)} MB in ${d.chunks} events; pane ${d.cols}x${d.rows}, ${d.renderer} renderer`);
  console.log(`bridge into the page:            ${mbps(d.bytes, d.deliveryMs)} (${(d.deliveryMs / 1000).toFixed(2)} s)`);
  console.log(`pane terminal caught up:          ${mbps(d.bytes, d.paneDoneMs)} (${(d.paneDoneMs / 1000).toFixed(2)} s)`);
  console.log(`xterm.js alone, same data:        ${mbps(d.bytes, own.value.ms)} (${(own.value.ms / 1000).toFixed(2)} s)`);
  console.log(`output the pane skipped:           ${(d.dropped / 1e6).toFixed(1)} MB (oldest backlog, past its scrollback)`);
  console.log(`page timer lag, worst:            ${d.maxLagMs.toFixed(0)} ms`);
  console.log(`command round trip during flood:  median ${d.rttMedianMs.toFixed(1)} ms, worst ${d.rttMaxMs.toFixed(1)} ms`);
} finally {
  await app.close().catch(() => {});
  rmSync(home, { recursive: true, force: true });
}
