// Same picture: the page's canvas and the desktop's software renderer draw the same frames
// alike. Tolerance: at most 1 % of the pixels may differ by more than 48 (of 255) in any
// channel; text is drawn by two different font engines, the rest should match closely.
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {spawnSync} = require('child_process');
const {PROGRAM, setUp, openPage, runScript, readScript, runCases} = require('./support');

const FRAMES = ['title.png', 'stage_select.png', 'run.png'];
const MAX_SHARE = 0.01;
const MAX_DELTA = 48;

// The desktop's screenshots of the script, as data URLs.
function desktopShots(script) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tidelark-shots-'));
  const saveDir = path.join(dir, 'save');
  const run = spawnSync(PROGRAM, ['--headless', '--save-dir', saveDir, '--log-level', 'off',
                                  '--script', '-'],
                        {input: script, cwd: dir, encoding: 'utf8', env: {...process.env,
                         SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy'}});
  assert.strictEqual(run.status, 0, `desktop run failed: ${run.stderr}`);
  const shots = {};
  for (const f of FRAMES)
    shots[f] = 'data:image/png;base64,' + fs.readFileSync(path.join(dir, f)).toString('base64');
  fs.rmSync(dir, {recursive: true, force: true});
  return shots;
}

// Share of pixels differing by more than MAX_DELTA, computed in the page.
function share(page, a, b) {
  return page.evaluate(async (x, y, limit) => {
    const pixels = async (url) => {
      const img = new Image();
      img.src = url;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const ctx = c.getContext('2d');
      ctx.drawImage(img, 0, 0);
      return ctx.getImageData(0, 0, c.width, c.height);
    };
    const [p, q] = [await pixels(x), await pixels(y)];
    if (p.width !== q.width || p.height !== q.height) return 1;
    let off = 0;
    for (let i = 0; i < p.data.length; i += 4) {
      if (Math.abs(p.data[i] - q.data[i]) > limit || Math.abs(p.data[i + 1] - q.data[i + 1]) > limit ||
          Math.abs(p.data[i + 2] - q.data[i + 2]) > limit) off++;
    }
    return off / (p.width * p.height);
  }, a, b, MAX_DELTA);
}

(async () => {
  const env = await setUp();
  try {
    const script = readScript('pictures.txt');
    const desktop = desktopShots(script);
    const page = await openPage(env.browser, env.server.url + '?manual&nosw');
    const result = await runScript(page, script);
    assert.strictEqual(result.status, 'passed', result.errors.join('; '));
    await runCases('picture', FRAMES.map((name) => [name, async () => {
      const s = await share(page, desktop[name], result.screenshots[name]);
      console.log(`# ${name}: ${(s * 100).toFixed(2)} % of pixels differ by more than ${MAX_DELTA}`);
      assert.ok(s <= MAX_SHARE, `${name}: ${(s * 100).toFixed(2)} % of pixels differ`);
    }]));
  } finally {
    await env.done();
  }
})();
