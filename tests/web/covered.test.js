// No run lost to the page: whatever covers the game (the rotate hint, the settings panel, a
// hidden page, the phone taking the sound) pauses a run in progress with the game's own pause at
// once, and the run stays where it was until the player resumes it. The title's close button
// shows the game closed, saved, with a way back.
'use strict';
const assert = require('assert');
const {test} = require('node:test');
const {useBrowser, cannot, play, waitReady, designToClient, setVisibility} = require('./support');

const env = useBrowser();
// A landscape window; a driver with a fixed viewport has a landscape one of its own.
const open = (t, options = {}) =>
  env.open(t, 'manual&nosw', cannot('viewport') ? options : {viewport: LANDSCAPE, ...options});

const LANDSCAPE = {width: 915, height: 412};
const RUNNING = `set FIRSTGIFT true
set HEARTCOUNT 5
frames 10
tap image=image/menu_play.png
frames 45
tap label=1
frames 60
tap 500 300
frames 90
expect scene_fields.isGameStarted == true
expect scene_fields.isPaused == false
`;

// The game's state and tick count in one go, without a tick between them.
function stateNow(page) {
  return page.evaluate(() => {
    const d = JSON.parse(Module.UTF8ToString(Module._tl_web_run_script_text('dump'))).dumps[0];
    return {ticks: tidelark.ticks(), paused: d.scene_fields.isPaused, score: d.scene_fields.score,
            distance: d.scene_fields.distance, scene: d.scene};
  });
}

// Covers the game with fn, then checks that the run paused before any tick and stays frozen.
async function expectPausedBy(page, fn) {
  await play(page, RUNNING);
  const before = await stateNow(page);
  assert.strictEqual(before.paused, false);
  await fn();
  // Some covers arrive as events the browser delivers at its next rendering step (a media query's
  // change after a rotation): wait for the pause itself, then check no tick ran before it.
  await page.waitForFunction(() => JSON.parse(Module.UTF8ToString(
      Module._tl_web_run_script_text('dump'))).dumps[0].scene_fields.isPaused);
  const after = await stateNow(page);
  assert.strictEqual(after.paused, true, 'the run is paused');
  assert.strictEqual(after.ticks, before.ticks, 'before another tick ran');
  const dump = await play(page, 'frames 120\nexpect scene_fields.isPaused == true\ndump');
  assert.strictEqual(dump.scene_fields.score, after.score, 'the run stays where it was');
  assert.ok(dump.nodes.some(function find(n) {
    return n.image === 'image/menu_resume.png' || (n.children || []).some(find);
  }), 'the pause screen offers the resume button');
}

test('opening the settings pauses the run', async (t) => {
  const page = await open(t);
  await expectPausedBy(page, () => page.click('#settings'));
  assert.strictEqual(await page.$eval('#panel', (p) => p.hidden), false);
});

test('turning the phone upright pauses the run behind the rotate hint',
     {skip: cannot('viewport') || cannot('touch')}, async (t) => {
  const page = await open(t, {touch: true});
  await expectPausedBy(page, async () => {
    await page.setViewport({width: 412, height: 915, isMobile: true, hasTouch: true});
    await page.waitForFunction(() =>
      getComputedStyle(document.getElementById('rotate')).display !== 'none');
  });
  await page.setViewport({...LANDSCAPE, isMobile: true, hasTouch: true});
  await play(page, 'tap image=image/menu_resume.png\nframes 30\n' +
                   'expect scene_fields.isPaused == false');
});

test('hiding the page pauses the run, and showing it again keeps it paused', async (t) => {
  const page = await open(t);
  await expectPausedBy(page, () => setVisibility(page, 'hidden'));
  await setVisibility(page, 'visible');
  await play(page, 'frames 30\nexpect scene_fields.isPaused == true');
});

test('the phone taking the sound away pauses the run', async (t) => {
  const page = await open(t);
  const corner = await designToClient(page, 20, 620);
  await page.mouse.click(corner.x, corner.y);  // a gesture: the sound runs
  await page.waitForFunction(() => tidelark.audioState() === 'running', {timeout: 30000});
  // What an interruption does to the context: suspended, not by the game.
  await expectPausedBy(page, async () => {
    await page.evaluate(() => TLW.audio.ctx.suspend());
    await page.waitForFunction(() => tidelark.audioState() === 'suspended');
  });
});

test('a title without a run, covered, stays as it was', async (t) => {
  const page = await open(t);
  await page.click('#settings');
  const dump = await play(page, 'frames 30\nexpect scene == SceneTitle\ndump');
  assert.ok(!dump.log.some((l) => l.includes('cover:')), dump.log.join(' | '));
});

test('the close button shows the game closed and saved, and opens it again', async (t) => {
  const page = await open(t);
  await play(page, 'set COIN 321\nframes 10\ntap image=image/close2.png\nframes 2');
  await page.waitForFunction(() => !document.getElementById('closed').hidden);
  assert.strictEqual(await page.$eval('#game', (c) => getComputedStyle(c).visibility), 'hidden');
  assert.match(await page.$eval('#closed', (e) => e.textContent), /closed/);
  await page.evaluate(() => tidelark.saved());  // the save is on disk before the reload
  // A mark the reload's new document does not have (every driver can wait for that).
  await page.evaluate(() => { window.tlBeforeReopen = true; });
  await page.click('#reopen');
  await page.waitForFunction(() => !window.tlBeforeReopen && !!window.tidelark, {timeout: 60000});
  await waitReady(page);
  await play(page, 'expect scene == SceneTitle\nexpect record.COIN == 321');
});
