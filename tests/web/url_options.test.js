// The page's URL options: ?seed=N seeds every run as the desktop's --seed N does, over the whole
// range 0 to 4294967295; ?store=grant lets a coin purchase complete as --store grant does.
'use strict';
const assert = require('assert');
const {test} = require('node:test');
const {useBrowser, cannot, desktopDumps, normalise, assertSameDumps, readScript, runScript} =
    require('./support');

const env = useBrowser();
const RUN = readScript('unseeded_run.txt');

// Both ends of the range, and 2^31, where a signed 32-bit number turns negative.
const SEEDS = [5, 2147483648, 4294967295];
const seeded = new Map(SEEDS.map((seed) => [seed, desktopDumps(RUN, ['--seed', String(seed)])]));

test('the desktop\'s runs differ from seed to seed, so a seed the page dropped would show', () => {
  const runs = SEEDS.map((seed) => {
    const run = seeded.get(seed);
    assert.strictEqual(run.status, 0, run.stderr);
    return JSON.stringify(normalise(run.dumps, run.saveDir));
  });
  assert.strictEqual(new Set(runs).size, SEEDS.length, 'three seeds, three different runs');
});

for (const seed of SEEDS) {
  test(`?seed=${seed} plays the desktop's --seed ${seed} run`, async (t) => {
    const page = await env.open(t, `manual&nosw&seed=${seed}`);
    assertSameDumps(await runScript(page, RUN), seeded.get(seed), `seed ${seed}`);
    assert.deepStrictEqual(page.errors, []);
  });
}

// Past the range, a seed is refused as the desktop refuses it: the page plays unseeded (the
// script's clock seeds the run, as on the desktop without --seed) and warns.
test('?seed=4294967296 seeds nothing', async (t) => {
  const page = await env.open(t, 'manual&nosw&seed=4294967296');
  assertSameDumps(await runScript(page, RUN), desktopDumps(RUN), 'no seed');
});

test('?seed=4294967296 says in the console that it seeds nothing', {skip: cannot('loadLog')},
     async (t) => {
       const page = await env.open(t, 'manual&nosw&seed=4294967296');
       assert.ok(page.warnings.some((w) => w.includes('"4294967296"') && w.includes('not seeded')),
                 `the console: ${page.warnings.join(' | ')}`);
     });

// A cancelled request leaves the coins as they were and saves nothing; a granted one adds the
// pack's 1000 and saves them.
const PACK = readScript('coin_pack.txt');
const STORES = [['', [], 20, undefined], ['&store=grant', ['--store', 'grant'], 1020, 1020]];
for (const [query, args, coins, saved] of STORES) {
  test(`a coin pack with${query ? ' ?store=grant' : 'out ?store'} leaves ${coins} coins, as on ` +
       'the desktop', async (t) => {
    const page = await env.open(t, 'manual&nosw' + query);
    const result = await runScript(page, PACK);
    assertSameDumps(result, desktopDumps(PACK, args), 'the coin pack');
    const last = result.dumps[result.dumps.length - 1];
    assert.strictEqual(last.record.COIN, coins);
    assert.strictEqual(last.stored.COIN, saved, 'the saved coins');
    assert.deepStrictEqual(page.errors, []);
  });
}
