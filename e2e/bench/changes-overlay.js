// Opening the git changes overlay on a repository with many changed files,
// in the real application: from the click on the tab's change indicator to
// (1) the whole file list on the page and (2) the first file's diff drawn by
// the diff editor. Each opening starts from a closed overlay. Not part of the
// test suite:
//
//   cd e2e && QUILLPANE_BIN=../build/quillpane \
//     xvfb-run -a -s '-screen 0 1920x1080x24' node bench/changes-overlay.js [files] [openings]
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { By } from 'selenium-webdriver';
import { launch } from '../harness.js';
import { acceptTerms, count, git, openProjectInMain, project, waitUntil } from '../pages.js';

const files = Number(process.argv[2] ?? 2000);
const openings = Number(process.argv[3] ?? 5);
const root = mkdtempSync(path.join(os.tmpdir(), 'quillpane-changes-bench-'));
const repo = path.join(root, 'repo');
const home = path.join(root, 'home');
mkdirSync(home);
process.env.HOME = home;
process.env.SHELL = '/bin/bash';

const body = (n, word) => Array.from({ length: 40 }, (_, i) => `${word} line ${i} of file ${n}`).join('\n') + '\n';
for (let i = 0; i < files; i++) {
  const dir = path.join(repo, `pkg${i % 20}`, `mod${i % 7}`);
  mkdirSync(dir, { recursive: true });
  writeFileSync(path.join(dir, `file${i}.ts`), body(i, 'old'));
}
git(repo, 'init', '-q', '-b', 'main');
git(repo, 'add', '.');
git(repo, 'commit', '-q', '-m', 'start');
for (let i = 0; i < files; i++) {
  writeFileSync(path.join(repo, `pkg${i % 20}`, `mod${i % 7}`, `file${i}.ts`), body(i, i % 2 ? 'new' : 'old').replace('line 3 ', 'changed 3 '));
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const app = await launch({ dataHome: path.join(root, 'data') });
try {
  const { driver } = app;
  await acceptTerms(driver);
  await openProjectInMain(driver, project('pb', 'Bench', repo, 'pane-b'));
  await waitUntil('the indicator', async () => (await count(driver, '.git-diff-indicator')) === 1, { within: 120000 });
  const toList = [];
  const toDiff = [];
  for (let i = 0; i < openings; i++) {
    // Times are taken in the page, from the click to the first frame showing each.
    const times = await driver.executeAsyncScript(
      (n, done) => {
        const began = performance.now();
        const seen = {};
        const look = () => {
          if (seen.list === undefined && document.querySelectorAll('.git-diff-file-item').length === n) seen.list = performance.now() - began;
          if (seen.diff === undefined && document.querySelector('.git-diff-viewer .view-line')) seen.diff = performance.now() - began;
          if (seen.list !== undefined && seen.diff !== undefined) done(seen);
          else if (performance.now() - began > 120000) done(seen);
          else requestAnimationFrame(look);
        };
        document.querySelector('.git-diff-indicator').click();
        requestAnimationFrame(look);
      },
      files,
    );
    toList.push(times.list);
    toDiff.push(times.diff);
    await driver.findElement(By.css('.git-diff-close')).click();
    await waitUntil('the overlay closed', async () => (await count(driver, '.git-diff-overlay')) === 0);
  }
  const load = execFileSync('uptime', { encoding: 'utf8' }).trim();
  const row = (name, xs) => `${name}: median ${median(xs).toFixed(0)} ms (runs: ${xs.map((x) => x?.toFixed(0)).join(', ')})`;
  console.log(`changes overlay, ${files} changed files, ${openings} openings`);
  console.log(row('click to the whole file list', toList));
  console.log(row('click to the first diff drawn', toDiff));
  console.log(`load: ${load}`);
} finally {
  await app.close().catch(() => {});
  rmSync(root, { recursive: true, force: true });
}
