// Two tabs of the game: the second plays without saving and says so on the canvas, clear of every
// button; when the first closes, the second takes the saving over at once, from the record the
// first left, and says so.
'use strict';
const assert = require('assert');
const {test} = require('node:test');
const {useBrowser, cannot, openBeside, play, designToClient} = require('./support');

const env = useBrowser();


// The page boxes (CSS pixels) of every button the dump shows.
async function buttonBoxes(page, dump) {
  const boxes = [];
  const walk = async (nodes) => {
    for (const n of nodes || []) {
      if (n.type === 'MenuItemImage' || /^image\/(menu_|close)/.test(n.image || '')) {
        const [x, y, w, h] = n.box;
        const a = await designToClient(page, x, y + h), b = await designToClient(page, x + w, y);
        boxes.push({what: n.image, left: a.x, top: a.y, right: b.x, bottom: b.y});
      }
      await walk(n.children);
    }
  };
  await walk(dump.nodes);
  return boxes;
}

function overlaps(a, b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

test('a second tab says it does not save, covering no button, and takes over when the first closes',
     {skip: cannot('secondTab')}, async (t) => {
  const first = await env.open(t, 'manual&nosw');
  await play(first, 'set COIN 444\nframes 2');
  const second = await openBeside(first, env.url('manual&nosw'),
                                  cannot('viewport') ? {} : {viewport: {width: 915, height: 412}});
  assert.strictEqual(await second.evaluate(() => tidelark.saving), false);
  const dump = await play(second, 'frames 10\ndump');
  const note = await second.$eval('#message', (m) => {
    const r = m.getBoundingClientRect(), c = document.getElementById('game').getBoundingClientRect();
    return {text: m.textContent, left: r.left, top: r.top, right: r.right, bottom: r.bottom,
            inside: r.left >= c.left && r.right <= c.right && r.top >= c.top && r.bottom <= c.bottom};
  });
  assert.match(note.text, /another tab/);
  assert.ok(note.inside, 'on the canvas');
  const buttons = await buttonBoxes(second, dump);
  assert.ok(buttons.length >= 5, `the title's buttons: ${buttons.map((b) => b.what)}`);
  for (const b of buttons) assert.ok(!overlaps(note, b), `the note covers ${b.what}`);
  await play(second, 'set COIN 5\nframes 1');

  // The first tab closes: the second saves from now on, from the record the first left.
  await first.close({runBeforeUnload: true});
  await second.waitForFunction(() => tidelark.saving === true, {timeout: 60000});
  const text = await second.$eval('#message', (m) => m.textContent);
  assert.match(text, /saves your progress now/);
  assert.doesNotMatch(text, /another tab/);
  await play(second, 'expect record.COIN == 444\nset COIN 445\nframes 1');
  await second.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await second.evaluate(() => tidelark.saved());
  await play(second, 'expect stored.COIN == 445');
});
