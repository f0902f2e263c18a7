// The page's settings: the gear opens a panel whose sliders and switch change the comfort
// settings the game plays with; the volumes reach the Web Audio buses, the volume keys step
// them, everything survives a reload, and no tap, click or key on the panel reaches the game.
'use strict';
const assert = require('assert');
const {setUp, openPage, waitReady, play, designToClient, runCases} = require('./support');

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

(async () => {
  const env = await setUp();
  let page;
  try {
    await runCases('settings', [
      ['the panel opens from the gear and shows the saved defaults', async () => {
        page = await openPage(env.browser, env.server.url + '?manual&nosw',
                              {viewport: PHONE, touch: true});
        await play(page, TO_THE_STAGE);
        assert.strictEqual(await panelOpen(page), false, 'closed at the start');
        const gear = await across(page, '#settings');
        await page.touchscreen.tap(gear.x, gear.y);
        assert.strictEqual(await panelOpen(page), true);
        assert.deepStrictEqual(await comfort(page),
                               {music_volume: 100, effects_volume: 100, reduced_flash: 0});
        assert.deepStrictEqual(
            await page.$$eval('#panel input', (l) => l.map((i) => i.type === 'checkbox' ? i.checked
                                                                                   : i.value)),
            ['100', '100', false]);
        await play(page, UNTOUCHED);
      }],
      ['taps on the sliders and the switch change the settings, never the run', async () => {
        let at = await across(page, '#music-volume', 0);
        await page.touchscreen.tap(at.x, at.y);
        at = await across(page, '#effects-volume', 0.6);
        await page.touchscreen.tap(at.x, at.y);
        at = await across(page, '#reduced-flash');
        await page.touchscreen.tap(at.x, at.y);
        const dump = await play(page, UNTOUCHED + 'dump');
        assert.deepStrictEqual(await comfort(page),
                               {music_volume: 0, effects_volume: 60, reduced_flash: 1});
        assert.ok(dump.log.some((l) => l.includes('reduced flash on')), dump.log.join('\n'));
      }],
      ['keys on the panel move the sliders and reach the game neither as a finger nor back',
       async () => {
         await page.focus('#effects-volume');
         for (const k of ['ArrowUp', 'ArrowUp', 'ArrowDown', ' ', 'ArrowUp']) await page.keyboard.press(k);
         await play(page, UNTOUCHED + 'expect scene_fields.isPaused == false');
         assert.strictEqual((await comfort(page)).effects_volume, 80);
         await page.keyboard.press('Escape');
         assert.strictEqual(await panelOpen(page), false, 'Escape closes the panel');
         assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'settings');
         await page.keyboard.press('Enter');
         assert.strictEqual(await panelOpen(page), true, 'Enter on the gear opens it again');
         await play(page, UNTOUCHED + 'expect scene_fields.isPaused == false');
       }],
      ['the volumes reach the Web Audio buses', async () => {
        await page.waitForFunction(() => tidelark.audioState() === 'running', {timeout: 30000});
        const at = await designToClient(page, 500, 300);
        await page.touchscreen.tap(at.x, at.y);
        // The resume button's click is the first effect, so the effects bus is made after the
        // settings changed: it must start at the player's volume.
        await play(page, 'frames 2\nexpect scene_fields.isGameStarted == true\nkey back\n' +
                         'frames 2\nexpect scene_fields.isPaused == true\n' +
                         'tap image=image/menu_resume.png\nframes 2');
        const started = (await page.evaluate(() => tidelark.audioLog())).map((e) => e.path);
        assert.ok(started.includes('sound/button_click.wav'), started.join(', '));
        assert.deepStrictEqual(await gains(page), {music: 0, effects: 80});
        const at50 = await across(page, '#music-volume', 0.5);
        await page.touchscreen.tap(at50.x, at50.y);
        assert.deepStrictEqual(await gains(page), {music: 50, effects: 80});
      }],
      ['the volume keys step the volumes within 0..100 and the panel follows', async () => {
        const cases = [
          [['['], 40, 80], [[']', ']'], 60, 80], [['='], 60, 90], [['=', '='], 60, 100],
          [['-'], 60, 90], [['[', '[', '[', '[', '[', '[', '['], 0, 90], [[']'], 10, 90],
        ];
        for (const [keys, music, effects] of cases) {
          for (const k of keys) await page.keyboard.press(k);
          assert.deepStrictEqual(await gains(page), {music, effects},
                                 `after ${keys.join(' ')}`);
          assert.deepStrictEqual(
              await page.$$eval('#panel input[type=range]', (l) => l.map((i) => Number(i.value))),
              [music, effects], `the sliders after ${keys.join(' ')}`);
        }
        await play(page, 'frames 2\nexpect scene_fields.isPaused == false');
      }],
      ['the settings survive a reload', async () => {
        await page.reload();
        await waitReady(page);
        assert.deepStrictEqual(await comfort(page),
                               {music_volume: 10, effects_volume: 90, reduced_flash: 1});
        assert.strictEqual(await panelOpen(page), false, 'closed after a reload');
        await page.click('#settings');
        assert.deepStrictEqual(
            await page.$$eval('#panel input', (l) => l.map((i) => i.type === 'checkbox' ? i.checked
                                                                                   : i.value)),
            ['10', '90', true]);
        assert.deepStrictEqual(page.errors, []);
      }],
    ]);
  } finally {
    await env.done();
  }
})();
