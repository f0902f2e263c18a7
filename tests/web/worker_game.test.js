// In real time the whole game runs in a worker where the engine can draw there (Chromium and
// Firefox; WPE WebKit 2.38 runs it on the page): the page's own thread has no game code, yet the
// game ticks (on the worker's own clock), a press on the canvas lands, its sound plays on the
// page, whatever covers the game pauses a run in progress before another tick, the close button
// shows the game closed, and a second tab takes the saving over when the first closes.
'use strict';
const assert = require('assert');
const {test} = require('node:test');
const {ENGINE, cannot, useBrowser, openBeside, play, nodeCentre, designToClient, setVisibility,
       waitReady, waitInPage} = require('./support');

const IN_WORKER = {chromium: true, firefox: true};
const NOT_HERE = IN_WORKER[ENGINE] ? false : `${ENGINE} runs the game on the page`;
const LANDSCAPE = {width: 915, height: 412};

const env = useBrowser();
const open = (t, options = {}) => env.open(t, 'nosw', {viewport: LANDSCAPE, ...options});
const dumpNow = (page) => page.evaluate(() => tidelark.inspect('dump'));
// The worker's ticks so far and its dump, from one moment.
const stateNow = (page) => page.evaluate(() => tidelark.inspect('state'));

// A run in progress, reached by scripts (their frames stepped in the worker), waiting between
// them for each screen: in real time a screen's change follows the display's clock, which a
// script's frames do not move.
const TO_A_RUN = [
  ['set FIRSTGIFT true\nset HEARTCOUNT 5\nframes 10\ntap image=image/menu_play.png', 'SceneStageSelect'],
  ['frames 10\ntap label=1', 'SceneGame'],
];
const RUNNING = `frames 30
tap 500 300
frames 30
expect scene_fields.isGameStarted == true
expect scene_fields.isPaused == false
`;
async function startRun(page) {
  for (const [script, scene] of TO_A_RUN) {
    await play(page, script);
    await waitInPage(page, scene,
                     (s) => tidelark.inspect('dump').then((d) => d.scene === s), scene);
  }
  await play(page, RUNNING);
}

// Presses the title's play button (by touch where the page has it); waits for the stage select.
async function pressPlay(page, title) {
  const at = await nodeCentre(page, title, 'image/menu_play.png');
  if (cannot('touch')) await page.mouse.click(at.x, at.y);
  else await page.touchscreen.tap(at.x, at.y);
  await waitInPage(page, 'the stage select',
                   () => tidelark.inspect('dump').then((d) => d.scene === 'SceneStageSelect'));
}

test('the game ticks in the worker, and a press on the title lands', {skip: NOT_HERE},
     async (t) => {
  const page = await open(t, {touch: !cannot('touch')});
  assert.strictEqual(await page.evaluate(() => tidelark.drawnBy()), 'worker');
  assert.strictEqual(await page.evaluate(() => typeof Module), 'undefined',
                     'no game code on the page');
  const title = await dumpNow(page);
  assert.strictEqual(title.scene, 'SceneTitle');
  const ticks = await page.evaluate(() => tidelark.ticks());
  await waitInPage(page, 'thirty more ticks', (n) => tidelark.ticks() > n + 30, ticks);
  await pressPlay(page, title);
  if (page.errors) assert.deepStrictEqual(page.errors, []);
});

// The worker times its own frames: with the page's display frames stopped (as a long task on
// the page's thread stops them) the game ticks on, and a press still lands between its frames.
test('the game keeps time in the worker while the page has no display frames', {skip: NOT_HERE},
     async (t) => {
  const page = await open(t, {touch: !cannot('touch')});
  const title = await dumpNow(page);
  await page.evaluate(() => { window.requestAnimationFrame = () => 0; });
  const ticks = await page.evaluate(() => tidelark.ticks());
  await waitInPage(page, 'sixty more ticks', (n) => tidelark.ticks() > n + 60, ticks);
  await pressPlay(page, title);
  if (page.errors) assert.deepStrictEqual(page.errors, []);
});

// How each cover reaches the page. Sent at once: the cover goes in the same task as a dump before
// and after it, so the worker sees no frame between them. Arriving later (a media query's
// change, the audio context's state): the pause is waited for.
const COVERS = [
  {what: 'opening the settings', now: () => document.getElementById('settings').click()},
  {what: 'hiding the page', now: () => {
    Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  }, after: (page) => setVisibility(page, 'visible')},
  {what: 'turning the phone upright', skip: cannot('viewport') || cannot('touch'), touch: true,
   later: async (page) => {
     await page.setViewport({width: 412, height: 915, isMobile: true, hasTouch: true});
     await page.waitForFunction(() =>
       getComputedStyle(document.getElementById('rotate')).display !== 'none');
   }, after: (page) => page.setViewport({...LANDSCAPE, isMobile: true, hasTouch: true})},
  {what: 'the phone taking the sound away', sound: true,
   later: (page) => page.evaluate(() => TidelarkAudio.audio.ctx.suspend())},
];

