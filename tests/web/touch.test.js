// A phone held sideways: the canvas fills the screen's height, its pixels at the device's density
// up to 1.5 times the art's 1024 x 640 (more costs frames and shows nothing sharper), and real
// touches tap PLAY and a stage and start a run; the back key pauses it; a new size
// draws the frame again.
'use strict';
const assert = require('assert');
const {test} = require('node:test');
const {useBrowser, cannot, play, nodeCentre, designToClient} = require('./support');

const PHONE = {width: 844, height: 390, deviceScaleFactor: 3};
const SMALLER = {width: 740, height: 360, deviceScaleFactor: 3};
const BUDGET = 1.5 * 1024 * 640;

// The backing size a canvas of cssW x cssH gets at this density: the density, or less when that
// would pass the budget.
function backing(cssW, cssH, density) {
  const scale = Math.min(density, Math.sqrt(BUDGET / (cssW * cssH)));
  return [Math.round(cssW * scale), Math.round(cssH * scale)];
}

const env = useBrowser();
const ON_A_PHONE = {skip: cannot('touch')};
const phone = (t) => env.open(t, 'manual&nosw', {viewport: PHONE, touch: true});

test('a low-density screen gets its full density', ON_A_PHONE, async (t) => {
  const page = await env.open(t, 'manual&nosw',
                              {viewport: {...PHONE, deviceScaleFactor: 1.5}, touch: true});
  assert.deepStrictEqual(await page.$eval('#game', (c) => [c.width, c.height]), [936, 585]);
});

test('the canvas keeps 1024:640, centred, its pixels within the budget', ON_A_PHONE, async (t) => {
  const page = await phone(t);
  const box = await page.evaluate(() => {
    const c = document.getElementById('game'), b = c.getBoundingClientRect();
    return {left: b.left, top: b.top, width: b.width, height: b.height, backW: c.width,
            backH: c.height, scroll: document.scrollingElement.scrollHeight,
            water: getComputedStyle(document.body).backgroundColor};
  });
  assert.deepStrictEqual([box.width, box.height], [624, 390]);
  assert.strictEqual(box.left, (PHONE.width - 624) / 2);
  assert.deepStrictEqual([box.backW, box.backH], backing(624, 390, 3));
  assert.ok(box.backW > 1024, `sharper than the art at least: ${box.backW} x ${box.backH}`);
  assert.ok(box.scroll <= PHONE.height, 'the page does not scroll');
  assert.strictEqual(box.water, 'rgb(52, 140, 196)', 'the open water around the game');
});

test('tapping PLAY and a stage, a touch starts the run, back pauses it', ON_A_PHONE, async (t) => {
  const page = await phone(t);
  let dump = await play(page, 'set FIRSTGIFT true\nframes 10\ndump');
  let at = await nodeCentre(page, dump, 'image/menu_play.png');
  await page.touchscreen.touchStart(at.x, at.y);
  await play(page, 'frames 1');
  await page.touchscreen.touchEnd();
  dump = await play(page, 'frames 45\nexpect scene == SceneStageSelect\ndump');
  at = await nodeCentre(page, dump, '1');
  await page.touchscreen.tap(at.x, at.y);
  await play(page, 'frames 60\nexpect scene == SceneGame\n' +
                   'expect scene_fields.isGameStarted == false');
  at = await designToClient(page, 500, 300);
  await page.touchscreen.touchStart(at.x, at.y);
  await play(page, 'frames 5\nexpect scene_fields.isGameStarted == true\n' +
                   'expect scene_fields.isTouching == true');
  await page.touchscreen.touchEnd();
  await play(page, 'frames 1\nexpect scene_fields.isTouching == false');
  await page.keyboard.press('Escape');
  await play(page, 'frames 2\nexpect scene_fields.isPaused == true');
  assert.deepStrictEqual(page.errors, []);
});

test('a new window size resizes the canvas and draws the frame again at once', ON_A_PHONE,
     async (t) => {
       const page = await phone(t);
       // Only scripts step frames here, so nothing but the resize itself can draw.
       await page.setViewport({...SMALLER, hasTouch: true, isMobile: true});
       await page.waitForFunction((w, h) => {
         const c = document.getElementById('game');
         return c.width === w && c.height === h;
       }, {timeout: 60000}, ...backing(576, 360, 3));
       const lit = await page.evaluate(() => {
         const c = document.getElementById('game'), ctx = c.getContext('2d');
         let count = 0;
         for (let i = 1; i < 8; ++i) {
           for (let j = 1; j < 8; ++j) {
             const p = ctx.getImageData(c.width * i / 8, c.height * j / 8, 1, 1).data;
             if (p[0] + p[1] + p[2] > 0) ++count;
           }
         }
         return count;
       });
       assert.ok(lit > 0, 'the resized canvas is blank');
       assert.deepStrictEqual(page.errors, []);
     });
