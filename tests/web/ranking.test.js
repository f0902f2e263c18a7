// RANKING in the page: a click opens the ranking panel over the title, the game stands still
// under it, the right arrow turns to the trophies, and Escape closes it with the title as it was.
'use strict';
const assert = require('assert');
const {test} = require('node:test');
const {useBrowser, play, nodeCentre} = require('./support');

// The canvas pixel at a point of the design screen (y up).
function pixelAt(page, x, y) {
  return page.evaluate((dx, dy) => {
    const c = document.getElementById('game'), ctx = c.getContext('2d');
    const p = ctx.getImageData(dx / 1024 * c.width, (1 - dy / 640) * c.height, 1, 1).data;
    return [p[0], p[1], p[2]];
  }, x, y);
}

function isPanel(rgb) {
  return Math.abs(rgb[0] - 10) <= 12 && Math.abs(rgb[1] - 30) <= 12 && Math.abs(rgb[2] - 56) <= 12;
}

const env = useBrowser();

test('a click on RANKING opens the panel, the game stands still, Escape closes it', async (t) => {
  const page = await env.open(t, 'manual&nosw');
  const title = await play(page, 'frames 30\ndump');
  assert.ok(!isPanel(await pixelAt(page, 512, 320)), 'a panel before RANKING');
  const at = await nodeCentre(page, title, 'image/menu_ranking.png');
  await page.mouse.click(at.x, at.y);
  const open = await play(page, 'frames 2\ndump');
  assert.ok(isPanel(await pixelAt(page, 512, 320)), 'no panel after RANKING');
  const later = await play(page, 'frames 60\ndump');
  assert.deepStrictEqual(later.nodes, open.nodes, 'the game ticked under the panel');
  // The trophies page draws a bar where the board page shows only the panel.
  const before = await pixelAt(page, 512, 247);
  await page.keyboard.press('ArrowRight');
  await play(page, 'frames 1');
  assert.notDeepStrictEqual(await pixelAt(page, 512, 247), before, 'the page did not turn');
  await page.keyboard.press('Escape');
  const closed = await play(page, 'frames 1\nexpect scene == SceneTitle\ndump');
  assert.ok(!isPanel(await pixelAt(page, 512, 320)), 'the panel stayed after Escape');
  assert.strictEqual(closed.scene, 'SceneTitle');
  assert.deepStrictEqual(page.errors, []);
});