for (const c of COVERS) {
  test(`${c.what} pauses the run in the worker before another tick`,
       {skip: NOT_HERE || c.skip}, async (t) => {
    const page = await open(t, {touch: !!c.touch});
    if (c.sound) {
      const corner = await designToClient(page, 20, 620);
      await page.mouse.click(corner.x, corner.y);  // a gesture: the sound runs
      await page.waitForFunction(() => tidelark.audioState() === 'running', {timeout: 30000});
    }
    await startRun(page);
    if (c.sound) {
      // The worker's game plays through the page's Web Audio: its music, heard at the output.
      const log = await page.evaluate(() => tidelark.audioLog());
      assert.ok(log.some((e) => e.op === 'music' && e.path === 'sound/bgm_bubble.wav'),
                JSON.stringify(log));
      await page.waitForFunction(() => {
        const a = TidelarkAudio.audio.destination, data = new Float32Array(a.fftSize);
        a.getFloatTimeDomainData(data);
        return data.some((v) => Math.abs(v) > 1e-4);
      }, {timeout: 30000});
    }
    let paused;
    if (c.now) {
      const [before, after] = await page.evaluate((fn) => {
        const first = tidelark.inspect('state');
        (0, eval)('(' + fn + ')')();
        return Promise.all([first, tidelark.inspect('state')]);
      }, c.now.toString());
      assert.strictEqual(before.dump.scene_fields.isPaused, false, 'the run was going');
      assert.strictEqual(after.dump.scene_fields.isPaused, true, 'the run is paused');
      assert.strictEqual(after.ticks, before.ticks, 'before another tick ran');
      paused = after;
    } else {
      await c.later(page);
      await waitInPage(page, 'the pause',
                       () => tidelark.inspect('dump').then((d) => d.scene_fields.isPaused));
      paused = await stateNow(page);
    }
    // Uncovered again, real time goes on in the worker; the run stays where it was.
    if (c.after) await c.after(page);
    await waitInPage(page, 'thirty more ticks',
                     (n) => tidelark.inspect('state').then((s) => s.ticks > n + 30), paused.ticks);
    const later = (await stateNow(page)).dump.scene_fields, then = paused.dump.scene_fields;
    assert.strictEqual(later.isPaused, true, 'still paused');
    assert.strictEqual(later.score, then.score, 'the run stays');
    assert.strictEqual(later.distance, then.distance, 'the run stays');
    if (page.errors) assert.deepStrictEqual(page.errors, []);
  });
}

test('the close button shows the game closed and saved, from the worker', {skip: NOT_HERE},
     async (t) => {
  const page = await open(t);
  await play(page, 'set COIN 321\nframes 10\ntap image=image/close2.png\nframes 2');
  await page.waitForFunction(() => !document.getElementById('closed').hidden);
  assert.strictEqual(await page.$eval('#game', (c) => getComputedStyle(c).visibility), 'hidden');
  // The page's display frames go on; the worker ticks no more.
  const closed = await stateNow(page);
  await page.evaluate(() => new Promise((resolve) => {
    let left = 30;
    (function next() { if (--left < 0) resolve(); else requestAnimationFrame(next); })();
  }));
  assert.strictEqual((await stateNow(page)).ticks, closed.ticks, 'no tick after closing');
  await page.evaluate(() => tidelark.saved());  // the save is on disk before the reload
  await Promise.all([page.waitForNavigation(), page.click('#reopen')]);
  await waitReady(page);
  await play(page, 'expect scene == SceneTitle\nexpect record.COIN == 321');
});

test('a second tab beside plays without saving, and takes the saving over in its worker',
     {skip: NOT_HERE || cannot('secondTab')}, async (t) => {
  const first = await open(t);
  await play(first, 'set COIN 444\nframes 2');
  await first.evaluate(() => tidelark.saved());
  const second = await openBeside(first, env.url('nosw'), {viewport: LANDSCAPE});
  assert.strictEqual(await second.evaluate(() => tidelark.drawnBy()), 'worker');
  assert.strictEqual(await second.evaluate(() => tidelark.saving), false);
  assert.match(await second.$eval('#message', (m) => m.textContent), /another tab/);
  await play(second, 'set COIN 5\nframes 1');

  // The first tab closes: the second saves from now on, from the record the first left.
  await first.close({runBeforeUnload: true});
  await second.waitForFunction(() => tidelark.saving === true, {timeout: 60000});
  assert.match(await second.$eval('#message', (m) => m.textContent), /saves your progress now/);
  await play(second, 'expect record.COIN == 444\nset COIN 445\nframes 1');
  await setVisibility(second, 'hidden');
  await second.evaluate(() => tidelark.saved());
  await play(second, 'expect stored.COIN == 445');
});
