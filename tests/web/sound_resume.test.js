// Sound on a phone's browser: the page declares its audio session as playback, and when the phone
// takes the sound away (an interruption, or the system suspending it) the player's next touch or
// click brings it back. A stand-in audio context plays the phone: the real context underneath,
// taken away on the test's word, and given back only by a resume asked inside an event that lets
// a page start sound (the end of a touch, a mouse press, a key), as phones' browsers do.
'use strict';
const assert = require('assert');
const {test} = require('node:test');
const {useBrowser, cannot, designToClient} = require('./support');

const env = useBrowser();
const PHONE = {width: 844, height: 390, deviceScaleFactor: 1};

function standIn() {
  const Real = window.AudioContext;
  const letsSoundStart = new Set(['touchend', 'mousedown', 'keydown', 'click', 'pointerup']);
  Object.defineProperty(navigator, 'audioSession', {value: {type: 'auto'}, configurable: true});
  window.AudioContext = class extends Real {
    constructor(...args) {
      super(...args);
      this.sessionAtBirth = navigator.audioSession.type;
      this.taken = null;
      this.resumedIn = [];
      window.standIn = this;
    }
    get state() {
      return this.taken || super.state;
    }
    resume() {
      const during = window.event ? window.event.type : null;
      this.resumedIn.push(during);
      if (this.taken && !letsSoundStart.has(during))
        return Promise.reject(new DOMException('not in a gesture', 'NotAllowedError'));
      this.taken = null;
      return super.resume();
    }
    take(kind) {
      this.taken = kind;
      return super.suspend().then(() => this.dispatchEvent(new Event('statechange')));
    }
  };
}

// The real context underneath runs: its clock moves on.
async function clockRuns(page) {
  const at = await page.evaluate(() => standIn.currentTime);
  await page.waitForFunction((t) => standIn.currentTime > t, {timeout: 30000}, at);
}

function stateIs(page, state) {
  return page.waitForFunction((s) => tidelark.audioState() === s, {timeout: 30000}, state);
}

// A page of test t's own on a phone held sideways, the stand-in in place before the page's code.
function openPhonePage(t) {
  return env.open(t, 'manual&nosw', {beforeLoad: standIn, viewport: PHONE, touch: true});
}

// The stand-in goes in before the page's code; the phone's touches are real touch events.
const skip = cannot('beforeLoad') || cannot('touch');

test('the audio session is playback before the sound is made', {skip}, async (t) => {
  const page = await openPhonePage(t);
  assert.strictEqual(await page.evaluate(() => standIn.sessionAtBirth), 'playback');
});

for (const [kind, how] of [['interrupted', 'touch'], ['suspended', 'touch'],
                           ['suspended', 'click']]) {
  test(`sound taken away (${kind}) comes back on the next ${how}`, {skip}, async (t) => {
    const page = await openPhonePage(t);
    const spot = await designToClient(page, 20, 320);  // open water on the title
    const press = () => (how === 'touch' ? page.touchscreen.tap(spot.x, spot.y)
                                          : page.mouse.click(spot.x, spot.y));
    await press();
    await stateIs(page, 'running');
    await page.evaluate((k) => standIn.take(k), kind);
    await stateIs(page, kind);
    await press();
    await stateIs(page, 'running');
    assert.strictEqual(await page.evaluate(() => standIn.taken), null,
                       'given back by a resume inside the gesture');
    await clockRuns(page);
    assert.deepStrictEqual(page.errors, []);
  });
}

test('a hidden page stays silent whatever is pressed', {skip}, async (t) => {
  const page = await openPhonePage(t);
  const spot = await designToClient(page, 20, 320);
  await page.touchscreen.tap(spot.x, spot.y);
  await stateIs(page, 'running');
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await stateIs(page, 'suspended');
  const before = await page.evaluate(() => standIn.resumedIn.length);
  await page.touchscreen.tap(spot.x, spot.y);
  await page.mouse.click(spot.x, spot.y);
  assert.strictEqual(await page.evaluate(() => standIn.resumedIn.length), before,
                     'no resume asked while the game is hidden');
  assert.strictEqual(await page.evaluate(() => tidelark.audioState()), 'suspended');
});
