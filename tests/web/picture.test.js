// Same picture: the page's canvas and the desktop's software renderer draw the same frames
// alike. Tolerance: at most 1 % of the pixels may differ by more than 48 (of 255) in any
// channel; text is drawn by two different font engines, the rest should match closely.
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {spawnSync} = require('child_process');
const {test, before} = require('node:test');
const {PROGRAM, useBrowser, runScript, readScript} = require('./support');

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

// Share of pixels differing by more than MAX_DELTA, computed in the page. The page's frame is
// as large as its canvas (WPE's driver keeps a smaller viewport): the desktop's is brought to
// that size first, and must have the same shape.
function share(page, desktopUrl, pageUrl) {
  return page.evaluate(async (x, y, limit) => {
    const image = async (url) => {
      const img = new Image();
      img.src = url;
      await img.decode();
      return img;
    };
    const pixels = (img, w, h) => {
      const c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      const ctx = c.getContext('2d');
      ctx.imageSmoothingQuality = 'high';
      ctx.drawImage(img, 0, 0, w, h);
      return ctx.getImageData(0, 0, w, h);
    };
    const [a, b] = [await image(x), await image(y)];
    if (Math.abs(a.width * b.height - b.width * a.height) > a.width) return 1;
    const [p, q] = [pixels(a, b.width, b.height), pixels(b, b.width, b.height)];
    let off = 0;
    for (let i = 0; i < p.data.length; i += 4) {
      if (Math.abs(p.data[i] - q.data[i]) > limit || Math.abs(p.data[i + 1] - q.data[i + 1]) > limit ||
          Math.abs(p.data[i + 2] - q.data[i + 2]) > limit) off++;
    }
    return off / (p.width * p.height);
  }, desktopUrl, pageUrl, MAX_DELTA);
}

const env = useBrowser();
const SCRIPT = readScript('pictures.txt');
let desktop;
before(() => { desktop = desktopShots(SCRIPT); });

// One page plays the script once; each frame's comparison is a subtest of that case.
test('the page draws the title, the stage select and a run as the desktop does', async (t) => {
  const page = await env.open(t, 'manual&nosw');
  const result = await runScript(page, SCRIPT);
  assert.strictEqual(result.status, 'passed', result.errors.join('; '));
  for (const name of FRAMES) {
    await t.test(name, async (st) => {
      const s = await share(page, desktop[name], result.screenshots[name]);
      st.diagnostic(`${(s * 100).toFixed(2)} % of pixels differ by more than ${MAX_DELTA}`);
      assert.ok(s <= MAX_SHARE, `${name}: ${(s * 100).toFixed(2)} % of pixels differ`);
    });
  }
});
