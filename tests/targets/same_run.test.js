// The same run on every target: seeded sessions the game plays itself, replayed by
// tidelark-replay as g++ and as clang build it for x86-64 and as g++ builds it for arm64 (run
// under qemu-user), and by the page's WebAssembly, compared state hash by state hash, frame by
// frame. Each hash covers the whole state at full precision (see tidelark-replay --help).
//
// Settings: SAME_RUN_SEEDS (how many seeds, default 3), SAME_RUN_FIRST (the first, default 1),
// SAME_RUN_FRAMES (frames a session, default 7200: two minutes), SAME_RUN_JOBS (sessions at once,
// each on all four targets together; default 4). The long form is in docs/performance.md.
// Programs (the CMake test sets them): TIDELARK_REPLAY, TIDELARK_REPLAY_CLANG,
// TIDELARK_REPLAY_ARM64, TIDELARK_ARM64_SYSROOT, TIDELARK_ASSET_DIR, TIDELARK_SITE.
'use strict';
const assert = require('assert');
const {execFile, execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {setUp, openPage} = require('../web/support');

const SEEDS = Number(process.env.SAME_RUN_SEEDS || 3);
const FIRST = Number(process.env.SAME_RUN_FIRST || 1);
const FRAMES = Number(process.env.SAME_RUN_FRAMES || 7200);
const JOBS = Number(process.env.SAME_RUN_JOBS || 4);
const ASSETS = process.env.TIDELARK_ASSET_DIR;

const NATIVE = [
  {name: 'x86-64 g++', program: process.env.TIDELARK_REPLAY, prefix: []},
  {name: 'x86-64 clang', program: process.env.TIDELARK_REPLAY_CLANG, prefix: []},
  {name: 'arm64 g++ (qemu-user)', program: 'qemu-aarch64',
   prefix: ['-L', process.env.TIDELARK_ARM64_SYSROOT, process.env.TIDELARK_REPLAY_ARM64]},
];

function session(version, seed) {
  return [`version ${version}`, `seed ${seed}`, 'clock 1800000000', 'set FIRSTGIFT true',
          'autoplay on', `frames ${FRAMES}`, `expect frame == ${FRAMES}`, ''].join('\n');
}

// The hash after each frame, in order.
function hashesOf(logText) {
  return logText.split('\n').filter((l) => l).map((l, i) => {
    const [frame, hash] = l.split(' ');
    assert.strictEqual(Number(frame), i + 1, `the log's line ${i + 1} is frame ${frame}`);
    return hash;
  });
}

function replayNative(target, scriptFile, dir) {
  const log = path.join(dir, 'hashes.txt');
  const args = [...target.prefix, '--asset-dir', ASSETS, '--hash-log', log, scriptFile];
  return new Promise((resolve, reject) => {
    // Its save folder goes in the session's, which is removed even when a replay is killed.
    const env = {...process.env, TMPDIR: dir};
    execFile(target.program, args, {maxBuffer: 1 << 20, env}, (error, stdout, stderr) => {
      if (error) return reject(new Error(`${target.name}: ${error.message}\n${stderr}`));
      assert.match(stdout, new RegExp(`result ok score=\\d+ frames=${FRAMES} `), target.name);
      resolve(hashesOf(fs.readFileSync(log, 'utf8')));
    });
  });
}

// A page that a loaded machine starts too slowly is opened again: its start is not the run.
async function openFreshPage(env, context) {
  for (let attempt = 1; ; ++attempt) {
    try {
      return await openPage(context, env.server.url + '?manual&nosw');
    } catch (e) {
      if (attempt >= 3 || !(e && e.name === 'TimeoutError')) throw e;
    }
  }
}

async function replayInPage(env, script) {
  const context = await env.browser.createBrowserContext();
  try {
    const page = await openFreshPage(env, context);
    const result = await page.evaluate((t) => window.tidelark.runScript(t, {hashes: true}), script);
    assert.deepStrictEqual(result.errors, [], 'the page ran the session without a failure');
    assert.deepStrictEqual(page.errors, [], 'no page errors');
    return result.hashes;
  } finally {
    await context.close();
  }
}

// The first frame where b's hash is not a's (1-based), or 0 when they agree throughout.
function firstDifference(a, b) {
  const n = Math.max(a.length, b.length);
  for (let i = 0; i < n; ++i)
    if (a[i] !== b[i]) return i + 1;
  return 0;
}

// Runs fn over items, at most jobs at a time.
async function pool(items, jobs, fn) {
  let next = 0;
  const workers = Array.from({length: Math.min(jobs, items.length)}, async () => {
    while (next < items.length) await fn(items[next++]);
  });
  await Promise.all(workers);
}

(async () => {
  for (const t of NATIVE)
    assert.ok(t.prefix.concat([t.program]).every((p) => p), `${t.name}: no program given`);
  const version = execFileSync(process.env.TIDELARK_REPLAY, ['--version'], {encoding: 'utf8'}).trim();
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tidelark-same-run-'));
  const env = await setUp();
  const started = Date.now();
  const failures = [];
  const seconds = {};  // wall time of each target's replays, added up
  let compared = 0;
  try {
    const seeds = Array.from({length: SEEDS}, (_, i) => FIRST + i);
    let done = 0;
    await pool(seeds, JOBS, async (seed) => {
      const dir = fs.mkdtempSync(path.join(scratch, `seed-${seed}-`));
      const script = session(version, seed);
      const file = path.join(dir, 'session.txt');
      fs.writeFileSync(file, script);
      const timed = async (name, play) => {
        const start = Date.now();
        const hashes = await play();
        seconds[name] = (seconds[name] || 0) + (Date.now() - start) / 1000;
        return {name, hashes};
      };
      // Every replay ends before the folder goes, whichever failed.
      const settled = await Promise.allSettled([
        ...NATIVE.map((target) => timed(target.name, () =>
          replayNative(target, file, fs.mkdtempSync(path.join(dir, 'run-'))))),
        timed('the page (wasm)', () => replayInPage(env, script)),
      ]);
      fs.rmSync(dir, {recursive: true, force: true});
      const failed = settled.find((r) => r.status === 'rejected');
      if (failed) throw failed.reason;
      const runs = settled.map((r) => r.value);
      const reference = runs[0];
      assert.strictEqual(reference.hashes.length, FRAMES, 'a hash a frame');
      for (const other of runs.slice(1)) {
        const at = firstDifference(reference.hashes, other.hashes);
        if (at) failures.push(`seed ${seed}: ${other.name} differs from ${reference.name} ` +
                              `first at frame ${at} of ${FRAMES}`);
        compared += other.hashes.length;
      }
      if (++done % 100 === 0 && done < SEEDS)
        console.log(`# ${done} of ${SEEDS} sessions compared, ${failures.length} differing`);
    });
  } finally {
    await env.done();
    fs.rmSync(scratch, {recursive: true, force: true});
  }
  const total = ((Date.now() - started) / 1000).toFixed(1);
  console.log(`same run: ${SEEDS} seeds (${FIRST} to ${FIRST + SEEDS - 1}) x ${FRAMES} frames on ${NATIVE.length + 1} targets, ` +
              `${compared} frame hashes compared with x86-64 g++'s, ${failures.length} differing ` +
              `sessions, ${total} s`);
  for (const [name, s] of Object.entries(seconds))
    console.log(`  ${name}: ${(s / SEEDS).toFixed(2)} s a session (wall, ${JOBS} at once)`);
  for (const f of failures) console.log(`not ok - ${f}`);
  if (failures.length) process.exitCode = 1;
})().catch((e) => {
  console.log(`not ok - same run: ${e && e.stack ? e.stack : e}`);
  process.exitCode = 1;
});
