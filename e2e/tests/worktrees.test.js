// Git worktrees from the sidebar's worktrees section, on a real repository:
// create, follow git's own changes, open in a tab, rename, merge and delete.
// The section is found by its own classes and titles only.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import {
  acceptTerms, count, Fixture, git, gitIdentity, invoke, invokeOk, openProjectInMain, project, screenshot, sleep,
  switchToWindow, text, waitForPrompt, waitUntil,
} from '../pages.js';

const rowNames = (driver) =>
  driver.executeScript(() => [...document.querySelectorAll('.worktrees-section .worktree-item .worktree-name')].map((e) => e.textContent));
const rowOf = (driver, branch) =>
  driver.findElement(By.xpath(`//div[contains(@class,'worktree-item')][.//span[contains(@class,'worktree-name')][text()='${branch}']]`));
const byTitle = (driver, title) => driver.findElement(By.css(`.worktrees-section [title="${title}"]`));
const menuItem = (driver, label) =>
  driver.findElement(By.xpath(`//div[contains(@class,'project-context-menu')]//button[span[text()='${label}']]`));
const button = (driver, scope, label) => driver.findElement(By.xpath(`//div[contains(@class,'${scope}')]//button[normalize-space()='${label}']`));

async function rowsAre(driver, expected, what) {
  let seen;
  await waitUntil(what, async () => {
    const names = await rowNames(driver);
    seen = { names, error: await text(driver, '.worktrees-section .worktree-add-error') };
    return JSON.stringify(names) === JSON.stringify(expected);
  }, { within: 20000 }).catch((error) => {
    throw new Error(`${error.message}: ${JSON.stringify(seen)}`);
  });
}

