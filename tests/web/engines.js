// The browser engines the page is tested in, each started headless with a profile of its own:
// Chromium and Firefox ESR through puppeteer, WPE WebKit through its WebDriver. A launched engine
// is a puppeteer-like Browser: createBrowserContext() -> newPage() -> a Page with evaluate,
// waitForFunction, $eval, $$eval, goto, reload, close, mouse, keyboard, touchscreen, errors and
// warnings. What an engine's driver cannot do is in ABILITIES, so a test can skip with a reason.
//
// Programs: CHROMIUM, FIREFOX, WPE_DRIVER, COG, PULSEAUDIO in the environment, else on PATH.
'use strict';
const {spawn, execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const puppeteer = require('puppeteer-core');

// Why a case cannot run in an engine, by what it needs; absent means it can.
const ABILITIES = {
  chromium: {},
  firefox: {
    // puppeteer marks every evaluate over WebDriver BiDi as a user activation.
    noGestureYet: 'every script call counts as a user gesture in Firefox over WebDriver BiDi',
    touch: 'puppeteer emulates no touch screen in Firefox',
    layoutShift: 'Firefox reports no layout shifts (no layout-shift performance entries)',
  },
  wpe: {
    viewport: 'the WPE driver keeps a fixed 800x600 viewport',
    touch: 'the WPE driver delivers touches as mouse events',
    offlineMode: 'the WPE driver has no offline mode (the test stops the server instead)',
    beforeLoad: 'WebDriver classic runs no script before the page\'s own',
    loadLog: 'WebDriver classic sees no console line written while the page loads',
    secondTab: 'a WPE session has one view; a second session has storage of its own',
    keptProfile: 'a WebKit automation session keeps its storage only for its own life',
    layoutShift: 'WebKit reports no layout shifts (no layout-shift performance entries)',
  },
};

function which(envName, names) {
  if (process.env[envName]) return process.env[envName];
  for (const name of names) {
    try {
      return execFileSync('which', [name], {encoding: 'utf8'}).trim();
    } catch (e) { /* next */ }
  }
  return null;
}

function need(envName, names) {
  const found = which(envName, names);
  if (!found) throw new Error(`no ${names[0]} on PATH (set ${envName})`);
  return found;
}

// Whether an engine's programs are installed (the suite registers only those that are).
function engineInstalled(engine) {
  switch (engine) {
    case 'chromium': return !!which('CHROMIUM', ['chromium', 'chromium-browser']);
    case 'firefox': return !!which('FIREFOX', ['firefox-esr', 'firefox']) &&
                           !!which('PULSEAUDIO', ['pulseaudio']);
    case 'wpe': return !!which('WPE_DRIVER', ['WPEWebDriver']) && !!which('COG', ['cog']);
    default: return false;
  }
}

function scratch(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `tidelark-${prefix}-`));
}

// Processes a test started, ended by their process group if the test process exits without
// closing them (a crash, an uncaught error), so no driver or sound server outlives it.
const children = new Set();
process.on('exit', () => {
  for (const pid of children) {
    try { process.kill(-pid, 'SIGKILL'); } catch (e) { /* gone */ }
  }
});
function startChild(program, args, options = {}) {
  const child = spawn(program, args, {stdio: 'ignore', detached: true, ...options});
  children.add(child.pid);
  child.on('exit', () => children.delete(child.pid));
  child.stop = () => new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve();
    child.on('exit', resolve);
    try { process.kill(-child.pid, 'SIGTERM'); } catch (e) { resolve(); }
  });
  return child;
}

