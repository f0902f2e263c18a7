#!/usr/bin/env node
// How much each way of slowing the CPU slows what a page runs, measured by one fixed piece of
// work (about 2 ms at full speed) timed by the thread that runs it:
//   page bursts     the work once every 20 ms on the page's thread (a frame's share of work);
//   worker bursts   the same in a dedicated worker;
//   both busy       page and worker each run it 60 times in a row, at the same time;
// each as the median time slowed over the median time at full speed. The ways: Chromium's
// throttling, the renderer's duty cycle (slow_cpu.js), and, to show why it is not used, a CPU
// quota of the renderer's cgroup (one for the process, and one a thread).
// Usage: node bench/web/cpu_calibration.js [--rate N] [--quota]   (--quota needs a writable
// cgroup v1 cpu controller)
'use strict';
const fs = require('fs');
const path = require('path');
const {launchBrowser} = require('../../tests/web/support');
const {slowCpu, pageProcess, PERIOD_US} = require('./slow_cpu');

const args = process.argv.slice(2);
const RATE = args.includes('--rate') ? Number(args[args.indexOf('--rate') + 1]) : 4;
const QUOTA = args.includes('--quota');
const PERIODS = args.includes('--periods') ? args[args.indexOf('--periods') + 1].split(',').map(Number)
                                           : [PERIOD_US];
const CGROUP = '/sys/fs/cgroup/cpu';

// Runs in the page and, as the worker's source, in the worker.
const WORK = `
function work(n) {
  let x = 1;
  for (let i = 0; i < n; ++i) x = (Math.imul(x, 1103515245) + 12345) | 0;
  return x;
}
function median(v) { v = [...v].sort((a, b) => a - b); return v[Math.floor(v.length / 2)]; }
async function bursts(n, count) {
  const times = [];
  for (let i = 0; i < count; ++i) {
    const t = performance.now();
    self.sink = work(n);
    times.push(performance.now() - t);
    await new Promise((r) => setTimeout(r, 20));
  }
  return median(times);
}
function run(n, count) {
  const t = performance.now();
  for (let i = 0; i < count; ++i) self.sink = work(n);
  return performance.now() - t;
}
`;
const WORKER = WORK + `
onmessage = async (e) => {
  const [what, n, count] = e.data;
  postMessage(what === 'bursts' ? await bursts(n, count) : run(n, count));
};
`;

async function setUp(page) {
  await page.evaluate((work, worker) => {
    (0, eval)(work);
    const w = new Worker(URL.createObjectURL(new Blob([worker], {type: 'text/javascript'})));
    window.inWorker = (...message) => new Promise((resolve) => {
      w.onmessage = (e) => resolve(e.data);
      w.postMessage(message);
    });
    // The work's size for about 2 ms here, at full speed, once the JIT has compiled it.
    for (let i = 0; i < 200; ++i) run(100000, 1);
    let n = 100000;
    for (;;) {
      const t = run(n, 5) / 5;
      if (t > 1) { window.N = Math.round(n * 2 / t); break; }
      n *= 2;
    }
  }, WORK, WORKER);
}

async function measure(page) {
  return page.evaluate(async () => {
    const pageBursts = await bursts(N, 25);
    const workerBursts = await inWorker('bursts', N, 25);
    const worker = inWorker('run', N, 60);
    const pageBusy = run(N, 60);
    const workerBusy = await worker;
    return {pageBursts, workerBursts, pageBusy: pageBusy / 60, workerBusy: (await workerBusy) / 60};
  });
}

// A cgroup v1 CPU quota of rate-th of one CPU: for the whole of each process, or each thread.
function quota(pids, rate, perThread) {
  const groups = [];
  const make = (name, ids) => {
    const dir = path.join(CGROUP, `tidelark-calibration-${process.pid}-${name}`);
    fs.mkdirSync(dir);
    fs.writeFileSync(path.join(dir, 'cpu.cfs_period_us'), '4000');
    fs.writeFileSync(path.join(dir, 'cpu.cfs_quota_us'), String(Math.round(4000 / rate)));
    for (const id of ids) fs.writeFileSync(path.join(dir, 'tasks'), String(id));
    groups.push(dir);
  };
  for (const pid of pids) {
    const tids = fs.readdirSync(`/proc/${pid}/task`);
    if (perThread) tids.forEach((tid) => make(tid, [tid])); else make(pid, tids);
  }
  return {
    async stop() {
      for (const dir of groups) {
        for (const id of fs.readFileSync(path.join(dir, 'tasks'), 'utf8').split('\n').filter(Boolean)) {
          try { fs.writeFileSync(path.join(CGROUP, 'tasks'), id); } catch (e) { /* gone */ }
        }
        fs.rmdirSync(dir);
      }
      return null;
    },
  };
}

(async () => {
  const browser = await launchBrowser();
  try {
    const ways = [
      ['Chromium\'s throttling', (cdp, page) => slowCpu(browser, page, cdp, RATE, 'cdp')],
      ...PERIODS.map((us) => [`renderer duty cycle of ${us} us`,
                              (cdp, page) => slowCpu(browser, page, cdp, RATE, 'renderer', us)]),
    ];
    if (QUOTA) {
      ways.push(['cgroup quota, the process', async (cdp, page) => quota([await pageProcess(browser, page)], RATE, false)]);
      ways.push(['cgroup quota, each thread', async (cdp, page) => quota([await pageProcess(browser, page)], RATE, true)]);
    }
    console.log(`load average ${fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}, ` +
                `rate ${RATE}`);
    for (const [name, slowDown] of ways) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.goto('about:blank');
      await setUp(page);
      const cdp = await page.target().createCDPSession();
      const full = await measure(page);
      const slowed = await slowDown(cdp, page);
      const slow = await measure(page);
      const report = await slowed.stop();
      const ratio = (k) => (slow[k] / full[k]).toFixed(2);
      console.log(`${name}: page bursts ${ratio('pageBursts')}x, worker bursts ${ratio('workerBursts')}x, ` +
                  `both busy: page ${ratio('pageBusy')}x, worker ${ratio('workerBusy')}x ` +
                  `(full speed: ${full.pageBursts.toFixed(2)} / ${full.workerBursts.toFixed(2)} / ` +
                  `${full.pageBusy.toFixed(2)} / ${full.workerBusy.toFixed(2)} ms)` +
                  (report ? ` helper ${JSON.stringify(report)}` : ''));
      if (name === 'Chromium\'s throttling') {
        // Whether a worker's own session throttles it.
        const [worker] = page.workers();
        if (worker) {
          try {
            await worker.client.send('Emulation.setCPUThrottlingRate', {rate: RATE});
            console.log('  the worker\'s own session took the throttling');
          } catch (e) {
            console.log(`  the worker's own session: ${e.message}`);
          }
        }
      }
      await context.close();
    }
  } finally {
    await browser.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
