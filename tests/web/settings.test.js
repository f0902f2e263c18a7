// The page's settings: the gear opens a panel whose sliders and switch change the comfort
// settings the game plays with; the volumes reach the Web Audio buses, the volume keys step
// them, everything survives a reload, and no tap, click or key on the panel reaches the game.
'use strict';
const assert = require('assert');
const {test} = require('node:test');
const {useBrowser, cannot, waitReady, play, designToClient} = require('./support');

const PHONE = {width: 844, height: 390, deviceScaleFactor: 2};
const TO_THE_STAGE = 'set FIRSTGIFT true\nframes 10\ntap image=image/menu_play.png\nframes 45\n' +
                     'tap label=1\nframes 60\nexpect scene == SceneGame\n' +
                     'expect scene_fields.isGameStarted == false\n';
const UNTOUCHED = 'frames 5\nexpect scene_fields.isGameStarted == false\n' +
                  'expect scene_fields.isTouching == false\n';

// The centre of an element of the page, or a point across it (0 its left edge, 1 its right).
async function across(page, selector, fraction = 0.5) {
  return page.$eval(selector, (el, f) => {
    const b = el.getBoundingClientRect();
    return {x: b.left + 2 + f * (b.width - 4), y: b.top + b.height / 2};
  }, fraction);
}

const comfort = (page) => page.evaluate(() => tidelark.comfort());
// The buses' gains in percent (a gain is a 32-bit float).
const gains = (page) => page.evaluate(() => {
  const g = tidelark.gains(), percent = (v) => v === null ? null : Math.round(v * 100);
  return {music: percent(g.music), effects: percent(g.effects)};
});
const panelOpen = (page) => page.$eval('#panel', (p) => !p.hidden);
const panelValues = (page) => page.$$eval('#panel input', (l) => l.map((i) => (
  i.type === 'checkbox' ? i.checked : i.value)));

const env = useBrowser();
const ON_A_PHONE = {skip: cannot('touch')};

async function tapAt(page, selector, fraction) {
  const at = await across(page, selector, fraction);
  await page.touchscreen.tap(at.x, at.y);
}

// A phone's page of test t's own at the first stage, not yet started, with the panel open.
async function panelOnStage(t) {
  const page = await env.open(t, 'manual&nosw', {viewport: PHONE, touch: true});
  await play(page, TO_THE_STAGE);
  assert.strictEqual(await panelOpen(page), false, 'closed at the start');
  await tapAt(page, '#settings');
  assert.strictEqual(await panelOpen(page), true);
  return page;
}

// The same, with both buses made: a tap starts the run, back pauses it, and the resume button's
// click is the first effect. The music plays at 30, the effects at 70, set on the panel.
async function runWithBuses(t) {
  const page = await panelOnStage(t);
  await tapAt(page, '#music-volume', 0.3);
  await tapAt(page, '#effects-volume', 0.7);
  await page.waitForFunction(() => tidelark.audioState() === 'running', {timeout: 30000});
  const at = await designToClient(page, 500, 300);
  await page.touchscreen.tap(at.x, at.y);
  await play(page, 'frames 2\nexpect scene_fields.isGameStarted == true\nkey back\n' +
                   'frames 2\nexpect scene_fields.isPaused == true\n' +
                   'tap image=image/menu_resume.png\nframes 2');
  return page;
}


test('the panel opens from the gear and shows the saved defaults', ON_A_PHONE, async (t) => {
  const page = await panelOnStage(t);
  assert.deepStrictEqual(await comfort(page),
                         {music_volume: 100, effects_volume: 100, reduced_flash: 0});
  assert.deepStrictEqual(await panelValues(page), ['100', '100', false]);
  await play(page, UNTOUCHED);
});

test('taps on the sliders and the switch change the settings, never the run', ON_A_PHONE,
     async (t) => {
       const page = await panelOnStage(t);
       await tapAt(page, '#music-volume', 0);
       await tapAt(page, '#effects-volume', 0.6);
       await tapAt(page, '#reduced-flash');
       const dump = await play(page, UNTOUCHED + 'dump');
       assert.deepStrictEqual(await comfort(page),
                              {music_volume: 0, effects_volume: 60, reduced_flash: 1});
       assert.ok(dump.log.some((l) => l.includes('reduced flash on')), dump.log.join('\n'));
     });

test('keys on the panel move the sliders and reach the game neither as a finger nor back',
     ON_A_PHONE, async (t) => {
       const page = await panelOnStage(t);
       await tapAt(page, '#effects-volume', 0.6);
       await page.focus('#effects-volume');
       for (const k of ['ArrowUp', 'ArrowUp', 'ArrowDown', ' ', 'ArrowUp']) {
         await page.keyboard.press(k);
       }
       await play(page, UNTOUCHED + 'expect scene_fields.isPaused == false');
       assert.strictEqual((await comfort(page)).effects_volume, 80);
       await page.keyboard.press('Escape');
       assert.strictEqual(await panelOpen(page), false, 'Escape closes the panel');
       assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'settings');
       await page.keyboard.press('Enter');
       assert.strictEqual(await panelOpen(page), true, 'Enter on the gear opens it again');
       await play(page, UNTOUCHED + 'expect scene_fields.isPaused == false');
     });

test('the volumes reach the Web Audio buses', ON_A_PHONE, async (t) => {
  const page = await runWithBuses(t);
  const started = (await page.evaluate(() => tidelark.audioLog())).map((e) => e.path);
  assert.ok(started.includes('sound/button_click.wav'), started.join(', '));
  // The effects bus was made after the settings changed: it starts at the player's volume.
  assert.deepStrictEqual(await gains(page), {music: 30, effects: 70});
  await tapAt(page, '#music-volume', 0.5);
  assert.deepStrictEqual(await gains(page), {music: 50, effects: 70});
});

// Each row: the keys pressed, then the music and effects volumes after them (from 30 and 70).
const VOLUME_KEYS = [
  [['['], 20, 70], [[']', ']'], 40, 70], [['='], 40, 80], [['=', '=', '='], 40, 100],
  [['-'], 40, 90], [['[', '[', '[', '[', '['], 0, 90], [[']'], 10, 90],
];

test('the volume keys step the volumes within 0..100 and the panel follows', ON_A_PHONE,
     async (t) => {
       const page = await runWithBuses(t);
       for (const [keys, music, effects] of VOLUME_KEYS) {
         for (const k of keys) await page.keyboard.press(k);
         assert.deepStrictEqual(await gains(page), {music, effects}, `after ${keys.join(' ')}`);
         assert.deepStrictEqual(
             await page.$$eval('#panel input[type=range]', (l) => l.map((i) => Number(i.value))),
             [music, effects], `the sliders after ${keys.join(' ')}`);
       }
       await play(page, 'frames 2\nexpect scene_fields.isPaused == false');
     });

test('the settings survive a reload', ON_A_PHONE, async (t) => {
  const page = await panelOnStage(t);
  await tapAt(page, '#music-volume', 0.1);
  await tapAt(page, '#effects-volume', 0.6);
  await tapAt(page, '#reduced-flash');
  await page.reload();
  await waitReady(page);
  assert.deepStrictEqual(await comfort(page),
                         {music_volume: 10, effects_volume: 60, reduced_flash: 1});
  assert.strictEqual(await panelOpen(page), false, 'closed after a reload');
  await page.click('#settings');
  assert.deepStrictEqual(await panelValues(page), ['10', '60', true]);
  assert.deepStrictEqual(page.errors, []);
});
