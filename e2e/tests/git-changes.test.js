// The git changes of a project: the indicator in the active tab's corner and
// the overlay with the changed files and a file's diff, on a real repository
// with every kind of change and names with spaces and non-ASCII letters.
import assert from 'node:assert/strict';
import { mkdirSync, unlinkSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { acceptTerms, count, Fixture, git, openProjectInMain, project, screenshot, text, waitUntil } from '../pages.js';

/** Whether a line of the diff editor reads this (it draws blanks as no-break spaces). */
const editorShows = (driver, line) =>
  driver.executeScript(
    (l) => [...document.querySelectorAll('.git-diff-viewer .view-line')].some((e) => e.textContent.replace(/\u00a0/g, ' ').includes(l)),
    line,
  );

describe('git changes', () => {
  const fixture = new Fixture();
  const dataHome = fixture.folder('quillpane-changes-');
  const home = fixture.folder('quillpane-changes-home-');
  const repo = path.join(fixture.folder('quillpane changes-'), 'repo');
  let app;

  before(async () => {
    mkdirSync(path.join(repo, 'src', 'deep dir'), { recursive: true });
    fixture.shellsAt(home);
    const lines = (n, word) => Array.from({ length: n }, (_, i) => `${word} ${i + 1}`).join('\n') + '\n';
    writeFileSync(path.join(repo, 'src', 'deep dir', 'main.ts'), lines(12, 'const line'));
    writeFileSync(path.join(repo, 'old notes.txt'), lines(3, 'old'));
    writeFileSync(path.join(repo, 'README.md'), '# Repo\n');
    git(repo, 'init', '-q', '-b', 'main');
    git(repo, 'add', '.');
    git(repo, 'commit', '-q', '-m', 'start');
    // modified, deleted, added (staged) and untracked, with spaces and non-ASCII letters
    writeFileSync(path.join(repo, 'src', 'deep dir', 'main.ts'), lines(12, 'const line').replace('const line 3\n', 'let changed = 3;\nlet more = 4;\n'));
    unlinkSync(path.join(repo, 'old notes.txt'));
    writeFileSync(path.join(repo, 'naïve café.md'), lines(4, 'café'));
    git(repo, 'add', 'naïve café.md');
    writeFileSync(path.join(repo, 'ünïcode notes.txt'), lines(2, 'ü'));
    app = await fixture.launch({ dataHome });
    await acceptTerms(app.driver);
    await openProjectInMain(app.driver, project('pc', 'Changes', repo, 'pane-c'));
  });
  after(() => fixture.tearDown());

  test('the indicator and the overlay match git, and a file diff shows in the editor', { timeout: 120_000 }, async () => {
    const { driver } = app;
    // What git itself counts: tracked changes against HEAD, plus the untracked file's lines.
    const numstat = git(repo, '-c', 'core.quotepath=off', 'diff', 'HEAD', '--numstat')
      .split('\n')
      .filter(Boolean)
      .map((l) => l.split('\t'));
    const insertions = numstat.reduce((n, [a]) => n + Number(a), 0) + 2;
    const deletions = numstat.reduce((n, [, d]) => n + Number(d), 0);
    const files = numstat.length + 1;

    await waitUntil('the indicator', async () => (await count(driver, '.git-diff-indicator')) === 1, { within: 20000 });
    assert.equal(await text(driver, '.git-diff-indicator'), `+${insertions}/-${deletions}/${files}`);
    const share = await driver.executeScript(() => document.querySelector('.git-diff-dot')?.style.background ?? null);
    assert.equal(share, null, 'mode "all" draws no dot');

    await driver.findElement(By.css('.git-diff-indicator')).click();
    await waitUntil('the overlay', async () => (await count(driver, '.git-diff-file-item')) === files, { within: 20000 });
    assert.equal(await text(driver, '.git-diff-header-stats'), `${files} files · +${insertions} -${deletions}`);
    const listed = await driver.executeScript(() =>
      [...document.querySelectorAll('.git-diff-file-item')].map((b) => [b.title, b.querySelector('.git-diff-file-badge').textContent]),
    );
    assert.deepEqual(
      Object.fromEntries(listed),
      { 'src/deep dir/main.ts': 'M', 'naïve café.md': 'A', 'old notes.txt': 'D', 'ünïcode notes.txt': 'A' },
    );
    for (const [file, ins, del] of numstat.map(([a, d, f]) => [f, Number(a), Number(d)])) {
      const stats = await driver.executeScript(
        (f) => [...document.querySelectorAll('.git-diff-file-item')].find((b) => b.title === f)?.querySelector('.git-diff-file-stats').textContent,
        file,
      );
      assert.equal(stats, `${ins > 0 ? `+${ins}` : ''}${del > 0 ? `-${del}` : ''}`, file);
    }

    // The first file is selected; a click shows another one's diff, drawn by the editor.
    assert.equal(await driver.executeScript(() => document.querySelector('.git-diff-file-item')?.classList.contains('selected')), true);
    await driver.findElement(By.css('.git-diff-file-item[title="src/deep dir/main.ts"]')).click();
    await waitUntil('the diff editor lines', async () => editorShows(driver, 'let changed = 3;'), { within: 30000 });
    await waitUntil('the diff marks', async () => (await count(driver, '.git-diff-viewer .line-insert, .git-diff-viewer .char-insert')) > 0, { within: 10000 });
    await screenshot(driver, 'git-changes-overlay.png');

    // j moves to the next file; Escape closes.
    await driver.actions().sendKeys('j').perform();
    await waitUntil('the next file', async () =>
      driver.executeScript(() => document.querySelector('.git-diff-file-item.selected')?.title === 'naïve café.md'),
    );
    await waitUntil('its diff', async () =>
      editorShows(driver, 'café 4'),
      { within: 15000 },
    );
    await driver.actions().sendKeys('\uE00C').perform();
    await waitUntil('the overlay closed', async () => (await count(driver, '.git-diff-overlay')) === 0);
  });
});
