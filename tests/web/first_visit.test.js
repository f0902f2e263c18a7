// A light first visit: the title shows with only the code and its own few files; every other
// image and sound comes behind it in late.data. A screen that needs them before they are in waits
// with the progress line, no tick running, and plays on once they are there; after one visit the
// service worker has them too, so the page starts offline with every image and sound.
//
// The test's own server holds late.data back until the test releases it, so every engine's
// driver can run these cases (none needs request interception).
'use strict';
const assert = require('assert');
const {test} = require('node:test');
const {SITE, useBrowser, openOwnPage, waitReady, cannot, designToClient, findNode} =
    require('./support');
const {until} = require('./engines');
const {startServer} = require('../../src/web/serve.js');

const env = useBrowser();
const LATE = 'late.data';

// A server of test t's own that holds late.data until released; gone when t ends.
async function holdingServer(t) {
  const server = await startServer(SITE, 0, {hold: [LATE]});
  t.after(() => server.close());
  return server;
}

// The game's state without waiting for the page to be ready (scripts wait for late.data),
// wherever the game runs.
function dumpNow(page) {
  return page.evaluate(() => tidelark.inspect('dump'));
}

// Draws the current frame again and counts the images it lacked.
function missingNow(page) {
  return page.evaluate(() => tidelark.inspect('missing'));
}

// n display frames of the page, however long they take.
function frames(page, n) {
  return page.evaluate((count) => new Promise((resolve) => {
    let left = count;
    const next = () => (--left <= 0 ? resolve() : requestAnimationFrame(next));
    requestAnimationFrame(next);
  }), n);
}

function loadingShown(page) {
  return page.$eval('#loading', (e) => getComputedStyle(e).display !== 'none');
}

// The title drawn with late.data still held: it lacks no image and shows no progress line.
async function titleWithoutLate(page, server) {
  await page.waitForFunction('window.tidelark && tidelark.firstFrameAt !== null',
                             {timeout: 60000});
  await page.waitForFunction(() => window.tidelark.ticks() > 30, {timeout: 60000});
  await until(() => server.held(LATE) > 0, 'the page asking for late.data', 60000);
  assert.strictEqual(await page.evaluate(() => tidelark.lateAt), null);
  const title = await dumpNow(page);
  assert.strictEqual(title.scene, 'SceneTitle');
  assert.strictEqual(await missingNow(page), 0, 'the title lacks no image');
  assert.strictEqual(await loadingShown(page), false, 'a progress line over the title');
  return title;
}

async function tapPlay(page, title) {
  const [x, y, w, h] = findNode(title.nodes, 'image/menu_play.png').box;
  const at = await designToClient(page, x + w / 2, y + h / 2);
  await page.mouse.click(at.x, at.y);
}

// The stage select, reached once late.data is in, has every image and the late sounds.
async function stageSelectWhole(page) {
  await page.waitForFunction(() => tidelark.lateAt !== null, {timeout: 60000});
  await page.waitForFunction(() => getComputedStyle(document.getElementById('loading')).display
                                   === 'none', {timeout: 60000});
  const after = await page.evaluate(() => tidelark.ticks());
  await page.waitForFunction((n) => tidelark.ticks() > n + 60, {timeout: 60000}, after);
  await page.evaluate(() => tidelark.ready);
  assert.strictEqual((await dumpNow(page)).scene, 'SceneStageSelect');
  assert.strictEqual(await missingNow(page), 0, 'the stage select lacks no image');
  const sounds = await page.evaluate(() => Object.keys(TidelarkAudio.audio.buffers).sort());
  assert.ok(sounds.includes('sound/bgm_bubble.wav') && sounds.includes('sound/coin.wav'),
            `the late sounds are decoded under the game's names: ${sounds.join(' ')}`);
}

test('the title shows before late.data; a screen needing it waits, then plays on', async (t) => {
  const server = await holdingServer(t);
  const page = await openOwnPage(t, env.browser, server.url + '?nosw', {wait: false});
  const title = await titleWithoutLate(page, server);
  assert.strictEqual(server.held(LATE), 1, 'late.data is asked for once, behind the title');

  // A screen whose images are not in waits with the progress line, its ticks held.
  await tapPlay(page, title);
  await page.waitForFunction(() => getComputedStyle(document.getElementById('loading')).display
                                   !== 'none', {timeout: 60000});
  const ticks = await page.evaluate(() => tidelark.ticks());
  await frames(page, 30);
  assert.strictEqual(await page.evaluate(() => tidelark.ticks()), ticks, 'no tick while waiting');
  assert.match(await page.$eval('#loading', (e) => e.textContent), /Loading/);

  // Once late.data is in, the screen plays on with all its images and the sounds.
  server.release(LATE);
  await stageSelectWhole(page);
  assert.deepStrictEqual(page.errors, []);
});

test('after a first visit whose late files came behind the title, the page starts offline ' +
     'with them', async (t) => {
  const server = await holdingServer(t);
  const page = await openOwnPage(t, env.browser, server.url, {wait: false});
  await titleWithoutLate(page, server);
  server.release(LATE);
  await waitReady(page);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 60000});

  await server.close();
  // Where the driver can, the browser is offline too; else the stopped server is the network.
  if (!cannot('offlineMode')) await page.setOfflineMode(true);
  await page.reload();
  await waitReady(page);
  await page.waitForFunction(() => window.tidelark.ticks() > 30, {timeout: 60000});
  const title = await dumpNow(page);
  assert.strictEqual(title.scene, 'SceneTitle');
  await tapPlay(page, title);
  await stageSelectWhole(page);
  assert.deepStrictEqual(page.errors, []);
});
