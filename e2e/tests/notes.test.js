// Notes as a user keeps them: a notes window with its board and categories,
// rich text that survives a restart, attachments by paste, picker and drop,
// two windows in step, moves that cannot lose a note, and notes sent to an
// agent running in a pane.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { after, before, describe, test } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import {
  count, Fixture, invokeOk, keyOnWindow, reloadPage, saveTermsAccepted, screenshot, sleep, switchToWindow, text,
  waitUntil, xdotool,
} from '../pages.js';

const PANE = '0f8fad5b-d9cb-469f-a165-70867728950e';
const SILENT_PANE = '1c6e2a7d-3b5f-4e8a-9d0c-2f4b6a8c0e1d';

/** A PNG of this size in pixels, its pixels from a seed (noise does not compress: the file stays large). */
function png(width, height, seed = 1) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buf) => {
    let c = 0xffffffff;
    for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length);
    head.write(type, 4);
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc(Buffer.concat([head.subarray(4), data])));
    return Buffer.concat([head, data, tail]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;
  ihdr[9] = 2;
  const raw = Buffer.alloc((width * 3 + 1) * height);
  let x = seed;
  for (let i = 0; i < raw.length; i++) {
    if (i % (width * 3 + 1) === 0) continue;
    x = (x * 1103515245 + 12345) >>> 0;
    raw[i] = x >>> 24;
  }
  return Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw, { level: 0 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

/** Width and height of a PNG file. */
const pngSize = (bytes) => [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];

function project(id, name, rootPath, pane) {
  const now = new Date().toISOString();
  return { id, name, rootPath, terminalMode: 'embedded', layout: { root: { type: 'pane', ...pane } }, createdAt: now, updatedAt: now };
}

/** Opens a notes window (for a project when given) and makes it current; resolves with its label. */
async function openNotesWindow(driver, projectId) {
  const before = new Set(await driver.getAllWindowHandles());
  await invokeOk(driver, 'create_notes_window', projectId ? { projectId } : {});
  await waitUntil('the new window', async () => (await driver.getAllWindowHandles()).some((h) => !before.has(h)));
  const handle = (await driver.getAllWindowHandles()).find((h) => !before.has(h));
  await driver.switchTo().window(handle);
  await waitUntil('the notes board', async () => (await count(driver, '.notes-panel')) === 1, { within: 20000 });
  return driver.executeScript('return window.__SHELL__.label');
}

/**
 * Presses a button through the page: WebDriver's own click at times never
 * answers while a note's editor is being built.
 */
const press = (driver, css) => driver.executeScript((c) => document.querySelector(c).click(), css);

const cards = (driver) => count(driver, '.notes-panel .note-card');

const NOTES_TITLE = 'Notes - QuillPane';

/** The board id of the new, empty note whose editor has the focus, once it has. */
const focusedNewCard = (driver) =>
  waitUntil('a focused new card', () =>
    driver.executeScript('const e = document.activeElement; return e?.classList.contains("tiptap") && !e.textContent && e.closest(".note-card").dataset.noteId'),
  );

describe('notes', () => {
  const fixture = new Fixture();
  const dataHome = fixture.folder('quillpane-notes-');
  const home = fixture.folder('quillpane-notes-home-');
  const bin = fixture.folder('quillpane-notes-bin-');
  const work = fixture.folder('quillpane-notes-work-');
  let app;
  const imagesDir = () => path.join(dataHome, 'com.ferroglen.quillpane', 'note-images');

  before(async () => {
    // The fake agents, named after agents, started through "#!/usr/bin/env python3".
    for (const name of ['claude', 'aider']) copyFileSync(path.resolve(import.meta.dirname, '../tools/fake_agent.py'), path.join(bin, name));
    execFileSync('chmod', ['+x', path.join(bin, 'claude'), path.join(bin, 'aider')]);
    fixture.shellsAt(home);
    fixture.setEnv({ PATH: `${bin}:${process.env.PATH}` });
    writeFileSync(path.join(home, '.bash_profile'), `export PATH="${bin}:$PATH"\nPS1='$ '\n`);
    app = await fixture.launch({ dataHome });
  });
  after(() => fixture.tearDown());

  async function restart() {
    await app.close();
    app = await fixture.launch({ dataHome });
  }

  test('a note with a heading, a task list, a table and code reads back the same after a restart', { timeout: 240_000 }, async () => {
    let { driver } = app;
    await openNotesWindow(driver);
    await press(driver, '.notes-panel-add-btn');
    await waitUntil('the new note', async () => (await count(driver, '.note-card .tiptap')) === 1);
    const editor = await driver.findElement(By.css('.note-card .tiptap'));
    await driver.wait(async () => driver.executeScript('return document.activeElement?.classList.contains("tiptap")'), 5000);
    await editor.sendKeys('# Plan', Key.ENTER, '[ ] ', 'buy milk', Key.ENTER, Key.ENTER, '```js ', 'let x = 1;');
    await editor.sendKeys(Key.ARROW_DOWN, Key.ARROW_DOWN);
    // The table comes from the toolbar over a selection.
    await editor.sendKeys(Key.ENTER, 'cells', Key.chord(Key.SHIFT, Key.HOME));
    await waitUntil('the toolbar', async () => (await count(driver, '.tiptap-bubble-toolbar [title="Insert Table"]')) === 1);
    await driver.findElement(By.css('.tiptap-bubble-toolbar [title="Insert Table"]')).click();
    await editor.sendKeys('Head');
    await driver.findElement(By.css('.notes-panel-search-input')).click();
    const stored = async () => {
      const config = await invokeOk(driver, 'notes_get_config');
      return config.unassignedNotes[0]?.content ?? '';
    };
    const markdown = await waitUntil('the note saved', async () => {
      const content = await stored();
      return /\| Head/.test(content) && content;
    });
    assert.match(markdown, /^# Plan\n/);
    assert.match(markdown, /- \[ \] buy milk/);
    assert.match(markdown, /```js\nlet x = 1;\n```/);
    assert.match(markdown, /\| --- \| --- \| --- \|/);
    await screenshot(driver, 'notes-rich-text.png');

    await restart();
    driver = app.driver;
    assert.equal(await stored(), markdown);
    await openNotesWindow(driver);
    await waitUntil('the note shown', async () => (await count(driver, '.note-card .tiptap table')) === 1);
    assert.equal(await text(driver, '.note-card .tiptap h1'), 'Plan');
    assert.equal(await count(driver, '.note-card .tiptap ul[data-type="taskList"] li'), 1);
    assert.equal(await text(driver, '.note-card .tiptap pre code'), 'let x = 1;');
  });

  test('the board with categories: chips filter the notes, a card shows its values', { timeout: 90_000 }, async () => {
    const { driver } = app;
    await invokeOk(driver, 'save_project', { config: project('p-web', 'Web', work, { id: PANE }) });
    await reloadPage(driver);
    await waitUntil('the board', async () => (await count(driver, '.notes-panel')) === 1);
    for (const content of ['# Login bug\nfails on empty password', 'Refactor the parser', 'Snippet: curl flags']) {
      await press(driver, '.notes-panel-add-btn');
      const id = await focusedNewCard(driver);
      await driver.findElement(By.css(`[data-note-id="${id}"] .tiptap`)).sendKeys(...content.split('\n').flatMap((line, i) => (i ? [Key.ENTER, line] : [line])));
      // The category picker: priority and type.
      await driver.findElement(By.css(`[data-note-id="${id}"] .note-card-category-dot`)).click();
      const values = content.startsWith('#') ? ['High', 'Bug'] : content.startsWith('Ref') ? ['Medium', 'Refactoring'] : ['Low', 'Snippet'];
      for (const label of values)
        await driver.findElement(By.xpath(`//button[contains(@class,'note-card-category-item')][span[text()='${label}']]`)).click();
      await driver.findElement(By.css('.notes-panel-search-input')).click();
    }
    await waitUntil('four cards', async () => (await cards(driver)) === 4);
    await driver.findElement(By.xpath("//button[contains(@class,'notes-panel-category-chip')][contains(.,'Bug')]")).click();
    await waitUntil('the filter', async () => (await cards(driver)) === 1);
    assert.match(await text(driver, '.note-card .tiptap'), /Login bug/);
    await driver.findElement(By.css('.notes-panel-category-clear')).click();
    await waitUntil('all notes again', async () => (await cards(driver)) === 4);
    await screenshot(driver, 'notes-board-categories.png');
  });

  test('attachments: a pasted image, a 10 MB pasted image, the picker and a drop from the desktop', { timeout: 180_000 }, async () => {
    const { driver } = app;
    const card = await driver.findElement(By.css('.note-card'));
    const id = await card.getAttribute('data-note-id');
    const attachmentsOf = async () =>
      (await invokeOk(driver, 'notes_get_config')).unassignedNotes.concat(
        ...(await invokeOk(driver, 'list_projects')).map((p) => p.notes ?? []),
      ).find((n) => id.endsWith(n.id))?.attachments ?? [];

    // A pasted image: the clipboard holds it, the page's paste carries no file.
    const small = path.join(work, 'small.png');
    writeFileSync(small, png(64, 48, 7));
    const pasteImage = async (file) => {
      const clip = spawn('xclip', ['-selection', 'clipboard', '-t', 'image/png', '-i', file], { stdio: 'ignore' });
      await sleep(300);
      const editor = await driver.findElement(By.css(`[data-note-id="${id}"] .tiptap`));
      await editor.click();
      keyOnWindow(NOTES_TITLE, 'ctrl+v');
      return clip;
    };
    let clip = await pasteImage(small);
    await waitUntil('the pasted image', async () => (await attachmentsOf()).length === 1, { within: 15000 });
    clip.kill();
    const first = (await attachmentsOf())[0];
    assert.equal(first.mimeType, 'image/png');
    assert.equal(path.dirname(first.filePath), imagesDir());
    assert.deepEqual(pngSize(readFileSync(first.filePath)), [64, 48]);

    // Ten megabytes of image through the bridge.
    const big = path.join(work, 'big.png');
    writeFileSync(big, png(1900, 1840, 3));
    assert.ok(statSync(big).size >= 10_000_000, `${statSync(big).size} bytes`);
    clip = await pasteImage(big);
    const started = performance.now();
    await waitUntil('the 10 MB image', async () => (await attachmentsOf()).length === 2, { within: 90000, every: 500 });
    console.log(`10 MB image pasted and stored in ${performance.now() - started} ms (load ${os.loadavg()[0].toFixed(1)})`);
    clip.kill();
    assert.deepEqual(pngSize(readFileSync((await attachmentsOf())[1].filePath)), [1900, 1840]);

    // The picker: the native file dialog, driven by keys.
    const doc = path.join(work, 'spec.pdf');
    writeFileSync(doc, '%PDF-1.4\n');
    await driver.findElement(By.css(`[data-note-id="${id}"] .note-card-attach-btn`)).click();
    await driver.findElement(By.css(`[data-note-id="${id}"] .note-card-attachment-browse`)).click();
    await sleep(1500);
    keyOnWindow('Attach files', 'ctrl+l');
    xdotool('type', '--delay', '20', doc);
    // The location field completes what is typed a moment later; Return before that is lost.
    await sleep(1000);
    xdotool('key', 'Return');
    await waitUntil('the picked file', async () => (await attachmentsOf()).length === 3, { within: 20000 });
    const picked = (await attachmentsOf())[2];
    assert.deepEqual([picked.fileName, picked.mimeType], ['spec.pdf', 'application/pdf']);

    // A drop from another application onto the card.
    const dropped = path.join(work, 'dropped.txt');
    writeFileSync(dropped, 'dropped');
    const rect = await driver.executeScript(
      (i) => {
        const r = document.querySelector(`[data-note-id="${i}"]`).getBoundingClientRect();
        return { x: Math.round(r.left + r.width / 2 + window.screenX), y: Math.round(r.top + r.height / 2 + window.screenY) };
      },
      id,
    );
    const source = spawn('/usr/bin/python3', [path.resolve(import.meta.dirname, '../tools/drag_source.py'), '1400', '100', dropped], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    try {
      await new Promise((resolve, reject) => {
        source.stdout.once('data', resolve);
        source.once('exit', reject);
      });
      xdotool('mousemove', '1480', '160');
      xdotool('mousedown', '1');
      for (const [x, y] of [[1470, 160], [1400, 200], [rect.x + 40, rect.y], [rect.x, rect.y], [rect.x + 2, rect.y + 1]]) {
        xdotool('mousemove', String(x), String(y));
        await sleep(150);
      }
      xdotool('mouseup', '1');
      await waitUntil('the dropped file', async () => (await attachmentsOf()).length === 4, { within: 20000 });
    } finally {
      source.kill();
    }
    assert.equal(readFileSync((await attachmentsOf())[3].filePath, 'utf8'), 'dropped');
    assert.ok(readdirSync(imagesDir()).length >= 4);
    await waitUntil('the thumbnails', async () => (await count(driver, `[data-note-id="${id}"] .note-card-attachment-thumb`)) === 2);
    await screenshot(driver, 'notes-editor-attachment.png');
  });

  test('two windows stay in step; a bulk delete of three notes stays deleted after a restart', { timeout: 120_000 }, async () => {
    let { driver } = app;
    const first = await driver.executeScript('return window.__SHELL__.label');
    const before = await cards(driver);
    const second = await openNotesWindow(driver);
    await press(driver, '.notes-panel-add-btn');
    const added = await focusedNewCard(driver);
    await driver.findElement(By.css(`[data-note-id="${added}"] .tiptap`)).sendKeys('from the second window');
    await switchToWindow(driver, first);
    await waitUntil('the note in the first window', async () => /from the second window/.test(await text(driver, '.note-card .tiptap')));
    assert.equal(await cards(driver), before + 1);

    await switchToWindow(driver, second);
    await driver.findElement(By.css('.notes-panel-filter-btn[title="Select notes"]')).click();
    const ids = await driver.executeScript(() => [...document.querySelectorAll('.note-card')].slice(0, 3).map((c) => c.dataset.noteId));
    for (const id of ids) await driver.findElement(By.css(`[data-note-id="${id}"]`)).click();
    assert.equal(await text(driver, '.bulk-action-count'), '3 selected');
    await driver.findElement(By.css('.bulk-action-delete')).click();
    await sleep(800);
    keyOnWindow('Delete Notes', 'Return');
    await waitUntil('three fewer notes', async () => (await cards(driver)) === before - 2);

    await restart();
    driver = app.driver;
    await openNotesWindow(driver);
    await waitUntil('the board', async () => (await cards(driver)) === before - 2);
    const shown = await driver.executeScript(() => [...document.querySelectorAll('.note-card')].map((c) => c.dataset.noteId));
    for (const id of ids) assert.ok(!shown.includes(id), `${id} came back`);
  });

  test('moving a note to a project deleted meanwhile leaves it where it was', { timeout: 90_000 }, async () => {
    const { driver } = app;
    await invokeOk(driver, 'save_project', { config: project('p-gone', 'Gone', work, { id: SILENT_PANE }) });
    await reloadPage(driver);
    await waitUntil('the board', async () => (await cards(driver)) > 0);
    const id = await driver.executeScript(() => document.querySelector('.note-card').dataset.noteId);
    await driver.findElement(By.css(`[data-note-id="${id}"] .note-card-project-badge`)).click();
    // Another window deletes the project; this one has not heard of it yet.
    await invokeOk(driver, 'delete_project', { id: 'p-gone' });
    await driver.findElement(By.xpath("//button[contains(@class,'note-card-assign-item')][contains(.,'Gone')]")).click();
    await sleep(1500);
    const ids = await driver.executeScript(() => [...document.querySelectorAll('.note-card')].map((c) => c.dataset.noteId));
    assert.ok(ids.includes(id), 'the note left its place');
    const projects = await invokeOk(driver, 'list_projects');
    assert.ok(!projects.some((p) => p.id === 'p-gone'), 'the deleted project came back');
  });

  test('a note sent to an agent shows Sending..., Running, Done; a silent agent shows No response', { timeout: 150_000 }, async () => {
    let { driver } = app;
    await switchToWindow(driver, 'main');
    await saveTermsAccepted(driver);
    const agents = project('p-agent', 'Agents', work, { id: PANE });
    agents.layout = {
      root: {
        type: 'split', id: 'split', direction: 'vertical', ratio: 0.5,
        children: [{ type: 'pane', id: PANE, command: 'claude' }, { type: 'pane', id: SILENT_PANE, command: 'aider' }],
      },
    };
    agents.notes = [
      { id: 'n-talk', content: 'Explain the parser', createdAt: agents.createdAt, updatedAt: agents.createdAt },
      { id: 'n-silent', content: 'Are you there?', createdAt: agents.createdAt, updatedAt: agents.createdAt },
    ];
    await invokeOk(driver, 'save_project', { config: agents });
    await invokeOk(driver, 'save_workspaces', { data: { workspaces: [{ id: 'tab-a', projectId: 'p-agent', isActive: true }], activeWorkspaceId: 'tab-a' } });
    await reloadPage(driver);
    // Each pane's command runs when the user starts it.
    await waitUntil('both shells', async () => {
      const screens = await driver.executeScript(() => [...document.querySelectorAll('.xterm-rows')].map((e) => e.textContent));
      return screens.length === 2 && screens.every((t) => t.includes('$'));
    }, { within: 30000 });
    // The run buttons show on hover only.
    await driver.executeScript(() => document.querySelectorAll('.pane-command-run').forEach((b) => b.click()));
    const foreground = async (pane) => (await invokeOk(driver, 'pty_get_all_foreground_processes'))[`p-agent-${pane}`];
    await waitUntil('both agents running', async () => (await foreground(PANE)) === 'claude' && (await foreground(SILENT_PANE)) === 'aider', { within: 30000, every: 300 });

    await openNotesWindow(driver, 'p-agent');
    const status = (note) => text(driver, `[data-note-id="builtin:p-agent:${note}"] .note-card-execution-status`);
    const agentButton = (note) => driver.findElement(By.css(`[data-note-id="builtin:p-agent:${note}"] .note-card-agent-dropdown-item, [data-note-id="builtin:p-agent:${note}"] .note-card-agent-btn`));
    const send = async (note, agent) => {
      const card = By.css(`[data-note-id="builtin:p-agent:${note}"]`);
      await waitUntil(`the card ${note}`, async () => (await driver.findElements(card)).length === 1);
      // A card's buttons show while the pointer is over it.
      await driver.actions().move({ origin: await driver.findElement(card) }).perform();
      await (await agentButton(note)).click();
      const entry = By.xpath(`//button[contains(@class,'note-card-agent-dropdown-item')][contains(.,'${agent}')]`);
      await waitUntil(`the ${agent} entry`, async () => (await driver.findElements(entry)).length > 0);
      await driver.findElement(entry).click();
    };
    await send('n-talk', 'Claude');
    const seen = new Set();
    await waitUntil('Done', async () => {
      const now = await status('n-talk');
      seen.add(now);
      return now === 'Done';
    }, { within: 30000, every: 50 });
    assert.ok(seen.has('Running'), [...seen].join(', '));
    await screenshot(driver, 'notes-agent-done.png');

    await send('n-silent', 'Aider');
    await waitUntil('Sending...', async () => (await status('n-silent')) === 'Sending...');
    await sleep(25000);
    assert.equal(await status('n-silent'), 'Sending...');
    await waitUntil('No response', async () => (await status('n-silent')) === 'No response', { within: 15000 });
  });

  test('a notes window of a project open nowhere else opens a project window from its tab', { timeout: 90_000 }, async () => {
    const { driver } = app;
    await switchToWindow(driver, 'main');
    await invokeOk(driver, 'save_project', { config: project('p-solo', 'Solo', work, { id: SILENT_PANE }) });
    await openNotesWindow(driver, 'p-solo');
    await reloadPage(driver);
    await waitUntil('the board', async () => (await count(driver, '.notes-panel')) === 1);
    const soloTab = "//*[contains(concat(' ', @class, ' '), ' notes-tab ')][.//span[text()='Solo']]";
    // The board draws its tabs once it has read which are open.
    await waitUntil('the Solo tab', async () => (await driver.findElements(By.xpath(soloTab))).length === 1);
    await driver.findElement(By.xpath(soloTab)).click();
    const button = await driver.findElement(By.xpath("//*[contains(concat(' ', @class, ' '), ' notes-tab ')][.//span[text()='Solo']]//button[contains(@class,'notes-tab-status')]"));
    assert.equal(await button.getAttribute('title'), 'Open project in new window');
    await button.click();
    await switchToWindow(driver, (l) => l.startsWith('project-'));
  });
});
