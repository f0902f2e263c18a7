// In real time the game runs and draws in a worker where the engine can (Chromium and Firefox
// have a 2D OffscreenCanvas and fonts in workers; WPE WebKit 2.38 has not, and the game runs on
// the page as in manual mode). The worker's picture of a frame is the page's own picture of it,
// and the worker still sees the images a frame lacks, so a screen waits for them.
'use strict';
const assert = require('assert');
const {test} = require('node:test');
const {ENGINE, useBrowser, waitInPage} = require('./support');

const DRAWN_BY = {chromium: 'worker', firefox: 'worker', wpe: 'page'};
const NO_WORKER = DRAWN_BY[ENGINE] === 'worker' ? false : `${ENGINE} draws the canvas on the page`;
// Both pictures come from the same engine's rasteriser (they matched exactly here); the title's
// counters drawn without the shipped font differ in 0.18 % of the pixels.
const MAX_SHARE = 0.0005;
const MAX_DELTA = 16;

const env = useBrowser();

// In real time frames keep coming wherever the game runs: in the worker where the engine can
// run it there, on the page with ?noworker.
for (const [query, where] of [['nosw', DRAWN_BY[ENGINE]], ['nosw&noworker', 'page']]) {
  test(`in real time frames keep coming, drawn where the engine can draw them (?${query})`,
       async (t) => {
    const page = await env.open(t, query);
    assert.strictEqual(await page.evaluate(() => tidelark.drawnBy()), where);
    assert.strictEqual(await page.evaluate(() => typeof Module), where === 'page' ? 'object' : 'undefined',
                       'the game\'s code is where the game runs');
    const start = await page.evaluate(() => [tidelark.framesDrawn(), tidelark.ticks()]);
    await waitInPage(page, 'ten more frames drawn and ticks run',
                     (s) => tidelark.framesDrawn() >= s[0] + 10 && tidelark.ticks() >= s[1] + 10,
                     start, 30000);
    if (page.errors) assert.deepStrictEqual(page.errors, []);
  });
}

test('the worker draws a frame of the game as the page draws it, and sees what it lacks',
     {skip: NO_WORKER}, async (t) => {
  const live = await env.open(t, 'nosw&seed=3');
  // The current frame drawn once more, caught on its way to the canvas, with the canvas's
  // picture of it and the draws it lacks once one of its images is taken away.
  const drawn = await live.evaluate(() => tidelark.inspect('frame'));
  assert.ok(drawn.frame && drawn.frame.count > 0, 'a frame was drawn');
  assert.ok(drawn.picture, 'the worker gave its picture');
  assert.ok(drawn.missing > 0, 'a draw of the image taken away counts as missing');

  // The same records drawn by the page's own thread, in a manual page of the same size.
  const here = await env.open(t, 'manual&nosw');
  const share = await here.evaluate(async (d, limit) => {
    const c = TLW.canvas;
    [c.width, c.height] = d.size;
    const textures = TLW.textures;
    TLW.textures = d.textures;
    try {
      TLW.draw(new Float32Array(d.frame.rec), d.frame.count,
               TLW.splitTexts(new Uint8Array(d.frame.texts)), d.frame.clear);
    } finally {
      TLW.textures = textures;
    }
    const mine = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const img = new Image();
    img.src = d.picture;
    await img.decode();
    const other = document.createElement('canvas');
    [other.width, other.height] = d.size;
    const o = other.getContext('2d');
    o.drawImage(img, 0, 0);
    const theirs = o.getImageData(0, 0, other.width, other.height).data;
    let off = 0;
    for (let i = 0; i < mine.length; i += 4) {
      if (Math.abs(mine[i] - theirs[i]) > limit || Math.abs(mine[i + 1] - theirs[i + 1]) > limit ||
          Math.abs(mine[i + 2] - theirs[i + 2]) > limit) off++;
    }
    return off / (mine.length / 4);
  }, drawn, MAX_DELTA);
  assert.ok(share <= MAX_SHARE, `${(share * 100).toFixed(2)} % of the pixels differ`);
  if (live.errors) assert.deepStrictEqual(live.errors, []);
});
