// A CPU N times slower for a page in headless Chromium, in one of two ways:
//   cdp       Chromium's own throttling (Emulation.setCPUThrottlingRate): the page's main thread
//             only; it refuses workers, so a worker runs at this machine's full speed;
//   renderer  the page's renderer process, every thread of it (page, workers, compositor, the
//             canvas's drawing), stopped for (N - 1) / N of every short period by duty_cycle, a
//             small helper built on first use: each thread keeps its own share, as on a phone's
//             slower cores.
// Neither slows the browser or GPU process (the display's compositing; a phone's GPU).
// cpu_calibration.js measures how much each way slows a page and a worker.
'use strict';
const {execFileSync, spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

// The helper's period: short beside a frame's work, long beside what stopping and resuming a
// process costs (50 to 115 us a period here, lost from each running phase): at 1 ms periods
// work read 4.3 to 5.5 times slower at a rate of 4, at 4 ms 3.8 to 4.9.
const PERIOD_US = 4000;

const TICKS_A_SECOND = Number(execFileSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}).trim()) || 100;

let helper = null;
function dutyCycleProgram() {
  if (helper) return helper;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tidelark-duty-'));
  process.on('exit', () => fs.rmSync(dir, {recursive: true, force: true}));
  helper = path.join(dir, 'duty_cycle');
  execFileSync(process.env.CXX || 'c++', ['-O2', '-std=c++17', '-Wall', '-Wextra', '-Werror',
                                          path.join(__dirname, 'duty_cycle.cpp'), '-o', helper]);
  return helper;
}

// The fields of a /proc stat file after the name, and the name; null once the task is gone.
function readStat(file) {
  try {
    const stat = fs.readFileSync(file, 'utf8');
    return {name: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')),
            fields: stat.slice(stat.lastIndexOf(')') + 2).split(' ')};
  } catch (e) {
    return null;
  }
}
const parentOf = (pid) => { const s = readStat(`/proc/${pid}/stat`); return s ? Number(s.fields[1]) : 0; };
const cpuTicks = (s) => (s ? Number(s.fields[11]) + Number(s.fields[12]) : 0);  // utime + stime

// The processes started (at any depth) by the browser whose command line has one of the types.
function browserProcesses(browser, types = ['renderer']) {
  const root = browser.process().pid;
  const found = [];
  for (const entry of fs.readdirSync('/proc')) {
    const pid = Number(entry);
    if (!pid) continue;
    let cmdline;
    try {
      // Chromium rewrites its children's titles: the arguments may be one string.
      cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
    } catch (e) {
      continue;
    }
    if (!types.some((t) => cmdline.includes(`--type=${t}`))) continue;
    if (cmdline.includes('--top-chrome-webui')) continue;  // the browser's own pages
    for (let p = parentOf(pid); p > 1; p = parentOf(p)) {
      if (p === root) {
        found.push(pid);
        break;
      }
    }
  }
  return found;
}

// Stops pids for (rate - 1) / rate of every period until the returned stop() is called; stop()
// resolves to what the helper achieved ({cycles, run_us, stop_us, signal_us, late, realtime}).
function dutyCycle(pids, rate, periodUs = PERIOD_US) {
  const runUs = Math.round(periodUs / rate);
  const child = spawn(dutyCycleProgram(), [String(runUs), String(periodUs - runUs), ...pids.map(String)],
                      {stdio: ['ignore', 'pipe', 'inherit']});
  let out = '';
  child.stdout.on('data', (d) => { out += d; });
  const ended = new Promise((resolve) => child.on('exit', resolve));
  // A helper killed between its stop and its resume would leave them stopped.
  const resumeAll = () => pids.forEach((pid) => { try { process.kill(pid, 'SIGCONT'); } catch (e) { /* gone */ } });
  process.on('exit', resumeAll);
  return {
    pids,
    async stop() {
      child.kill('SIGTERM');
      await ended;
      resumeAll();
      process.removeListener('exit', resumeAll);
      const fields = out.trim().split(/\s+/);
      const report = {};
      for (let i = 0; i + 1 < fields.length; i += 2) report[fields[i]] = Number(fields[i + 1]);
      return report;
    },
  };
}

const mainThreadTicks = (pid) => cpuTicks(readStat(`/proc/${pid}/task/${pid}/stat`));

// CPU time of pid's threads in clock ticks, by the threads' names (threads of one name summed).
function threadTicks(pid) {
  const byName = {};
  let tids = [];
  try {
    tids = fs.readdirSync(`/proc/${pid}/task`);
  } catch (e) { /* gone */ }
  for (const tid of tids) {
    const stat = readStat(`/proc/${pid}/task/${tid}/stat`);
    if (stat) byName[stat.name] = (byName[stat.name] || 0) + cpuTicks(stat);
  }
  return byName;
}

// The renderer process of page: the one whose main thread's CPU time grows while the page
// spins. Stopping only it keeps the helper's cost down (each process costs tens of microseconds
// a period to stop and resume).
async function pageProcess(browser, page) {
  const pids = browserProcesses(browser);
  if (pids.length < 2) return pids[0];
  const before = pids.map(mainThreadTicks);
  await page.evaluate(() => { const end = performance.now() + 300; while (performance.now() < end); });
  const grown = pids.map((pid, i) => mainThreadTicks(pid) - before[i]);
  return pids[grown.indexOf(Math.max(...grown))];
}

// Slows page (cdp: a CDP session of it) rate times by the way how ('cdp' or 'renderer');
// resolves to {stop(): Promise<the helper's report or null>, describe: text}.
async function slowCpu(browser, page, cdp, rate, how = 'cdp', periodUs = PERIOD_US) {
  if (how === 'cdp') {
    await cdp.send('Emulation.setCPUThrottlingRate', {rate});
    return {describe: `Chromium's throttling ${rate}x (the page's thread only)`,
            async stop() { await cdp.send('Emulation.setCPUThrottlingRate', {rate: 1}); return null; }};
  }
  if (how === 'renderer') {
    const pid = await pageProcess(browser, page);
    if (!pid) throw new Error('no renderer process found');
    const cycle = dutyCycle([pid], rate, periodUs);
    const startedAt = Date.now(), before = threadTicks(pid);
    return {describe: `the page's renderer process (${pid}) stopped ${rate - 1}/${rate} of every ` +
                      `${periodUs} us`,
            async stop() {
              // Where the slowed time went: CPU ms a second of the busiest threads (a tick is
              // 10 ms where the kernel counts at 100 Hz).
              const after = threadTicks(pid), seconds = (Date.now() - startedAt) / 1000;
              const busy = Object.keys(after).map((name) => [name, (after[name] - (before[name] || 0)) *
                                                             1000 / TICKS_A_SECOND / seconds])
                                 .sort((a, b) => b[1] - a[1]).slice(0, 5)
                                 .map(([name, ms]) => `${name} ${ms.toFixed(0)}`);
              return {...await cycle.stop(), threads_ms_a_s: busy.join(', ')};
            }};
  }
  throw new Error(`unknown way to slow the CPU: ${how} (cdp or renderer)`);
}

module.exports = {slowCpu, dutyCycle, browserProcesses, pageProcess, PERIOD_US};