// Polls until test() resolves truthy; gives up after timeout ms with what.
async function until(test, what, timeout = 30000) {
  const end = Date.now() + timeout;
  for (;;) {
    try {
      if (await test()) return;
    } catch (e) { /* not yet */ }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// --- Chromium ---------------------------------------------------------------------------------
// profile: a folder the caller keeps (a browser killed and started again on the same disk);
// without it the profile is the browser's own, removed when it closes.
async function launchChromium(extraArgs = [], profile = null) {
  const args = [
    '--disable-background-networking', '--disable-component-update', '--no-first-run',
    '--disable-default-apps', '--disable-sync', '--disable-dev-shm-usage',
    // The real world's rule: sound starts only after a gesture.
    '--autoplay-policy=user-gesture-required',
    ...extraArgs,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const userDataDir = profile || scratch('chromium');
  const browser = await puppeteer.launch({
    executablePath: need('CHROMIUM', ['chromium', 'chromium-browser']), headless: true, args,
    userDataDir, ignoreDefaultArgs: ['--mute-audio'], protocolTimeout: 120000, timeout: 120000,
  });
  return withCleanUp(browser, 'chromium', async () => {
    if (!profile) fs.rmSync(userDataDir, {recursive: true, force: true});
  });
}

// --- Firefox ESR ------------------------------------------------------------------------------
// Without a sound server every AudioContext stays suspended, so each Firefox gets a PulseAudio
// of its own with a sink that plays to nowhere.
async function startSoundServer() {
  const dir = scratch('pulse');
  const socket = path.join(dir, 'native');
  const server = startChild(need('PULSEAUDIO', ['pulseaudio']), [
    '--daemonize=no', '--exit-idle-time=-1', '-n', '--use-pid-file=no', '--disallow-exit',
    '--load=module-null-sink sink_name=null',
    `--load=module-native-protocol-unix socket=${socket} auth-anonymous=1`,
  ], {env: {...process.env, HOME: dir, XDG_RUNTIME_DIR: dir, XDG_CONFIG_HOME: dir}});
  await until(() => fs.existsSync(socket), 'the sound server', 120000);
  return {
    env: {PULSE_SERVER: `unix:${socket}`},
    stop: async () => {
      await server.stop();
      fs.rmSync(dir, {recursive: true, force: true});
    },
  };
}

async function launchFirefox(profile = null) {
  const sound = await startSoundServer();
  const userDataDir = profile || scratch('firefox');
  let browser;
  try {
    browser = await puppeteer.launch({
      browser: 'firefox', executablePath: need('FIREFOX', ['firefox-esr', 'firefox']),
      headless: true, userDataDir, protocolTimeout: 120000, timeout: 120000,
      env: {...process.env, ...sound.env},
      extraPrefsFirefox: {
        // Hold sound until a gesture, as Chromium's user-gesture-required does.
        'media.autoplay.default': 1,
        'media.autoplay.block-webaudio': true,
        'media.autoplay.blocking_policy': 0,
      },
    });
  } catch (e) {
    await sound.stop();
    throw e;
  }
  // A Firefox killed by its test takes its sound server with it.
  browser.process().once('exit', () => sound.stop());
  return withCleanUp(browser, 'firefox', async () => {
    await sound.stop();
    if (!profile) fs.rmSync(userDataDir, {recursive: true, force: true});
  });
}

function withCleanUp(browser, engine, cleanUp) {
  const close = browser.close.bind(browser);
  browser.engine = engine;
  browser.close = async () => {
    try {
      await close();
    } finally {
      await cleanUp();
    }
  };
  return browser;
}

// --- WPE WebKit over WebDriver ----------------------------------------------------------------
const KEYS = {Escape: '\uE00C', Backspace: '\uE003', ' ': '\uE00D', ArrowLeft: '\uE012',
              ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015', Enter: '\uE007'};

// Runs fn (a function or an expression's text) in the page with args, awaiting a promise it
// returns. The answer crosses as JSON text (WebDriver reorders an object's keys) together with
// the errors and warnings the page has seen since the hook went in.
const EVALUATE = `
  const [source, args, done] = [arguments[0], arguments[1], arguments[arguments.length - 1]];
  const seen = () => {
    const s = window.__tlSeen || {errors: [], warnings: []};
    window.__tlSeen = {errors: [], warnings: []};
    return s;
  };
  Promise.resolve().then(() => {
    const value = (0, eval)('(' + source + ')');
    return typeof value === 'function' ? value(...args) : value;
  }).then((v) => done({value: v === undefined ? undefined : JSON.stringify(v), ...seen()}),
          (e) => done({error: String(e && e.stack || e), ...seen()}));`;

// The page's errors and warnings from the moment this runs (WebDriver classic has no events).
const HOOK = `
  if (!window.__tlSeen) {
    window.__tlSeen = {errors: [], warnings: []};
    addEventListener('error', (e) => window.__tlSeen.errors.push(e.message));
    addEventListener('unhandledrejection', (e) => window.__tlSeen.errors.push(String(e.reason)));
    const warn = console.warn.bind(console);
    console.warn = (...a) => { window.__tlSeen.warnings.push(a.join(' ')); warn(...a); };
  }`;

class WebDriverPage {
  constructor(session, context) {
    this.session = session;
    this.context = context;
    this.errors = [];
    this.warnings = [];
    this.position = {x: 0, y: 0};
    this.mouse = {
      move: (x, y) => this.act([{type: 'pointerMove', x: Math.round(x), y: Math.round(y),
                                 origin: 'viewport', duration: 0}]).then(() => {
        this.position = {x: Math.round(x), y: Math.round(y)};
      }),
      down: () => this.act([{type: 'pointerDown', button: 0}]),
      up: () => this.act([{type: 'pointerUp', button: 0}]),
      click: async (x, y) => {
        await this.mouse.move(x, y);
        await this.act([{type: 'pointerDown', button: 0}, {type: 'pointerUp', button: 0}]);
      },
    };
    // A touch reaches WebKit through its driver as mouse events.
    this.touchscreen = {
      tap: (x, y) => this.mouse.click(x, y),
      touchStart: async (x, y) => { await this.mouse.move(x, y); await this.mouse.down(); },
      touchEnd: () => this.mouse.up(),
    };
    this.keyboard = {
      press: (key) => {
        const value = KEYS[key] || key;
        return this.session.post('actions', {actions: [{
          type: 'key', id: 'keyboard', actions: [{type: 'keyDown', value}, {type: 'keyUp', value}],
        }]});
      },
    };
  }

  act(actions) {
    return this.session.post('actions', {actions: [{type: 'pointer', id: 'mouse',
                                                    parameters: {pointerType: 'mouse'}, actions}]});
  }

  browserContext() { return this.context; }

  async goto(url) {
    await this.session.post('url', {url});
    await this.hook();
  }

  async reload() {
    await this.session.post('refresh', {});
    await this.hook();
  }

  hook() {
    return this.session.post('execute/sync', {script: HOOK, args: []});
  }

  async evaluate(fn, ...args) {
    const source = typeof fn === 'function' ? fn.toString() : fn;
    const r = await this.session.post('execute/async', {script: EVALUATE, args: [source, args]});
    this.errors.push(...r.errors);
    this.warnings.push(...r.warnings);
    if (r.error !== undefined) throw new Error(`in the page: ${r.error}`);
    return r.value === undefined ? undefined : JSON.parse(r.value);
  }

  async waitForFunction(fn, options = {}, ...args) {
    const source = typeof fn === 'function' ? fn.toString() : `() => (${fn})`;
    let last;
    await until(async () => (last = await this.evaluate(source, ...args)),
                `${source.slice(0, 80)}`, options.timeout || 30000);
    return last;
  }

  $eval(selector, fn, ...args) {
    return this.evaluate((s, f, a) => (0, eval)('(' + f + ')')(document.querySelector(s), ...a),
                         selector, fn.toString(), args);
  }

  $$eval(selector, fn, ...args) {
    return this.evaluate((s, f, a) => (0, eval)('(' + f + ')')([...document.querySelectorAll(s)],
                                                                ...a),
                         selector, fn.toString(), args);
  }

  async click(selector) {
    const at = await this.$eval(selector, (el) => {
      const b = el.getBoundingClientRect();
      return {x: b.left + b.width / 2, y: b.top + b.height / 2};
    });
    await this.mouse.click(at.x, at.y);
  }

  focus(selector) { return this.$eval(selector, (el) => el.focus()); }

  async close() { await this.context.close(); }
}

// One WebDriver session: its own browser process and its own storage.
class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }
  post(what, body) { return webdriver(this.base, 'POST', `/session/${this.id}/${what}`, body); }
  quit() { return webdriver(this.base, 'DELETE', `/session/${this.id}`); }
}

function webdriver(base, method, route, body) {
  return new Promise((resolve, reject) => {
    const data = body === undefined ? null : Buffer.from(JSON.stringify(body));
    const request = http.request(base + route, {
      method, headers: data ? {'content-type': 'application/json', 'content-length': data.length}
                           : {},
    }, (response) => {
      const parts = [];
      response.on('data', (p) => parts.push(p));
      response.on('end', () => {
        let answer;
        try {
          answer = JSON.parse(Buffer.concat(parts).toString('utf8'));
        } catch (e) {
          return reject(new Error(`${method} ${route}: HTTP ${response.statusCode}`));
        }
        const value = answer.value;
        if (response.statusCode >= 400 || (value && value.error)) {
          return reject(new Error(`${method} ${route}: ${value.error}: ${value.message}`));
        }
        resolve(value);
      });
    });
    request.on('error', reject);
    if (data) request.write(data);
    request.end();
  });
}

// A context is a session (WebKit's automation gives each session ephemeral storage); it holds
// one page.
class WebDriverContext {
  constructor(browser) {
    this.browser = browser;
    this.session = null;
    this.page = null;
  }
  async newPage() {
    if (this.page) throw new Error(ABILITIES.wpe.secondTab);
    const value = await webdriver(this.browser.base, 'POST', '/session',
                                  {capabilities: {alwaysMatch: this.browser.capabilities}});
    this.session = new Session(this.browser.base, value.sessionId);
    // A long script on a loaded machine outlasts the driver's 30-s default.
    await this.session.post('timeouts', {script: 600000, pageLoad: 120000});
    this.browser.contexts.add(this);
    this.page = new WebDriverPage(this.session, this);
    return this.page;
  }
  async close() {
    this.browser.contexts.delete(this);
    if (this.session) {
      const session = this.session;
      this.session = null;
      await session.quit().catch(() => {});
    }
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = require('net').createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const port = server.address().port;
      server.close(() => resolve(port));
    });
  });
}

