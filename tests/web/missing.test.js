// What the browser lacks is said clearly: without Web Audio the game plays silently, without
// storage it plays without saving, without WebAssembly it does not start and says why.
'use strict';
const assert = require('assert');
const {test} = require('node:test');
const {useBrowser, cannot, play, waitReady} = require('./support');

const env = useBrowser();
const BEFORE_LOAD = {skip: cannot('beforeLoad')};

// A page of test t's own where take(window) ran before any of the page's own code.
const pageWithout = (t, take) => env.open(t, 'manual&nosw', {beforeLoad: take, wait: false});

function message(page) {
  return page.$eval('#message', (m) => (m.style.display === 'block' ? m.textContent : ''));
}

test('no Web Audio: a message, and the game plays silently', BEFORE_LOAD, async (t) => {
  const page = await pageWithout(t, () => {
    delete window.AudioContext;
    delete window.webkitAudioContext;
  });
  await waitReady(page);
  assert.match(await message(page), /no Web Audio/);
  await play(page, 'frames 10\ntap image=image/menu_play.png\nframes 45\n' +
                   'expect scene == SceneStageSelect');
  assert.strictEqual(await page.evaluate(() => tidelark.audioState()), 'none');
});

// A browser without IndexedDB, and one that has it but refuses to open it (a private window).
const NO_STORAGE = [
  ['none at all', () => {
    Object.defineProperty(window, 'indexedDB', {
      get() { throw new DOMException('denied', 'SecurityError'); },
    });
  }],
  ['none it will open', () => {
    IDBFactory.prototype.open = function () { throw new DOMException('denied', 'SecurityError'); };
  }],
];
for (const [what, take] of NO_STORAGE) {
  test(`no storage (${what}): a message, and the game plays without saving`, BEFORE_LOAD,
       async (t) => {
         const page = await pageWithout(t, take);
         await waitReady(page);
         assert.match(await message(page), /will not be saved/);
         assert.doesNotMatch(await message(page), /another tab/);
         const dump = await play(page, 'set COIN 40\nframes 2\nbackground\nforeground\n' +
                                       'frames 1\nexpect record.COIN == 40\ndump');
         assert.ok(dump.log.includes('web: the browser keeps no storage; playing without saving'),
                   dump.log.join(' | '));
         assert.strictEqual(await page.evaluate(() => tidelark.saved()), false);
       });
}

test('no WebAssembly: the page says so and does not start', BEFORE_LOAD, async (t) => {
  const page = await pageWithout(t, () => { delete window.WebAssembly; });
  await page.waitForFunction(() => window.tidelark && tidelark.messages.length > 0);
  assert.match(await message(page), /no WebAssembly/);
  const started = await page.evaluate(() => tidelark.ready.then(() => true, () => false));
  assert.strictEqual(started, false);
});
