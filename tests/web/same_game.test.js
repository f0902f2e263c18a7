// Same game on both platforms: a script run in the page gives, dump for dump and field for
// field, what the desktop program's headless run of the same script gives.
'use strict';
const assert = require('assert');
const {setUp, openPage, runScript, desktopDumps, readScript, runCases} = require('./support');

// Paths of the save folder differ by platform; nothing else may.
function normalise(dump, saveDir) {
  const text = JSON.stringify(dump).split(saveDir).join('<save>').split('/save').join('<save>');
  return JSON.parse(text);
}

// Every path where a and b differ (at most limit of them).
function differences(a, b, where = '', out = [], limit = 12) {
  if (out.length >= limit) return out;
  if (typeof a !== typeof b || Array.isArray(a) !== Array.isArray(b) || a === null || b === null ||
      typeof a !== 'object') {
    if (JSON.stringify(a) !== JSON.stringify(b))
      out.push(`${where || '.'}: desktop ${JSON.stringify(a)}, page ${JSON.stringify(b)}`);
    return out;
  }
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const k of keys) differences(a[k], b[k], `${where}.${k}`, out, limit);
  return out;
}

const SCRIPTS = ['first_stage_cleared.txt', 'death_and_retry.txt', 'heart_purchase.txt',
                 'shop_keeper.txt'];

(async () => {
  const env = await setUp();
  try {
    await runCases('same game', SCRIPTS.map((name) => [name, async () => {
      const script = readScript(name);
      const desktop = desktopDumps(script);
      assert.strictEqual(desktop.status, 0, `desktop run failed: ${desktop.stderr}`);
      const context = await env.browser.createBrowserContext();
      try {
        const page = await openPage(context, env.server.url + '?manual&nosw');
        const result = await runScript(page, script);
        assert.deepStrictEqual(result.errors, [], 'the page ran the script without a failure');
        assert.strictEqual(result.status, 'passed');
        assert.strictEqual(result.dumps.length, desktop.dumps.length, 'as many dumps');
        assert.ok(result.dumps.length > 0, 'the script dumps');
        result.dumps.forEach((dump, i) => {
          const diff = differences(normalise(desktop.dumps[i], desktop.saveDir),
                                   normalise(dump, desktop.saveDir));
          assert.deepStrictEqual(diff, [], `dump ${i + 1} of ${name} differs`);
        });
        assert.deepStrictEqual(page.errors, [], 'no page errors');
      } finally {
        await context.close();
      }
    }]));
  } finally {
    await env.done();
  }
})();
