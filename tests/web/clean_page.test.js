// A clean page: axe-core finds no accessibility violation on the title, with the settings open,
// or on a closed game; nothing shifts the layout while the page loads; the game's log lines
// reach the console at their own levels (a normal start warns of nothing); the manifest offers
// a maskable icon.
'use strict';
const assert = require('assert');
const fs = require('fs');
const {test} = require('node:test');
const {useBrowser, cannot, play, waitReady} = require('./support');

const env = useBrowser();

const AXE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const PHONE = {width: 915, height: 412, deviceScaleFactor: 2.625};
const WINDOW = {width: 1280, height: 800};

async function axeViolations(page) {
  // Run as a script of the page's own, however the driver evaluates a text.
  await page.evaluate((source) => { (0, eval)(source); }, AXE);
  return page.evaluate(async () => {
    const result = await axe.run(document, {resultTypes: ['violations']});
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(', ')}`);
  });
}

// Layout shifts since the navigation, summed as the browser reports them.
function layoutShift(page) {
  return page.evaluate(() => new Promise((resolve) => {
    let sum = 0;
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) if (!e.hadRecentInput) sum += e.value;
    }).observe({type: 'layout-shift', buffered: true});
    requestAnimationFrame(() => requestAnimationFrame(() => resolve(sum)));
  }));
}

test('axe finds no violation on the title, with the settings open, or closed', async (t) => {
  const sizes = cannot('viewport') ? [[null, false]] : [[PHONE, !cannot('touch')], [WINDOW, false]];
  let page;
  for (const [viewport, touch] of sizes) {
    page = await env.open(t, 'manual&nosw', viewport ? {viewport, touch} : {});
    assert.deepStrictEqual(await axeViolations(page), [], `title at ${viewport && viewport.width}`);
    await page.click('#settings');
    assert.deepStrictEqual(await axeViolations(page), [], `settings at ${viewport && viewport.width}`);
  }
  // The last page loaded afresh (a driver may hold one session at a time).
  await page.goto(env.url('manual&nosw'));
  await waitReady(page);
  await play(page, 'frames 10\ntap image=image/close2.png\nframes 1');
  await page.waitForFunction(() => !document.getElementById('closed').hidden);
  assert.deepStrictEqual(await axeViolations(page), [], 'the closed page');
});

test('nothing shifts the layout while the page loads, in a phone or a window',
     {skip: cannot('layoutShift') || cannot('viewport')}, async (t) => {
  for (const [viewport, touch] of [[PHONE, !cannot('touch')], [WINDOW, false]]) {
    const page = await env.open(t, 'nosw', {viewport, touch});
    await page.evaluate(() => tidelark.ready);
    assert.strictEqual(await layoutShift(page), 0, `at ${viewport.width}`);
  }
});

test('log lines reach the console at their levels; a normal start warns of nothing',
     {skip: cannot('loadLog')}, async (t) => {
  const seen = [];
  const page = await env.open(t, 'manual&nosw', {wait: false});
  page.on('console', (m) => seen.push([m.type(), m.text()]));
  await page.reload();
  await page.waitForFunction('window.tidelark && tidelark.firstFrameAt !== null');
  await page.evaluate(() => tidelark.ready);
  await play(page, 'frames 10\ntap image=image/menu_play.png\nframes 45');
  const loud = seen.filter(([type]) => type === 'warn' || type === 'warning' || type === 'error');
  assert.deepStrictEqual(loud, [], 'no warning or error on a normal start');
  assert.ok(seen.some(([type]) => type === 'debug'),
            `the game's debug lines are debug: ${JSON.stringify(seen.slice(0, 8))}`);
  // A refused comfort setting is a warning, and arrives as one.
  await page.evaluate(() => {
    const text = 'music_volume=oops\n', n = text.length + 1, p = Module._malloc(n);
    Module.stringToUTF8(text, p, n);
    Module._tl_web_set_comfort(p);
    Module._free(p);
  });
  await page.waitForFunction(() => true);
  assert.ok(seen.some(([type, text]) => /^warn/.test(type) && /comfort settings refused/.test(text)),
            JSON.stringify(seen.filter(([type]) => type !== 'debug')));
});

test('the manifest offers a maskable icon the server has', async (t) => {
  const page = await env.open(t, 'manual&nosw');
  const icon = await page.evaluate(async () => {
    const m = await (await fetch('manifest.webmanifest')).json();
    const i = m.icons.find((x) => (x.purpose || '').split(' ').includes('maskable'));
    if (!i) return null;
    const bitmap = await createImageBitmap(await (await fetch(i.src)).blob());
    return {sizes: i.sizes, width: bitmap.width, height: bitmap.height};
  });
  assert.deepStrictEqual(icon, {sizes: '512x512', width: 512, height: 512});
});
