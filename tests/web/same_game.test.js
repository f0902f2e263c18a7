// Same game on both platforms: a script run in the page gives, dump for dump and field for
// field, what the desktop program's headless run of the same script gives.
'use strict';
const assert = require('assert');
const {test} = require('node:test');
const {useBrowser, runScript, desktopDumps, assertSameDumps, readScript} = require('./support');

const env = useBrowser();

for (const name of ['first_stage_cleared.txt', 'death_and_retry.txt', 'heart_purchase.txt',
                    'shop_keeper.txt']) {
  test(`${name} gives the desktop's dumps`, async (t) => {
    const script = readScript(name);
    const page = await env.open(t, 'manual&nosw');
    assertSameDumps(await runScript(page, script), desktopDumps(script), name);
    assert.deepStrictEqual(page.errors, [], 'no page errors');
  });
}