describe('worktrees', () => {
  const fixture = new Fixture();
  const dataHome = fixture.folder('quillpane-worktrees-');
  const home = fixture.folder('quillpane-worktrees-home-');
  const parent = fixture.folder('quillpane worktrees-');
  const repo = path.join(parent, 'repo');
  let app;
  let sidebar = false;

  before(async () => {
    mkdirSync(repo);
    fixture.shellsAt(home);
    // The application's own commits (a merge) need an author too.
    fixture.setEnv(gitIdentity);
    writeFileSync(path.join(repo, 'a.txt'), 'one\n');
    writeFileSync(path.join(repo, 'b.txt'), 'two\n');
    git(repo, 'init', '-q', '-b', 'main');
    git(repo, 'add', '.');
    git(repo, 'commit', '-q', '-m', 'start');
    app = await fixture.launch({ dataHome });
    await acceptTerms(app.driver, { labsWorktrees: true });
    await openProjectInMain(app.driver, project('pw', 'Worktrees', repo, 'pane-w'));
    // The sidebar comes in a chunk of its own: wait for it, never skip.
    await waitUntil('the worktrees section', async () => (await count(app.driver, '.worktrees-section')) === 1, { within: 20000 });
    sidebar = true;
  });
  after(() => fixture.tearDown());

  const needsSection = (t) => {
    if (!sidebar) t.skip('the sidebar that shows the worktrees section is not in this build');
    return !sidebar;
  };

  test('create "feat/x" from the section: its folder and one row; a second window sees it', { timeout: 90_000 }, async (t) => {
    if (needsSection(t)) return;
    const { driver } = app;
    await byTitle(driver, 'Create new worktree').click();
    const field = await driver.findElement(By.css('.worktree-add-input'));
    await waitUntil('the start point', async () => (await text(driver, '.worktree-base-trigger')) === 'main');
    await field.sendKeys('feat/x', Key.ENTER);
    await rowsAre(driver, ['feat/x'], 'the new row');
    assert.ok(existsSync(path.join(parent, '.worktrees', 'feat-x')));
    await sleep(1500); // the watcher's notice of the new folder must not add a second row
    assert.deepEqual(await rowNames(driver), ['feat/x']);
    assert.equal((await invokeOk(driver, 'list_worktrees', { projectId: 'pw' })).length, 1);
    await screenshot(driver, 'worktrees-section.png');

    // Another window reconciles the same project and sees the same record.
    await invokeOk(driver, 'create_window', { projectId: 'pw', projectName: 'Worktrees' });
    const main = await driver.getWindowHandle();
    await switchToWindow(driver, (l) => l.startsWith('project-'));
    await waitUntil('the record in the second window', async () => {
      const records = await invoke(driver, 'list_worktrees', { projectId: 'pw' });
      return records.ok && records.value.length === 1 && records.value[0].branchName === 'feat/x';
    });
    await driver.close();
    await driver.switchTo().window(main);
  });

  test('worktrees added and removed by git outside the app come and go by themselves', { timeout: 90_000 }, async (t) => {
    if (needsSection(t)) return;
    const { driver } = app;
    git(repo, 'worktree', 'add', '-q', '-b', 'outside', path.join(parent, 'outside-wt'));
    await rowsAre(driver, ['feat/x', 'outside'], 'the outside worktree');
    await sleep(1500);
    assert.deepEqual(await rowNames(driver), ['feat/x', 'outside']);
    git(repo, 'worktree', 'remove', path.join(parent, 'outside-wt'));
    await rowsAre(driver, ['feat/x'], 'the outside worktree gone');
  });

  test('open the worktree in a tab, its shell is on the branch; rename the branch from the row', { timeout: 120_000 }, async (t) => {
    if (needsSection(t)) return;
    const { driver } = app;
    await rowOf(driver, 'feat/x').click();
    await waitUntil('the worktree tab', async () =>
      driver.executeScript(() => [...document.querySelectorAll('.tab-name, .tab')].some((e) => e.textContent.includes('feat/x'))),
    { within: 20000 });
    const record = (await invokeOk(driver, 'list_worktrees', { projectId: 'pw' }))[0];
    const sessionId = `${record.id}-pane-w`;
    await waitForPrompt(driver, sessionId, { within: 30000 });
    const input = await driver.findElement(By.css('.workspace-view.active .xterm-helper-textarea'));
    await input.sendKeys('git branch --show-current', Key.ENTER);
    await waitUntil('the branch printed', async () => {
      const answer = await invoke(driver, 'pty_get_scrollback', { sessionId });
      return answer.ok && answer.value.includes('\rfeat/x\r\n');
    }, { within: 15000 });

    await driver.actions().contextClick(await rowOf(driver, 'feat/x')).perform();
    await menuItem(driver, 'Rename Branch').click();
    const rename = await driver.findElement(By.css('.worktree-rename-input'));
    await rename.sendKeys(Key.END, ...Array(6).fill(Key.BACK_SPACE), 'feat/y', Key.ENTER);
    await rowsAre(driver, ['feat/y'], 'the renamed row');
    assert.equal(git(path.join(parent, '.worktrees', 'feat-x'), 'branch', '--show-current').trim(), 'feat/y');
  });

  test('the merge dialog: dirty source, then a merge that succeeds, then one with conflicts', { timeout: 120_000 }, async (t) => {
    if (needsSection(t)) return;
    const { driver } = app;
    const wt = path.join(parent, '.worktrees', 'feat-x');
    writeFileSync(path.join(wt, 'a.txt'), 'one\nfrom the worktree\n');
    writeFileSync(path.join(wt, 'b.txt'), 'two\nfrom the worktree\n');

    const openMerge = async () => {
      await driver.actions().contextClick(await rowOf(driver, 'feat/y')).perform();
      await menuItem(driver, 'Merge Into...').click();
      await waitUntil('the merge dialog', async () => (await count(driver, '.merge-dialog')) === 1);
    };
    await openMerge();
    const dirty = 'The worktree "feat/y" has 2 uncommitted change(s). Commit or stash them before merging.';
    await waitUntil('the dirty banner', async () => (await text(driver, '.merge-banner')) === dirty, { within: 20000 });
    assert.equal(await button(driver, 'merge-dialog', 'Merge').isEnabled(), false);
    await screenshot(driver, 'merge-dialog-dirty.png');
    await button(driver, 'merge-dialog', 'Cancel').click();

    git(wt, 'commit', '-q', '-am', 'work');
    await openMerge();
    await waitUntil('ready to merge', async () => button(driver, 'merge-dialog', 'Merge').isEnabled(), { within: 20000 });
    assert.equal(await driver.findElement(By.css('.merge-target-input')).getAttribute('value'), 'main');
    await button(driver, 'merge-dialog', 'Merge').click();
    await waitUntil('the success banner', async () => (await text(driver, '.merge-banner')) === "Successfully merged 'feat/y' into 'main'.", { within: 20000 });
    assert.equal(await text(driver, '.merge-dialog-actions'), 'Done');
    assert.equal(git(repo, 'show', 'main:a.txt'), 'one\nfrom the worktree\n');
    await screenshot(driver, 'merge-dialog-success.png');
    await button(driver, 'merge-dialog', 'Done').click();

    // Both sides change the same lines.
    writeFileSync(path.join(wt, 'a.txt'), 'one\nworktree side\n');
    writeFileSync(path.join(wt, 'b.txt'), 'two\nworktree side\n');
    git(wt, 'commit', '-q', '-am', 'worktree side');
    writeFileSync(path.join(repo, 'a.txt'), 'one\nmain side\n');
    writeFileSync(path.join(repo, 'b.txt'), 'two\nmain side\n');
    git(repo, 'commit', '-q', '-am', 'main side');
    await openMerge();
    await waitUntil('ready to merge', async () => button(driver, 'merge-dialog', 'Merge').isEnabled(), { within: 20000 });
    await button(driver, 'merge-dialog', 'Merge').click();
    await waitUntil('the conflict list', async () => (await text(driver, '.merge-conflict-files li')) === 'a.txt\nb.txt', { within: 20000 });
    assert.match(await text(driver, '.merge-banner'), /^Merge conflicts detected when merging 'feat\/y' into 'main'\./);
    await screenshot(driver, 'merge-dialog-conflict.png');
    await button(driver, 'merge-dialog', 'Cancel').click();
    git(repo, 'merge', '--abort');
  });

  test('delete: git refusing keeps everything and says why; deleting with the unmerged branch removes all', { timeout: 120_000 }, async (t) => {
    if (needsSection(t)) return;
    const { driver } = app;
    const wt = path.join(parent, '.worktrees', 'feat-x');
    const openDelete = async () => {
      await driver.actions().contextClick(await rowOf(driver, 'feat/y')).perform();
      await menuItem(driver, 'Delete Worktree').click();
      await waitUntil('the delete question', async () => (await count(driver, '.worktree-delete-dialog')) === 1);
    };

    git(repo, 'worktree', 'lock', '--reason', 'kept for the test', wt);
    const tabs = await count(driver, '.workspace-view');
    await openDelete();
    await button(driver, 'worktree-delete-dialog', 'Delete').click();
    await waitUntil("git's message", async () => (await text(driver, '.worktree-delete-error')).includes('locked working tree'), { within: 20000 });
    await screenshot(driver, 'worktree-delete-refused.png');
    assert.ok(existsSync(wt));
    assert.deepEqual(await rowNames(driver), ['feat/y']);
    assert.equal(await count(driver, '.workspace-view'), tabs);
    await button(driver, 'worktree-delete-dialog', 'Cancel').click();
    git(repo, 'worktree', 'unlock', wt);

    await openDelete();
    await driver.findElement(By.css('.worktree-delete-branch input')).click();
    await waitUntil('the unmerged warning', async () =>
      (await text(driver, '.worktree-delete-warning')) === 'This branch contains changes that were never merged.');
    await button(driver, 'worktree-delete-dialog', 'Delete').click();
    await rowsAre(driver, [], 'the row gone');
    assert.equal(existsSync(wt), false);
    assert.equal(git(repo, 'branch', '--list', 'feat/y').trim(), '');
    assert.deepEqual(await invokeOk(driver, 'list_worktrees', { projectId: 'pw' }), []);
  });
});
