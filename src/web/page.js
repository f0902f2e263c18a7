// The page around the game: loading, the checks for what the browser lacks, the canvas size,
// input, the page's lifecycle, the real-time loop, the sound (played here: web_audio_player.js),
// the save's lock between tabs, the service worker and the window.tidelark API that tests and
// tools use; the settings panel (a gear in the corner) and the volume keys change the comfort
// settings. The game itself (game_driver.js) runs in a worker in real time where the engine has
// a 2D OffscreenCanvas and fonts in workers, so its start, ticks and drawing leave this thread
// to the player's touches; elsewhere it runs here. `game` is the driver itself or its stand-in
// that sends the same calls to the worker, and everything below talks only to `game`.
//
// URL options: ?manual (no real-time loop: only scripts step frames, and the game runs here so
// scripts read the canvas at once), ?seed=N (seeds every run), ?store=grant (coin purchases
// complete instead of being cancelled), ?nosw (no service worker), ?noworker (the game runs
// here even where a worker could run it), ?board=URL (the online board each new best goes to;
// without it, the page's own origin when tidelark-board serves the page).
// A load for watching a run (watch.js: #watch=ID) plays the recording alone, in real time, and
// opens nothing of the save.
(function () {
  'use strict';
  var DESIGN_W = 1024, DESIGN_H = 640;
  var params = new URLSearchParams(location.search);
  var manual = params.has('manual');
  var runHere = manual || params.has('noworker');
  // The desktop's --seed range. The seed crosses into C++ as an unsigned 32-bit number beside a
  // flag, so no value in range is mistaken for "no seed".
  var MAX_SEED = 4294967295;
  var seedText = params.get('seed');
  var seed = seedText !== null && /^\d{1,10}$/.test(seedText) ? Number(seedText) : -1;
  if (seed > MAX_SEED) seed = -1;
  if (seedText !== null && seed < 0)
    console.warn('seed: "' + seedText + '" is not a number from 0 to ' + MAX_SEED +
                 '; runs are not seeded');
  var storeGrant = params.get('store') === 'grant';
  var canvas = document.getElementById('game');
  var fill = document.getElementById('fill');
  var loading = document.getElementById('loading');
  var messageBox = document.getElementById('message');
  var started = false;
  var watch = window.tidelarkWatch || {id: null};
  var watching = !!watch.id;
  var game = null;  // the driver, here or in the worker, once chosen
  var readyResolve, readyReject;
  var api = window.tidelark = {
    ready: new Promise(function (res, rej) { readyResolve = res; readyReject = rej; }),
    manual: manual,
    saving: null,
    messages: [],
    firstFrameAt: null,  // the title drawn (ms since the navigation started)
    lateAt: null,        // every other image and sound decoded
  };

  // The message line: what the page said, then the game's notice of the moment, if any.
  var notice = '';
  function showMessages() {
    var lines = api.messages.concat(notice ? [notice] : []);
    messageBox.textContent = lines.join(' ');
    messageBox.style.display = lines.length ? 'block' : 'none';
  }
  function say(text) {
    api.messages.push(text);
    showMessages();
  }
  api.say = say;
  function unsay(text) {
    api.messages = api.messages.filter(function (m) { return m !== text; });
    showMessages();
  }
  // The game's own notice ("Tidelark cannot save: disk full"), gone again with ''.
  api.notice = function (text) {
    notice = text;
    api.currentNotice = text;
    showMessages();
  };
  api.currentNotice = '';

  // --- what the browser lacks ---------------------------------------------------------------
  if (typeof WebAssembly !== 'object') {
    loading.style.display = 'none';
    say('This browser cannot run Tidelark: it has no WebAssembly. Try a current browser.');
    readyReject(new Error('no WebAssembly'));
    return;
  }
  var AudioCtor = window.AudioContext || window.webkitAudioContext;
  if (!AudioCtor) say('This browser has no Web Audio: the game plays without sound.');
  // The saves live in IndexedDB; whether the browser really keeps them shows when they open.
  var storage = null;
  try {
    storage = window.indexedDB || null;
  } catch (e) {
    storage = null;
  }
  function sayNoStorage() {
    say('This browser keeps no storage for the page: your progress will not be saved.');
  }
  if (!storage) sayNoStorage();

  // --- the canvas keeps 1024:640, centred; its pixels within a budget -----------------------
  // A phone's full density costs more pixels than it can fill at 60 frames a second, and the
  // art is drawn for 1024 x 640: the canvas takes the device's density up to 1.5 times the
  // art's pixels, and frames that keep running late step that budget down (to the art's own
  // size at the least, then half of it), never up again in the page's life.
  var budget = {pixels: DESIGN_W * DESIGN_H * 1.5, floor: DESIGN_W * DESIGN_H * 0.5,
                late: 0, frames: 0, last: 0, refresh: Infinity};
  var size = [canvas.width, canvas.height];
  function layout() {
    var w = window.innerWidth, h = window.innerHeight;
    var cssW = Math.min(w, h * DESIGN_W / DESIGN_H), cssH = cssW * DESIGN_H / DESIGN_W;
    var dpr = window.devicePixelRatio || 1;
    dpr = Math.min(dpr, Math.sqrt(budget.pixels / Math.max(1, cssW * cssH)));
    canvas.style.width = cssW + 'px';
    canvas.style.height = cssH + 'px';
    messageBox.style.left = (w - cssW / 2) / 2 + 'px';
    messageBox.style.width = cssW / 2 + 'px';
    messageBox.style.top = (h - cssH) / 2 + 6 + 'px';
    size = [Math.max(1, Math.round(cssW * dpr)), Math.max(1, Math.round(cssH * dpr))];
    // Once the game has the canvas, it sizes it (a worker may be drawing it).
    if (game) {
      game.resize(size[0], size[1]);
    } else if (canvas.width !== size[0] || canvas.height !== size[1]) {
      canvas.width = size[0];
      canvas.height = size[1];
    }
  }
  // Called with every display frame's time: a frame later than half as long again as the
  // display's own interval (the shortest seen) is late, and so is one the worker had no time
  // for (dropped); a quarter of 120 frames late steps down.
  function watchFrames(t, dropped) {
    var gap = t - budget.last;
    budget.last = t;
    if (!(gap > 0) || gap > 1000) return;  // the first frame, or back from hidden
    budget.refresh = Math.min(budget.refresh, Math.max(gap, 4));
    if (gap > budget.refresh * 1.5 || dropped) budget.late++;
    if (++budget.frames < 120) return;
    if (budget.late * 4 >= budget.frames && budget.pixels > budget.floor) {
      budget.pixels = Math.max(budget.floor, budget.pixels * 0.7);
      layout();
      console.info('canvas: frames run late; drawing ' + size[0] + ' x ' + size[1]);
    }
    budget.frames = 0;
    budget.late = 0;
  }
  api.canvasBudget = function () { return budget.pixels; };
  // The canvas's pixels, where the game runs ('worker' or 'page'), the frames drawn so far, and
  // the canvas as a PNG data URL once the frames sent so far are drawn.
  api.canvasSize = function () { return size.slice(); };
  api.drawnBy = function () { return game && game.inWorker ? 'worker' : 'page'; };
  api.framesDrawn = function () { return game ? game.framesDrawn() : 0; };
  api.canvasPicture = function () { return game.picture(); };
  window.addEventListener('resize', layout);
  layout();

  // --- input ----------------------------------------------------------------------------------
  function designPoint(clientX, clientY) {
    var r = canvas.getBoundingClientRect();
    return [(clientX - r.left) / r.width * DESIGN_W, (1 - (clientY - r.top) / r.height) * DESIGN_H];
  }
  var sound = TidelarkAudio;
  function gesture() {
    var first = !sound.audio.unlocked;
    sound.unlock();
    if (first && sound.audio.unlocked && game && game.inWorker) game.unlocked();
  }
  // source and phase by name (page_constants.h); the numbers come from the game.
  function pointer(source, phase, clientX, clientY) {
    if (!started) return;
    var p = designPoint(clientX, clientY);
    game.pointer(source, phase, p[0], p[1]);
  }
  var touchId = null;
  canvas.addEventListener('mousedown', function (e) {
    gesture();
    if (e.button !== 0) return;
    e.preventDefault();
    canvas.focus();
    pointer('Mouse', 'Down', e.clientX, e.clientY);
  });
  window.addEventListener('mousemove', function (e) { pointer('Mouse', 'Move', e.clientX, e.clientY); });
  window.addEventListener('mouseup', function (e) {
    if (e.button === 0) pointer('Mouse', 'Up', e.clientX, e.clientY);
  });
  function findTouch(list) {
    for (var i = 0; i < list.length; ++i)
      if (list[i].identifier === touchId) return list[i];
    return null;
  }
  canvas.addEventListener('touchstart', function (e) {
    e.preventDefault();  // no mouse events after it, no zoom, no scroll
    gesture();
    if (touchId !== null) return;
    var t = e.changedTouches[0];
    touchId = t.identifier;
    pointer('Touch', 'Down', t.clientX, t.clientY);
  }, {passive: false});
  canvas.addEventListener('touchmove', function (e) {
    e.preventDefault();
    var t = findTouch(e.changedTouches);
    if (t) pointer('Touch', 'Move', t.clientX, t.clientY);
  }, {passive: false});
  function touchEnd(phase) {
    return function (e) {
      e.preventDefault();
      // The end of a touch, not its start, is what lets a phone's browser start sound.
      if (phase === 'Up') gesture();
      var t = findTouch(e.changedTouches);
      if (!t) return;
      touchId = null;
      pointer('Touch', phase, t.clientX, t.clientY);
    };
  }
  canvas.addEventListener('touchend', touchEnd('Up'), {passive: false});
  canvas.addEventListener('touchcancel', touchEnd('Cancel'), {passive: false});
  document.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  document.addEventListener('gesturestart', function (e) { e.preventDefault(); });
  document.addEventListener('wheel', function (e) { if (e.ctrlKey) e.preventDefault(); }, {passive: false});

  var KEYS = {' ': 'Hold', 'Spacebar': 'Hold', 'ArrowUp': 'Hold', 'Up': 'Hold',
              'Escape': 'Back', 'Esc': 'Back', 'Backspace': 'Back',
              'ArrowLeft': 'Previous', 'Left': 'Previous', 'ArrowRight': 'Next', 'Right': 'Next'};
  // The volume keys: [music?, up?].
  var VOLUME_KEYS = {'[': [1, 0], ']': [1, 1], '-': [0, 0], '=': [0, 1]};
  function key(down) {
    return function (e) {
      var v = VOLUME_KEYS[e.key];
      if (v && down && started && !e.ctrlKey && !e.metaKey && !e.altKey) {
        e.preventDefault();
        game.volumeKey(v[0], v[1]);
        return;
      }
      // Keys on the settings belong to them (Space presses the gear, arrows move a slider).
      if (inSettings(e.target)) return;
      var k = KEYS[e.key];
      if (k === undefined) return;
      e.preventDefault();
      if (down) gesture();
      if (e.repeat || !started) return;
      game.key(k, down);
    };
  }
  window.addEventListener('keydown', key(true));
  window.addEventListener('keyup', key(false));

  // --- the settings panel --------------------------------------------------------------------
  // The comfort settings travel in the settings file's text form, so the page and the game
  // agree on one format; the game tells the page each time they change (showComfort).
  var gear = document.getElementById('settings');
  var panel = document.getElementById('panel');
  var musicSlider = document.getElementById('music-volume');
  var effectsSlider = document.getElementById('effects-volume');
  var flashSwitch = document.getElementById('reduced-flash');
  var comfortText = '';
  function inSettings(node) {
    return !!node && node.nodeType === 1 && (gear.contains(node) || panel.contains(node));
  }
  function readComfort() {
    var out = {};
    comfortText.split('\n').forEach(function (line) {
      var kv = line.split('=');
      if (kv.length === 2) out[kv[0]] = Number(kv[1]);
    });
    return out;
  }
  function showComfort(text) {
    comfortText = text;
    var c = readComfort();
    musicSlider.value = c.music_volume;
    effectsSlider.value = c.effects_volume;
    flashSwitch.checked = c.reduced_flash === 1;
    document.getElementById('music-value').textContent = c.music_volume;
    document.getElementById('effects-value').textContent = c.effects_volume;
  }
  function applyPanel() {
    var text = 'music_volume=' + Math.round(Number(musicSlider.value)) + '\n' +
               'effects_volume=' + Math.round(Number(effectsSlider.value)) + '\n' +
               'reduced_flash=' + (flashSwitch.checked ? 1 : 0) + '\n';
    game.setComfort(text);
  }
  function openPanel(open) {
    if (open) cover();
    panel.hidden = !open;
    gear.setAttribute('aria-expanded', open ? 'true' : 'false');
  }
  gear.addEventListener('click', function () { openPanel(panel.hidden); });
  [musicSlider, effectsSlider, flashSwitch].forEach(function (input) {
    input.addEventListener('input', applyPanel);
    input.addEventListener('change', applyPanel);
  });
  panel.addEventListener('keydown', function (e) {
    if (e.key !== 'Escape' && e.key !== 'Esc') return;
    e.preventDefault();
    openPanel(false);
    gear.focus();
  });
  // A press on the settings is a gesture (the sound may start) but never the finger.
  [gear, panel].forEach(function (el) {
    el.addEventListener('pointerdown', gesture);
    el.addEventListener('touchstart', function (e) { e.stopPropagation(); }, {passive: true});
  });

  // --- lifecycle ------------------------------------------------------------------------------
  // Whatever keeps the player from seeing or hearing the game pauses a run in progress, with the
  // game's own pause, before another tick: the rotate hint, the settings, a hidden page, sound
  // taken away by the phone. The player resumes it from the pause screen.
  function cover() {
    if (started) game.cover();
  }
  var upright = window.matchMedia('(orientation: portrait) and (max-width: 900px)');
  function checkUpright() {
    if (upright.matches) cover();
  }
  if (upright.addEventListener) upright.addEventListener('change', checkUpright);
  else if (upright.addListener) upright.addListener(checkUpright);
  function visibility() {
    if (!started) return;
    var hidden = document.visibilityState === 'hidden';
    if (hidden) cover();
    game.visibility(!hidden);
  }
  document.addEventListener('visibilitychange', visibility);
  window.addEventListener('pagehide', function () {
    if (!started) return;
    cover();
    game.visibility(false);
  });
  window.addEventListener('pageshow', function (e) { if (e.persisted) visibility(); });

  document.getElementById('fullscreen').addEventListener('click', function () {
    var el = document.documentElement;
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (el.requestFullscreen) {
      el.requestFullscreen().then(function () {
        if (screen.orientation && screen.orientation.lock)
          screen.orientation.lock('landscape').catch(function () {});
      }).catch(function () {});
    }
  });

  // The sound plays here, wherever the game runs; with the game in a worker, its context is made
  // by the player's first gesture, which leaves the page's thread free while the game starts.
  // The phone took it (a call, another app): not our own silence, so the run pauses.
  sound.onOpen = function (ctx) {
    ctx.addEventListener('statechange', function () {
      var A = sound.audio;
      if (ctx.state === 'interrupted' || (ctx.state === 'suspended' && A.unlocked && !A.silenced))
        cover();
    });
  };
  function openSound() {
    sound.open(AudioCtor, game && game.inWorker);
  }

  // --- the online board ------------------------------------------------------------------------
  // Runs and the player's id go only where the player pointed the page (?board=URL) or to the
  // page's own origin when tidelark-board serves the page, never to a third origin. The game's
  // board client queues, retries and keeps the runs; the driver carries its requests.
  var BOARD_PROBE_MS = 3000;
  function namedBoard(text) {
    var u = null;
    try {
      u = new URL(text);
    } catch (e) {}
    if (!u || (u.protocol !== 'http:' && u.protocol !== 'https:') || u.username || u.password ||
        u.search || u.hash) {
      console.warn('board: "' + text + '" is not an http:// or https:// address of a board; ' +
                   'playing offline');
      return null;
    }
    return u.origin + u.pathname.replace(/\/+$/, '');
  }
  // The page's own origin is a board when the board serves the page: its files then say so in a
  // header (a HEAD of the page, which every server answers, so others log no failed request).
  // What it answered last is remembered, so a page started offline (from the service worker)
  // still keeps its runs for that board.
  var OWN_BOARD = 'tidelark-own-board';
  function rememberOwnBoard(found) {
    try {
      if (found) window.localStorage.setItem(OWN_BOARD, location.origin);
      else window.localStorage.removeItem(OWN_BOARD);
    } catch (e) {}
    return found;
  }
  function rememberedOwnBoard() {
    try {
      return window.localStorage.getItem(OWN_BOARD) === location.origin ? location.origin : null;
    } catch (e) {
      return null;
    }
  }
  function probeOwnOrigin() {
    if (location.protocol !== 'http:' && location.protocol !== 'https:') return Promise.resolve(null);
    return TidelarkDriver.boardFetch(location.origin + location.pathname, 'HEAD', null, BOARD_PROBE_MS)
      .then(function (r) {
        var found = r.status === 200 && r.headers.get('X-Tidelark-Board') === '1';
        return rememberOwnBoard(found ? location.origin : null);
      }, rememberedOwnBoard);
  }
  var boardText = params.get('board');
  var boardFound = boardText !== null ? Promise.resolve(namedBoard(boardText)) : probeOwnOrigin();
  // The game's request id: the answer goes back to it (the game on this page asks here).
  api.boardRequest = function (id, method, path, body) {
    game.boardRequest(id, method, path, body);
  };
  api.board = function () { return game ? game.board() : null; };

  // --- loading and start ----------------------------------------------------------------------
  function progress(fraction) {
    fill.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + '%';
  }
  // The tab that holds the lock saves; another waits in line for it, and takes the saving over
  // as soon as the first tab closes.
  var OTHER_TAB = 'Tidelark is open in another tab: this one plays without saving.';
  var lockArrived = false;
  function holdTheSave() {
    if (!storage) return Promise.resolve(false);
    if (!navigator.locks) return Promise.resolve(true);
    return new Promise(function (resolve) {
      navigator.locks.request('tidelark-save', {ifAvailable: true}, function (lock) {
        resolve(!!lock);
        if (!lock) waitForTheSave();
        return lock ? new Promise(function () {}) : null;  // held for the page's life
      }).catch(function () { resolve(true); });
    });
  }
  function waitForTheSave() {
    navigator.locks.request('tidelark-save', function () {
      lockArrived = true;
      if (started) game.takeSave();
      return new Promise(function () {});
    }).catch(function () {});
  }

  // --- what the game tells the page (directly, or from the worker) ----------------------------
  // The title's close button: a page cannot close its own tab, so the game stops, saved, and the
  // page says it is closed, with a button that opens it again.
  var closed = false;
  function checkClosed() {
    if (closed || !started || !game.ended()) return closed;
    closed = true;
    game.visibility(false);  // saves the record, silences the sound
    canvas.style.visibility = 'hidden';
    gear.hidden = true;
    openPanel(false);
    document.getElementById('closed').hidden = false;
    document.getElementById('reopen').focus();
    return true;
  }
  document.getElementById('reopen').addEventListener('click', function () { location.reload(); });
  function loop(t) {
    if (watching && game.watchLeft()) {
      watch.leave();
      return;
    }
    if (!watching && checkClosed()) return;
    // A worker with frames of its own reports them as they come (its state).
    if (!game.ownFrames) watchFrames(t, !game.frame(t));
    requestAnimationFrame(loop);
  }
  var lateResolve;
  var lateDone = new Promise(function (res) { lateResolve = res; });
  var hooks = {
    progress: progress,
    say: say,
    openSound: openSound,
    noStorage: function () {
      storage = null;
      sayNoStorage();
    },
    started: function (s) {
      started = true;
      api.saving = watching ? false : s.saving;
      if (!watching && s.storage && !s.saving) say(OTHER_TAB);
      api.firstFrameAt = performance.now();
      loading.style.display = 'none';
      gear.hidden = false;
      if (lockArrived && !s.saving && !watching) game.takeSave();
      visibility();
      checkUpright();
      if (!manual || watching) {
        if (game.ownFrames) game.run();
        requestAnimationFrame(loop);
      }
      // Scripts and tests play the whole game: they start once everything is in.
      lateDone.then(readyResolve);
    },
    // A screen waits for images still on their way: the progress line shows, its ticks held.
    waiting: function (on, fraction) {
      if (on) {
        document.getElementById('loading-text').textContent = 'Loading\u2026';
        progress(fraction);
      }
      loading.style.display = on ? 'block' : 'none';
    },
    lateProgress: progress,
    comfort: showComfort,
    tookSave: function () {
      api.saving = true;
      unsay(OTHER_TAB);
      say('The other tab has closed: this one saves your progress now.');
    },
    lateDone: function () {
      api.lateAt = performance.now();
      lateResolve();
    },
    failed: function (e) { readyReject(new Error(e)); },
  };

  // The watch: {frame, total, plays, paused, ended, left, reason, problem, dumps}; null when playing.
  api.watch = function () {
    return watching && started ? JSON.parse(game.watchState()) : null;
  };
  // options.hashes: the result also carries the run's state hash after each frame.
  api.runScript = function (text, options) {
    var hashes = options && options.hashes ? 1 : 0;
    return api.ready.then(function () {
      return game.runScript(String(text), hashes);
    }).then(function (result) {
      checkClosed();
      return result;
    });
  };
  // What tests look into, without a tick (game_driver.js says what).
  api.inspect = function (what) { return game.inspect(what); };
  // The comfort settings in force, and the player's volumes as the Web Audio buses carry them
  // (the bus a sound has not yet needed is not made: null).
  api.comfort = function () { return started ? readComfort() : null; };
  api.gains = function () {
    var buses = sound.audio.buses;
    return {music: buses.music ? buses.music.gain.value : null,
            effects: buses.effects ? buses.effects.gain.value : null};
  };
  // Resolves once every save so far is on disk (true) or was refused (false); and what the disk
  // holds, read afresh ({key: bytes}).
  api.saved = function () {
    return api.ready.then(function () { return storage ? game.saved() : false; });
  };
  api.savesOnDisk = function () {
    return api.ready.then(function () { return storage ? game.savesOnDisk() : {}; });
  };
  api.ticks = function () { return started ? game.ticks() : 0; };
  api.audioLog = function () { return sound.audio.log.slice(); };
  api.audioState = function () { return sound.audio.ctx ? sound.audio.ctx.state : 'none'; };

  var config = {manual: manual, seed: seed, storeGrant: storeGrant, storage: !!storage,
                watching: watching};
  var before = watching ? watch.recording().then(function (run) { return {run: run}; })
                        : holdTheSave().then(function (holder) { return {holder: holder}; });
  function prepare() {
    Promise.all([before, boardFound]).then(function (r) {
      r[0].board = r[1];
      game.prepare(r[0]);
    });
  }

  // The game on this page: the code loads here and the driver is called directly.
  function runOnPage() {
    var driver = TidelarkDriver.create(config, hooks);
    game = driver;
    driver.setCanvas(canvas);
    var module = driver.moduleConfig();
    module.canvas = canvas;
    window.Module = module;
    prepare();
    var code = document.createElement('script');
    code.src = 'tidelark.js';
    code.onerror = function () { say('Tidelark could not load its code.'); };
    document.body.appendChild(code);
  }

  // The game in a worker: the same calls sent as messages, in order; what the page asks is
  // answered from what the worker sent after its last frame, or by a message back. One frame
  // is in flight at a time: a display frame while the worker is still busy is dropped (the
  // next one's time catches the ticks up). ownFrames: the worker times its frames itself, and
  // this thread's frames only watch for the game's end.
  function inWorker(worker, ownFrames) {
    var state = {ticks: 0, ended: false, watchLeft: false, drawn: 0, watch: 'null'};
    var asks = new Map(), nextAsk = 1, busy = false, leftOut = false;
    // What one task of this thread sends goes in one message, so the worker's own frames fall
    // between this thread's tasks, never inside one (a cover lands before another tick).
    var outbox = null;
    function send(message) {
      if (outbox) {
        outbox.push(message);
        return;
      }
      outbox = [message];
      Promise.resolve().then(function () {
        var messages = outbox;
        outbox = null;
        worker.postMessage(messages.length === 1 ? messages[0] : {op: 'batch', messages: messages});
      });
    }
    function call(name) {
      return function () {
        send({op: 'call', name: name, args: Array.prototype.slice.call(arguments)});
      };
    }
    function ask(name) {
      return function () {
        var args = Array.prototype.slice.call(arguments), id = nextAsk++;
        return new Promise(function (resolve, reject) {
          asks.set(id, {resolve: resolve, reject: reject});
          send({op: 'ask', id: id, name: name, args: args});
        });
      };
    }
    var g = {inWorker: true, ownFrames: ownFrames, board: function () { return boardName; }};
    var boardName = null;
    ['prepare', 'resize', 'pointer', 'key', 'volumeKey', 'setComfort', 'cover', 'visibility',
     'takeSave'].forEach(function (name) { g[name] = call(name); });
    ['saved', 'savesOnDisk', 'picture', 'runScript', 'inspect'].forEach(function (name) {
      g[name] = ask(name);
    });
    var prepareCall = g.prepare;
    g.prepare = function (what) {
      boardName = what.board || null;
      prepareCall(what);
    };
    g.unlocked = function () { send({op: 'unlocked'}); };
    g.run = function () { send({op: 'run', watching: watching}); };
    // False: the frame was late (still busy, or the last one's drawing was left out).
    g.frame = function (t) {
      var late = busy || leftOut;
      leftOut = false;
      if (!busy) {
        busy = true;
        send({op: 'frame', t: t, watching: watching});
      }
      return !late;
    };
    g.ticks = function () { return state.ticks; };
    g.ended = function () { return state.ended; };
    g.watchLeft = function () { return state.watchLeft; };
    g.watchState = function () { return state.watch; };
    g.framesDrawn = function () { return state.drawn; };
    g.boardRequest = function () {};  // the worker's own game asks the board itself
    worker.onmessage = function (e) {
      var m = e.data;
      if (m.op === 'state') {
        busy = false;
        leftOut = !m.drew;
        state.ticks = m.ticks;
        state.ended = m.ended;
        state.watchLeft = m.watchLeft;
        state.drawn = m.drawn;
        if (m.watch !== undefined) state.watch = m.watch;
        if (ownFrames) watchFrames(m.t, !m.drew);
      } else if (m.op === 'hook') {
        hooks[m.name].apply(null, m.args);
      } else if (m.op === 'sound') {
        sound.command(m.sound);
      } else if (m.op === 'answer') {
        var waiting = asks.get(m.id);
        asks.delete(m.id);
        if (m.error !== undefined) waiting.reject(new Error(m.error));
        else waiting.resolve(m.value);
      } else if (m.op === 'local') {
        try {
          if (m.value === null) window.localStorage.removeItem(m.key);
          else window.localStorage.setItem(m.key, m.value);
        } catch (err) {}
      } else if (m.op === 'notice') {
        api.notice(m.text);
      } else if (m.op === 'handOver') {
        watch.handOver(m.text, m.id);
      } else if (m.op === 'console') {
        console[m.level](m.text);
      } else if (m.op === 'error') {
        // The worker's failure is the page's: it shows where the page's own would.
        setTimeout(function () { throw new Error('game worker: ' + m.text); }, 0);
      }
    };
    return g;
  }
  function localEntries() {
    var out = {};
    try {
      for (var i = 0; i < window.localStorage.length; ++i) {
        var k = window.localStorage.key(i);
        if (k && k.indexOf('tidelark:') === 0) out[k] = window.localStorage.getItem(k);
      }
    } catch (e) {}
    return out;
  }
  // In real time the game runs in a worker where the engine can draw there; the worker says
  // whether it can before the canvas is handed over (that cannot be undone).
  function start() {
    if (runHere || typeof Worker === 'undefined' || typeof OffscreenCanvas === 'undefined' ||
        !canvas.transferControlToOffscreen) {
      runOnPage();
      return;
    }
    var worker;
    try {
      worker = new Worker('game_worker.js');
    } catch (e) {
      runOnPage();
      return;
    }
    worker.onerror = function () {
      worker.terminate();
      runOnPage();
    };
    worker.onmessage = function (e) {
      if (e.data.op !== 'hello') return;
      if (!e.data.ok) {
        worker.terminate();
        runOnPage();
        return;
      }
      var offscreen;
      try {
        offscreen = canvas.transferControlToOffscreen();
      } catch (err) {
        worker.terminate();
        runOnPage();
        return;
      }
      worker.onerror = function (ev) {
        say('Tidelark stopped: ' + ev.message);
        readyReject(new Error(ev.message));
      };
      game = inWorker(worker, !!e.data.ownFrames);
      openSound();
      worker.postMessage({op: 'init', config: config, canvas: offscreen, width: size[0],
                          height: size[1], sound: sound.on(), local: localEntries()}, [offscreen]);
      console.info('game: runs in a worker');
      prepare();
    };
  }

  if ('serviceWorker' in navigator && !params.has('nosw'))
    navigator.serviceWorker.register('sw.js').catch(function () {});

  start();
})();
