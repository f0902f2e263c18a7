// What the browser benchmarks share: the route to a busy stage, a page in a fresh profile of its
// own, and the arithmetic of their figures.
'use strict';

// Stage 25 reached from the title with 5000 coins, its run just started (scripts add what they
// time after it).
const TO_STAGE_25 = `seed 25
set FIRSTGIFT true
set COIN 5000
set LASTUNLOCKSTAGE 25
frames 10
tap image=image/menu_play.png
frames 45
tap image=image/ui_right.png
frames 30
tap label=25
frames 60
`;

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  return v[Math.floor(v.length / 2)];
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A page in a browser context of its own (fresh storage, no service worker yet) with viewport;
// at url if one is given. close() closes the context.
async function freshPage(browser, viewport, url = null) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  if (url) await page.goto(url);
  return {context, page};
}

module.exports = {TO_STAGE_25, median, sleep, freshPage};
