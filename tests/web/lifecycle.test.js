// The page's lifecycle: hiding it saves the record and silences the game, the record survives
// a reload, a refused write keeps the old record, and a second tab plays without saving.
'use strict';
const assert = require('assert');
const {setUp, openPage, play, waitReady, runCases} = require('./support');

const SAVE_KEY = 'tidelark:/save/player.rec';

function setVisibility(page, state) {
  return page.evaluate((s) => {
    Object.defineProperty(document, 'visibilityState', {value: s, configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  }, state);
}

// The audio context changes state a moment after it is asked to; no clock is read here.
function audioState(page, state) {
  return page.waitForFunction((s) => tidelark.audioState() === s, {timeout: 30000}, state);
}

function storedRecord(page) {
  return page.evaluate((k) => localStorage.getItem(k), SAVE_KEY);
}

(async () => {
  const env = await setUp();
  const url = env.server.url + '?manual&nosw';
  let page;
  try {
    await runCases('lifecycle', [
      ['hiding the page saves the record and silences the game', async () => {
        page = await openPage(env.browser, url);
        await page.mouse.click(5, 320);  // a gesture: the sound may start from now on
        await audioState(page, 'running');
        await play(page, 'set COIN 777\nframes 2');
        assert.strictEqual(await storedRecord(page), null, 'nothing saved yet');
        await setVisibility(page, 'hidden');
        assert.match(await storedRecord(page) || '', /\ni COIN 777\n/);
        await audioState(page, 'suspended');
        await setVisibility(page, 'visible');
        await audioState(page, 'running');
        const ops = (await page.evaluate(() => tidelark.audioLog())).map((e) => e.op);
        assert.deepStrictEqual(ops.slice(-2), ['silence', 'sound']);
      }],
      ['the record survives a reload', async () => {
        await page.reload();
        await waitReady(page);
        await play(page, 'expect record.COIN == 777\nexpect stored.COIN == 777');
      }],
      ['a refused write keeps the old record and says so', async () => {
        const before = await storedRecord(page);
        await page.evaluate(() => {
          Storage.prototype.setItem = function () {
            throw new DOMException('full', 'QuotaExceededError');
          };
        });
        await play(page, 'set COIN 5\nframes 1');
        await setVisibility(page, 'hidden');
        assert.strictEqual(await storedRecord(page), before, 'the old record is whole');
        const dump = await play(page, 'dump');
        assert.ok(dump.log.some((l) => l.includes('flush failed')),
                  `the log says the save failed: ${dump.log.join(' | ')}`);
        await page.reload();
        await waitReady(page);
        await play(page, 'expect record.COIN == 777');
      }],
      ['a second tab plays without saving and says so', async () => {
        const second = await openPage(env.browser, url);
        assert.strictEqual(await second.evaluate(() => tidelark.saving), false);
        const shown = await second.$eval('#message', (m) => m.textContent);
        assert.match(shown, /another tab/);
        await play(second, 'set COIN 1\nframes 1');
        await setVisibility(second, 'hidden');
        await play(page, 'expect stored.COIN == 777');
        assert.strictEqual(await page.evaluate(() => tidelark.saving), true);
        await second.close();
      }],
    ]);
  } finally {
    await env.done();
  }
})();
