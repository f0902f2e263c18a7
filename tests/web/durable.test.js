// A save counts once the browser has it on disk: the page says when (tidelark.saved()), and a
// browser killed at once after that comes back with the record, as a phone's browser is killed
// after its tab is hidden. A save of an older page, kept in localStorage, moves over once; so does
// a write a page made just before it went (a reload), which localStorage kept for it.
'use strict';
const assert = require('assert');
const {once} = require('events');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {test} = require('node:test');
const {useBrowser, launchBrowser, openPage, play, waitReady, setVisibility, cannot, ENGINE, SITE} =
    require('./support');
const {startServer} = require('../../src/web/serve.js');

const env = useBrowser();
const SAVE_KEY = 'tidelark:/save/player.rec';

// Hiding the page is a save point; resolves with the page's word on it.
async function saveByHiding(page) {
  await setVisibility(page, 'hidden');
  const saved = await page.evaluate(() => tidelark.saved());
  await setVisibility(page, 'visible');
  return saved;
}

test('a save the page acknowledged survives the browser being killed at once, every time',
     {skip: cannot('keptProfile')}, async () => {
       const server = await startServer(SITE, 0);
       const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tidelark-profile-'));
       try {
         for (let run = 1; run <= 21; ++run) {
           const browser = await launchBrowser(ENGINE, {profile});
           const page = await openPage(browser, server.url + '?manual&nosw');
           // What the run before saved is what this one starts from.
           if (run > 1) await play(page, `expect record.COIN == ${run * 100 - 100}`);
           if (run === 21) {
             await browser.close();
             break;
           }
           await play(page, `set COIN ${run * 100}\nframes 1`);
           assert.strictEqual(await saveByHiding(page), true, `run ${run}`);
           const killed = browser.process();
           killed.kill('SIGKILL');
           if (killed.exitCode === null && killed.signalCode === null) await once(killed, 'exit');
         }
       } finally {
         await server.close();
         fs.rmSync(profile, {recursive: true, force: true});
       }
     });

test('a save in localStorage (an older page\'s, or one not yet committed) is moved over',
     async (t) => {
  const page = await env.open(t, 'manual&nosw');
  await play(page, 'set COIN 321\nset LASTUNLOCKSTAGE 9\nframes 1');
  assert.strictEqual(await saveByHiding(page), true);
  const saved = (await page.evaluate(() => tidelark.savesOnDisk()))[SAVE_KEY];
  assert.match(saved || '', /\ni COIN 321\n/);

  // The same origin as an older page left it: the record in localStorage, no database.
  // A plain text file: every engine ends loading it (Firefox shows JSON in a viewer of its own).
  await page.goto(env.url().replace(/\/$/, '') + '/version.txt');
  await page.evaluate((key, bytes) => new Promise((resolve, reject) => {
    const request = indexedDB.deleteDatabase('tidelark');
    request.onsuccess = () => {
      localStorage.setItem(key, bytes);
      resolve();
    };
    request.onerror = request.onblocked = () => reject(new Error('the database stays'));
  }), SAVE_KEY, saved);
  await page.goto(env.url('manual&nosw'));
  await waitReady(page);
  await play(page, 'expect record.COIN == 321\nexpect record.LASTUNLOCKSTAGE == 9');
  assert.strictEqual(await page.evaluate(() => tidelark.saved()), true);
  assert.strictEqual(await page.evaluate((k) => localStorage.getItem(k), SAVE_KEY), null,
                     'moved, not copied');
  assert.strictEqual((await page.evaluate(() => tidelark.savesOnDisk()))[SAVE_KEY], saved);

  assert.deepStrictEqual(page.errors, []);
});
