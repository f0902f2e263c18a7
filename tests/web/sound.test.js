// Sound in the page: nothing starts before the player's first gesture; after it, effects and
// the music start through Web Audio (the page's log of what started) and the signal is real.
'use strict';
const assert = require('assert');
const {test} = require('node:test');
const {useBrowser, cannot, designToClient, play} = require('./support');

const env = useBrowser();
const TO_A_RUN = 'set FIRSTGIFT true\nframes 10\ntap image=image/menu_play.png\nframes 45\n' +
                 'tap label=1\nframes 60\ntap 500 300\nframes 30\n' +
                 'expect scene_fields.isGameStarted == true\n';

// A click on an empty spot of the canvas: the player's first gesture.
async function gesture(page) {
  const at = await designToClient(page, 5, 320);
  await page.mouse.click(at.x, at.y);
  await page.waitForFunction(() => tidelark.audioState() === 'running', {timeout: 30000});
}

test('before a gesture nothing sounds, though the game asks', {skip: cannot('noGestureYet')},
     async (t) => {
       const page = await env.open(t, 'manual&nosw');
       const dump = await play(page, TO_A_RUN + 'dump');
       const asked = dump.audio.filter((a) => a.op === 'playEffect' || a.op === 'playMusic');
       assert.ok(asked.length >= 2, 'the game asked for sound');
       assert.deepStrictEqual(await page.evaluate(() => tidelark.audioLog()), []);
       assert.notStrictEqual(await page.evaluate(() => tidelark.audioState()), 'running');
     });

test('after a gesture the music asked for before it starts, then the effects', async (t) => {
  const page = await env.open(t, 'manual&nosw');
  await play(page, TO_A_RUN);
  await gesture(page);
  let log = await page.evaluate(() => tidelark.audioLog());
  assert.deepStrictEqual(log.map((e) => [e.op, e.path]), [['music', 'sound/bgm_bubble.wav']],
                         'the music asked for before the gesture starts with it');
  await play(page, 'key back\nframes 2\nexpect scene_fields.isPaused == true\n' +
                   'tap image=image/menu_resume.png\nframes 2');
  log = await page.evaluate(() => tidelark.audioLog());
  const started = log.map((e) => `${e.op} ${e.path}`);
  assert.ok(started.includes('effect sound/button_click.wav'), started.join(', '));
  assert.strictEqual(started.filter((s) => s.startsWith('music')).length, 2,
                     'paused, then resumed from where it was');
  assert.ok(log[log.length - 1].offset >= 0);
});

test('the signal reaches the output', async (t) => {
  const page = await env.open(t, 'manual&nosw');
  await gesture(page);
  await play(page, TO_A_RUN);
  await page.waitForFunction(() => {
    const a = TLW.audio.destination, data = new Float32Array(a.fftSize);
    a.getFloatTimeDomainData(data);
    return data.some((v) => Math.abs(v) > 1e-4);
  }, {timeout: 30000});
});
