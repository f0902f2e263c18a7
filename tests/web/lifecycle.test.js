// The page's lifecycle: hiding it saves the record and silences the game, the record survives
// a reload, a refused write keeps the old record, and a second tab plays without saving.
'use strict';
const assert = require('assert');
const {test} = require('node:test');
const {useBrowser, cannot, openBeside, designToClient, play, waitReady, setVisibility} =
    require('./support');

const env = useBrowser();
const SAVE_KEY = 'tidelark:/save/player.rec';

// The audio context changes state a moment after it is asked to; no clock is read here.
function audioState(page, state) {
  return page.waitForFunction((s) => tidelark.audioState() === s, {timeout: 30000}, state);
}

// The record as the browser's disk holds it (undefined: none), once every save so far settled.
async function storedRecord(page) {
  await page.evaluate(() => tidelark.saved());
  return (await page.evaluate(() => tidelark.savesOnDisk()))[SAVE_KEY];
}

// A page whose record holds 777 coins, saved by hiding the page.
async function savedPage(t) {
  const page = await env.open(t, 'manual&nosw');
  await play(page, 'set COIN 777\nframes 2');
  assert.strictEqual(await storedRecord(page), undefined, 'nothing saved yet');
  await setVisibility(page, 'hidden');
  assert.match(await storedRecord(page) || '', /\ni COIN 777\n/);
  await setVisibility(page, 'visible');
  return page;
}

test('hiding the page saves the record and silences the game', async (t) => {
  const page = await env.open(t, 'manual&nosw');
  const at = await designToClient(page, 5, 320);
  await page.mouse.click(at.x, at.y);  // a gesture: the sound may start from now on
  await audioState(page, 'running');
  await play(page, 'set COIN 777\nframes 2');
  assert.strictEqual(await storedRecord(page), undefined, 'nothing saved yet');
  await setVisibility(page, 'hidden');
  assert.match(await storedRecord(page) || '', /\ni COIN 777\n/);
  await audioState(page, 'suspended');
  await setVisibility(page, 'visible');
  await audioState(page, 'running');
  const ops = (await page.evaluate(() => tidelark.audioLog())).map((e) => e.op);
  assert.deepStrictEqual(ops.slice(-2), ['silence', 'sound']);
});

test('the record survives a reload', async (t) => {
  const page = await savedPage(t);
  await page.reload();
  await waitReady(page);
  await play(page, 'expect record.COIN == 777\nexpect stored.COIN == 777');
  assert.deepStrictEqual(page.errors, []);
});

// Hiding the page is a save point; the page comes back visible.
async function saveByHiding(page) {
  await setVisibility(page, 'hidden');
  const saved = await page.evaluate(() => tidelark.saved());
  await setVisibility(page, 'visible');
  await play(page, 'frames 1');
  return saved;
}

test('a refused write keeps the old record and says so until a save works', async (t) => {
  const page = await savedPage(t);
  const before = await storedRecord(page);
  await page.evaluate(() => {
    window.realPut = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function () {
      throw new DOMException('full', 'QuotaExceededError');
    };
  });
  await play(page, 'set COIN 5\nframes 1');
  assert.strictEqual(await saveByHiding(page), false, 'a refused save is not acknowledged');
  assert.strictEqual(await storedRecord(page), before, 'the old record is whole');
  const dump = await play(page, 'dump');
  assert.ok(dump.log.some((l) => l.includes('flush failed')),
            `the log says the save failed: ${dump.log.join(' | ')}`);
  assert.strictEqual(await page.evaluate(() => tidelark.currentNotice),
                     'Tidelark cannot save: disk full');
  assert.match(await page.$eval('#message', (m) => m.textContent), /cannot save: disk full/);
  assert.strictEqual(await saveByHiding(page), false);
  assert.strictEqual(await storedRecord(page), before, 'still refused, still whole');

  // Room again: the next save reaches the disk (the game hears of it after), the one after
  // that is a save like any other and the notice goes.
  await page.evaluate(() => { IDBObjectStore.prototype.put = window.realPut; });
  assert.strictEqual(await saveByHiding(page), true);
  assert.strictEqual(await saveByHiding(page), true);
  assert.match(await storedRecord(page) || '', /\ni COIN 5\n/);
  assert.strictEqual(await page.evaluate(() => tidelark.currentNotice), '');
  await page.reload();
  await waitReady(page);
  await play(page, 'expect record.COIN == 5');
});

test('a second tab plays without saving and says so', {skip: cannot('secondTab')}, async (t) => {
  const page = await savedPage(t);
  const second = await openBeside(page, env.url('manual&nosw'));
  assert.strictEqual(await second.evaluate(() => tidelark.saving), false);
  const shown = await second.$eval('#message', (m) => m.textContent);
  assert.match(shown, /another tab/);
  await play(second, 'set COIN 1\nframes 1');
  await setVisibility(second, 'hidden');
  await play(page, 'expect stored.COIN == 777');
  assert.strictEqual(await page.evaluate(() => tidelark.saving), true);
});
