// The canvas backend's looks on a small fixture: a 2 x 1 image (a white and a black pixel) drawn
// large through the page's own draw call, then single pixels read back. Tint, opacity, additive
// blending, mirroring and plain rectangles each change known pixels in a known way.
'use strict';
const assert = require('assert');
const {test} = require('node:test');
const {useBrowser} = require('./support');

// One record by name: kind Image or Rectangle, destination (top left, y down), colour, flag
// names. The page lays it out by the record layout the game's C++ gave it (TLW.record).
function record({kind = 'Image', x = 100, y = 100, w = 200, h = 100, rgba = [255, 255, 255, 255],
                 flags = []}) {
  return {kind, x, y, w, h, rgba, flags};
}

// Draws the records over a clear colour and reads the pixels at the given points.
function drawAndRead(page, records, clear, points) {
  return page.evaluate(async (recs, clearColour, at) => {
    if (!TLW.images.fixture) {
      const data = new ImageData(new Uint8ClampedArray([255, 255, 255, 255, 0, 0, 0, 255]), 2, 1);
      TLW.images.fixture = await createImageBitmap(data);
      TLW.textures[999] = 'fixture';
    }
    const L = TLW.record, F = L.field;
    const numbers = new Float32Array(recs.length * L.stride);
    recs.forEach((r, i) => {
      const o = i * L.stride;
      numbers[o + F.Kind] = L.kind[r.kind];
      numbers[o + F.Texture] = 999;  // the fixture's texture id
      [numbers[o + F.DestX], numbers[o + F.DestY], numbers[o + F.DestW], numbers[o + F.DestH]] =
          [r.x, r.y, r.w, r.h];
      [numbers[o + F.Red], numbers[o + F.Green], numbers[o + F.Blue], numbers[o + F.Alpha]] =
          r.rgba;
      numbers[o + F.Flags] = r.flags.reduce((bits, name) => bits | L.flag[name], 0);
    });
    TLW.draw(numbers, recs.length, [], clearColour);
    // The points are design pixels; a driver with a smaller fixed window has a smaller canvas.
    const ctx = TLW.canvas.getContext('2d');
    const sx = TLW.canvas.width / TLW.designWidth, sy = TLW.canvas.height / TLW.designHeight;
    return at.map(([x, y]) =>
      Array.from(ctx.getImageData(Math.round(x * sx), Math.round(y * sy), 1, 1).data.slice(0, 3)));
  }, records, clear, points);
}

function near(actual, expected, what) {
  const off = actual.some((v, i) => Math.abs(v - expected[i]) > 3);
  assert.ok(!off, `${what}: saw ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}`);
}

// Points well inside the left (white) and right (black) halves of the default box.
const LEFT = [140, 150], RIGHT = [260, 150], OUTSIDE = [50, 50];

const env = useBrowser();
const CASES = [
  ['as it is', [record({})], 'rgb(0,0,255)',
   [[LEFT, [255, 255, 255]], [RIGHT, [0, 0, 0]], [OUTSIDE, [0, 0, 255]]]],
  ['tinted: the colour multiplies the image', [record({rgba: [255, 128, 0, 255]})], 'rgb(0,0,0)',
   [[LEFT, [255, 128, 0]], [RIGHT, [0, 0, 0]]]],
  ['half opaque over the clear colour', [record({rgba: [255, 255, 255, 128]})], 'rgb(0,0,255)',
   [[LEFT, [128, 128, 255]], [RIGHT, [0, 0, 127]]]],
  ['additive adds to what is below', [record({rgba: [255, 0, 0, 255], flags: ['Additive']})],
   'rgb(0,100,0)', [[LEFT, [255, 100, 0]], [RIGHT, [0, 100, 0]]]],
  ['mirrored across x', [record({flags: ['FlipX']})], 'rgb(0,0,255)',
   [[LEFT, [0, 0, 0]], [RIGHT, [255, 255, 255]]]],
  ['a plain rectangle', [record({kind: 'Rectangle', rgba: [10, 200, 30, 255]})], 'rgb(0,0,0)',
   [[LEFT, [10, 200, 30]], [RIGHT, [10, 200, 30]]]],
];

for (const [what, records, clear, checks] of CASES) {
  test(what, async (t) => {
    const page = await env.open(t, 'manual&nosw');
    const seen = await drawAndRead(page, records, clear, checks.map((c) => c[0]));
    checks.forEach(([at, expected], i) => near(seen[i], expected, `${what} at ${at}`));
    assert.deepStrictEqual(page.errors, []);
  });
}

// The tint cache holds a few colours here, so tints are dropped and their canvases painted again
// with other colours, some within one frame: every draw still shows its own colour.
test('tints beyond the cache keep their own colours', async (t) => {
  const page = await env.open(t, 'manual&nosw');
  await page.evaluate(() => { TLW.maxTints = 2; });
  const [A, B, C, D] = [[255, 0, 0], [0, 255, 0], [0, 0, 255], [255, 255, 0]];
  const tint = (rgb, x = 100) => record({x, rgba: [...rgb, 255]});
  const FRAMES = [
    [A], [B], [A], [C], [B], [A], [D], [C],
    [A, B, C, D],  // each one's canvas taken by a later one of the same frame
    [D, C, B, A],
  ];
  for (const frame of FRAMES) {
    const records = frame.map((rgb, i) => tint(rgb, 10 + i * 250));
    const points = frame.map((rgb, i) => [10 + i * 250 + 40, 150]);
    const seen = await drawAndRead(page, records, 'rgb(0,0,0)', points);
    frame.forEach((rgb, i) => near(seen[i], rgb, `${JSON.stringify(frame)}, draw ${i}`));
  }
  assert.deepStrictEqual(page.errors, []);
});
