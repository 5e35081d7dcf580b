import assert from 'node:assert/strict';
import { existsSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { inPage, launch } from '../harness.js';
import { invoke } from '../pages.js';

describe('store', () => {
  let app;
  before(async () => {
    app = await launch();
  });
  after(async () => {
    await app?.close();
  });

  test('a saved project lists with its unknown keys', async () => {
    const project = {
      id: 'e2e-project',
      name: 'E2E',
      rootPath: '/tmp/e2e',
      terminalMode: 'embedded',
      layout: { version: 2, root: { type: 'pane', id: 'a' } },
      createdAt: '2024-01-01T00:00:00.000Z',
      updatedAt: '2024-01-02T00:00:00.000Z',
      starred: true,
      notes: [{ id: 'e2e-note', content: 'hello', createdAt: 'c', updatedAt: 'u' }],
      pinnedServers: [
        { id: 'e2e-server', url: 'http://localhost:5173', hostname: 'localhost', port: 5173, pinnedAt: 't' },
      ],
      zFlag: true,
      accent: { hue: 210, tags: ['a', 'b'] },
    };
    const got = await inPage(
      app.driver,
      async (config) => {
        await window.__SHELL__.invoke('save_project', { config });
        const projects = await window.__SHELL__.invoke('list_projects');
        // Key order is read here: the driver's own transport does not keep it.
        return projects.map((p) => ({ record: p, keys: Object.keys(p) }));
      },
      project,
    );
    assert.equal(got.ok, true, got.error);
    const entry = got.value.find((p) => p.record.id === 'e2e-project');
    assert.ok(entry, JSON.stringify(got.value));
    assert.deepEqual(entry.record, {
      ...project,
      notes: [{ ...project.notes[0], attachments: [], categoryValues: {}, starred: false }],
    });
    // Named keys first in their order, then the further keys in key order.
    assert.deepEqual(entry.keys, [
      'id', 'name', 'rootPath', 'terminalMode', 'layout', 'createdAt', 'updatedAt', 'starred', 'notes',
      'pinnedServers', 'accent', 'zFlag',
    ]);
  });

  test('image bytes outside 0-255 are refused and no file is written', async () => {
    const folder = path.join(app.dataHome, 'com.ferroglen.quillpane', 'note-images');
    const before = existsSync(folder) ? readdirSync(folder) : [];
    const got = await invoke(app.driver, 'notes_save_image', { data: [0, 255, 256], mimeType: 'image/png' });
    assert.equal(got.ok, false);
    assert.match(got.error, /^invalid args `data` for command `notes_save_image`: /);
    const afterwards = existsSync(folder) ? readdirSync(folder) : [];
    assert.deepEqual(afterwards, before);
  });
});