async function launchWpe() {
  const port = await freePort();
  const driver = startChild(need('WPE_DRIVER', ['WPEWebDriver']), [`--port=${port}`]);
  const base = `http://127.0.0.1:${port}`;
  await until(() => webdriver(base, 'GET', '/status').then((s) => s && s.ready !== false),
              'the WPE driver', 120000);
  const contexts = new Set();
  return {
    engine: 'wpe', base, contexts,
    // A back/forward cache would keep a navigated-away page holding the save's lock.
    capabilities: {browserName: 'cog', 'wpe:browserOptions': {
      binary: need('COG', ['cog']),
      args: ['--automation', '--platform=headless', '--enable-page-cache=false'],
    }},
    async createBrowserContext() { return new WebDriverContext(this); },
    async newPage() { return (await this.createBrowserContext()).newPage(); },
    async close() {
      for (const c of [...contexts]) await c.close();
      await driver.stop();
    },
  };
}

const LAUNCH = {chromium: launchChromium, firefox: launchFirefox, wpe: launchWpe};

// A headless browser of the engine; args are extra command-line arguments (Chromium only) and
// profile a profile folder the caller keeps (Chromium and Firefox).
async function launchEngine(engine, {args = [], profile = null} = {}) {
  const launch = LAUNCH[engine];
  if (!launch) throw new Error(`no browser engine "${engine}" (known: ${Object.keys(LAUNCH)})`);
  if (args.length && engine !== 'chromium') throw new Error(`${engine} takes no extra arguments`);
  if (profile && engine === 'wpe') throw new Error(ABILITIES.wpe.keptProfile);
  return engine === 'chromium' ? launchChromium(args, profile) : launch(profile);
}

module.exports = {ENGINE_NAMES: Object.keys(LAUNCH), ABILITIES, launchEngine, engineInstalled,
                  until};
