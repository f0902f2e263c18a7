// A light first visit: the title shows with only the code and its own few files; every other
// image and sound comes behind it in late.data. A screen that needs them before they are in waits
// with the progress line, no tick running, and plays on once they are there.
'use strict';
const assert = require('assert');
const {test} = require('node:test');
const {useBrowser, ENGINE, designToClient} = require('./support');

const env = useBrowser();
// Holding late.data back takes request interception, which only the Chromium driver offers here.
const HOLDS_REQUESTS = {skip: ENGINE !== 'chromium' && 'no request interception in this driver'};

// The game's state without waiting for the page to be ready (scripts wait for late.data).
function dumpNow(page) {
  return page.evaluate(() =>
    JSON.parse(Module.UTF8ToString(Module._tl_web_run_script_text('dump'))).dumps[0]);
}

// Draws the current frame again and counts the images it lacked.
function missingNow(page) {
  return page.evaluate(() => {
    TLW.missing = 0;
    Module._tl_web_draw();
    return TLW.missing;
  });
}

// n display frames of the page, however long they take.
function frames(page, n) {
  return page.evaluate((count) => new Promise((resolve) => {
    let left = count;
    const next = () => (--left <= 0 ? resolve() : requestAnimationFrame(next));
    requestAnimationFrame(next);
  }), n);
}

function findImage(nodes, image) {
  for (const n of nodes || []) {
    if (n.image === image) return n;
    const inner = findImage(n.children, image);
    if (inner) return inner;
  }
  return null;
}

test('the title shows before late.data; a screen needing it waits, then plays on', HOLDS_REQUESTS,
     async (t) => {
  let held = null, lateRequests = 0;
  const context = await env.browser.createBrowserContext();
  t.after(() => context.close());
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (new URL(request.url()).pathname.endsWith('/late.data')) {
      lateRequests++;
      held = request;  // answered below
    } else {
      request.continue();
    }
  });
  await page.setViewport({width: 1024, height: 640});
  await page.goto(env.url('nosw'));
  await page.waitForFunction('window.tidelark && tidelark.firstFrameAt !== null', {timeout: 60000});
  await page.waitForFunction(() => window.tidelark.ticks() > 30, {timeout: 60000});

  // The title draws every image it shows before late.data has come.
  assert.strictEqual(await page.evaluate(() => tidelark.lateAt), null);
  assert.strictEqual(lateRequests, 1, 'late.data is asked for once, behind the title');
  const title = await dumpNow(page);
  assert.strictEqual(title.scene, 'SceneTitle');
  assert.strictEqual(await missingNow(page), 0, 'the title lacks no image');
  assert.strictEqual(await page.$eval('#loading', (e) => getComputedStyle(e).display), 'none');

  // A screen whose images are not in waits with the progress line, its ticks held.
  const [x, y, w, h] = findImage(title.nodes, 'image/menu_play.png').box;
  const at = await designToClient(page, x + w / 2, y + h / 2);
  await page.mouse.click(at.x, at.y);
  await page.waitForFunction(() => getComputedStyle(document.getElementById('loading')).display
                                   !== 'none', {timeout: 60000});
  const ticks = await page.evaluate(() => tidelark.ticks());
  await frames(page, 30);
  assert.strictEqual(await page.evaluate(() => tidelark.ticks()), ticks, 'no tick while waiting');
  assert.match(await page.$eval('#loading', (e) => e.textContent), /Loading/);

  // Once late.data is in, the screen plays on with all its images and the sounds.
  held.continue();
  await page.waitForFunction(() => tidelark.lateAt !== null, {timeout: 60000});
  await page.waitForFunction(() => getComputedStyle(document.getElementById('loading')).display
                                   === 'none', {timeout: 60000});
  const after = await page.evaluate(() => tidelark.ticks());
  await page.waitForFunction((n) => tidelark.ticks() > n + 60, {timeout: 60000}, after);
  await page.evaluate(() => tidelark.ready);
  assert.strictEqual((await dumpNow(page)).scene, 'SceneStageSelect');
  assert.strictEqual(await missingNow(page), 0, 'the stage select lacks no image');
  const sounds = await page.evaluate(() => Object.keys(TLW.audio.buffers).sort());
  assert.ok(sounds.includes('sound/bgm_bubble.wav') && sounds.includes('sound/coin.wav'),
            `the late sounds are decoded under the game's names: ${sounds.join(' ')}`);
  assert.deepStrictEqual(page.errors, []);
});
