// When the browser will not give the game more memory, the page's JavaScript never writes through
// the null pointer an allocation then returns: a save read stops the game with a message and
// leaves the save as it was, and a text handed to the game is refused unwritten.
'use strict';
const assert = require('assert');
const {test} = require('node:test');
const {useBrowser, cannot, runScript} = require('./support');

const env = useBrowser();
const SAVE_KEY = 'tidelark:/save/player.rec';
const SAVE = 'not a record, but long enough to reach past the heap\'s first kilobyte. '.repeat(40);

// In the page before its code: the save in place, and the allocator the backends call from
// JavaScript finding no memory from the start.
function noMemoryFromTheStart(key, save) {
  localStorage.setItem(key, save);
  let real = null;
  Object.defineProperty(window, '_malloc', {
    configurable: true,
    get: () => (real ? () => 0 : undefined),
    set: (f) => { real = f; },
  });
}

test('a save with no memory to be read into stops the game and stays as it was',
     {skip: cannot('beforeLoad')}, async (t) => {
  const page = await env.open(t, 'manual&nosw', {
    wait: false,
    beforeLoad: `(${noMemoryFromTheStart})(${JSON.stringify(SAVE_KEY)}, ${JSON.stringify(SAVE)})`,
  });
  await page.waitForFunction(() => window.tidelark && tidelark.messages.length > 0,
                             {timeout: 60000});
  const said = await page.evaluate(() => tidelark.messages.join(' '));
  assert.match(said, /Tidelark stopped: .*no memory to read tidelark:\/save\/player\.rec/);
  // Wherever the page keeps it (a save it had not committed moves to its database), it is whole.
  const kept = await page.evaluate((k) => TLW.savesSettled().then(() => TLW.readSavesOnDisk())
      .then((disk) => disk[k] !== undefined ? disk[k] : localStorage.getItem(k)), SAVE_KEY);
  assert.strictEqual(kept, SAVE);
});

test('a text with no memory for it is refused and the heap is untouched', async (t) => {
  const page = await env.open(t, 'manual&nosw');
  const script = 'frames 1\n' + '# a long script reaches past the heap\'s first kilobyte\n'.repeat(60);
  const outcome = await page.evaluate(async (text) => {
    const before = Array.from(Module.HEAPU8.subarray(0, text.length + 1));
    const real = Module._malloc;
    Module._malloc = () => 0;
    let refused = null;
    try {
      await tidelark.runScript(text);
    } catch (e) {
      refused = String(e.message);
    } finally {
      Module._malloc = real;
    }
    const after = Array.from(Module.HEAPU8.subarray(0, text.length + 1));
    return {refused, same: before.every((b, i) => b === after[i])};
  }, script);
  assert.match(outcome.refused || '', /no memory for a text/);
  assert.ok(outcome.same, 'nothing written at the heap\'s first bytes');
  const result = await runScript(page, script);
  assert.strictEqual(result.status, 'passed', 'the game plays on once memory is there');
  assert.deepStrictEqual(page.errors, []);
});
