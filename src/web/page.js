// The page around the game: loading, the checks for what the browser lacks, the canvas size,
// input, the page's lifecycle, the real-time loop, sound unlocking, the service worker and the
// window.tidelark API that tests and tools use; the settings panel (a gear in the corner) and the
// volume keys change the comfort settings.
//
// URL options: ?manual (no real-time loop: only scripts step frames, and the canvas is drawn
// here so scripts read it at once), ?seed=N (seeds every run), ?store=grant (coin purchases
// complete instead of being cancelled), ?nosw (no service worker), ?noworker (the canvas drawn
// here even where a worker could draw it), ?board=URL (the online board each new best goes to;
// without it, the page's own origin when tidelark-board serves the page).
// A load for watching a run (watch.js: #watch=ID) plays the recording alone, in real time, and
// opens nothing of the save.
(function () {
  'use strict';
  var DESIGN_W = 1024, DESIGN_H = 640;
  var params = new URLSearchParams(location.search);
  var manual = params.has('manual');
  var drawHere = manual || params.has('noworker');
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
  var SEAM = null;  // the numbers page and game exchange, by name, as the game declares them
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
                late: 0, frames: 0, last: 0, refresh: Infinity, skipped: 0};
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
    var bw = Math.max(1, Math.round(cssW * dpr)), bh = Math.max(1, Math.round(cssH * dpr));
    // Once the code is in, the backend sizes the canvas (a worker may be drawing it).
    var code = typeof TLW !== 'undefined' && TLW.canvas;
    var resized = code ? TLW.resizeCanvas(bw, bh) : (canvas.width !== bw || canvas.height !== bh);
    if (!code && resized) {
      canvas.width = bw;
      canvas.height = bh;
    }
    if (resized && started) Module._tl_web_draw();  // resizing cleared it
  }
  // Called with every display frame's time: a frame later than half as long again as the
  // display's own interval (the shortest seen) is late, and so is one the drawing worker had no
  // time for; a quarter of 120 frames late steps down.
  function watchFrames(t) {
    var gap = t - budget.last;
    budget.last = t;
    var skipped = TLW.renderer ? TLW.renderer.skipped : 0, dropped = skipped > budget.skipped;
    budget.skipped = skipped;
    if (!(gap > 0) || gap > 1000) return;  // the first frame, or back from hidden
    budget.refresh = Math.min(budget.refresh, Math.max(gap, 4));
    if (gap > budget.refresh * 1.5 || dropped) budget.late++;
    if (++budget.frames < 120) return;
    if (budget.late * 4 >= budget.frames && budget.pixels > budget.floor) {
      budget.pixels = Math.max(budget.floor, budget.pixels * 0.7);
      layout();
      console.info('canvas: frames run late; drawing ' + TLW.canvasWidth() + ' x ' + TLW.canvasHeight());
    }
    budget.frames = 0;
    budget.late = 0;
  }
  api.canvasBudget = function () { return budget.pixels; };
  // The canvas's pixels, who draws them ('worker' or 'page'), the frames drawn so far, and the
  // canvas as a PNG data URL once the frames sent so far are drawn.
  api.canvasSize = function () {
    return typeof TLW === 'undefined' ? [canvas.width, canvas.height] : [TLW.canvasWidth(), TLW.canvasHeight()];
  };
  api.drawnBy = function () { return typeof TLW !== 'undefined' && TLW.renderer ? 'worker' : 'page'; };
  api.framesDrawn = function () { return typeof TLW === 'undefined' ? 0 : TLW.framesDrawn; };
  api.canvasPicture = function () { return TLW.snapshotLater(); };
  window.addEventListener('resize', layout);
  layout();

  // --- input ----------------------------------------------------------------------------------
  function designPoint(clientX, clientY) {
    var r = canvas.getBoundingClientRect();
    return [(clientX - r.left) / r.width * DESIGN_W, (1 - (clientY - r.top) / r.height) * DESIGN_H];
  }
  function gesture() {
    if (typeof TLW !== 'undefined') TLW.unlock();
  }
  // source and phase by name (page_constants.h); the numbers come from the game.
  function pointer(source, phase, clientX, clientY) {
    if (!started) return;
    var p = designPoint(clientX, clientY);
    Module._tl_web_pointer(SEAM.source[source], SEAM.phase[phase], p[0], p[1]);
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
        Module._tl_web_volume_key(v[0], v[1]);
        showComfort();
        return;
      }
      // Keys on the settings belong to them (Space presses the gear, arrows move a slider).
      if (inSettings(e.target)) return;
      var k = KEYS[e.key];
      if (k === undefined) return;
      e.preventDefault();
      if (down) gesture();
      if (e.repeat || !started) return;
      Module._tl_web_key(SEAM.key[k], down ? 1 : 0);
    };
  }
  window.addEventListener('keydown', key(true));
  window.addEventListener('keyup', key(false));

  // --- the settings panel --------------------------------------------------------------------
  // The comfort settings travel in the settings file's text form, so the page and the game
  // agree on one format.
  var gear = document.getElementById('settings');
  var panel = document.getElementById('panel');
  var musicSlider = document.getElementById('music-volume');
  var effectsSlider = document.getElementById('effects-volume');
  var flashSwitch = document.getElementById('reduced-flash');
  function inSettings(node) {
    return !!node && node.nodeType === 1 && (gear.contains(node) || panel.contains(node));
  }
  function readComfort() {
    var out = {};
    Module.UTF8ToString(Module._tl_web_comfort()).split('\n').forEach(function (line) {
      var kv = line.split('=');
      if (kv.length === 2) out[kv[0]] = Number(kv[1]);
    });
    return out;
  }
  function showComfort() {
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
    TLW.withCString(text, Module._tl_web_set_comfort);
    showComfort();
  }
  function openPanel(open) {
    if (open) cover();
    panel.hidden = !open;
    gear.setAttribute('aria-expanded', open ? 'true' : 'false');
    if (open) showComfort();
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
    if (started) Module._tl_web_cover();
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
    Module._tl_web_visibility(hidden ? 0 : 1);
  }
  document.addEventListener('visibilitychange', visibility);
  window.addEventListener('pagehide', function () {
    if (!started) return;
    cover();
    Module._tl_web_visibility(0);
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

  // --- the online board ------------------------------------------------------------------------
  // Runs and the player's id go only where the player pointed the page (?board=URL) or to the
  // page's own origin when tidelark-board serves the page, never to a third origin. The game's
  // board client queues, retries and keeps the runs; this only carries its requests.
  var BOARD_PROBE_MS = 3000, BOARD_REQUEST_MS = 60000, BOARD_ANSWER_BYTES = 1 << 20;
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
  // No cookies, no referrer, no redirects: a board is reached only at the address it was named by.
  function boardFetch(url, method, body, ms) {
    var controller = typeof AbortController === 'function' ? new AbortController() : null;
    var timer = controller ? setTimeout(function () { controller.abort(); }, ms) : 0;
    var options = {method: method, mode: 'cors', credentials: 'omit', cache: 'no-store',
                   redirect: 'error', referrerPolicy: 'no-referrer'};
    if (body !== null) {
      options.body = body;
      options.headers = {'Content-Type': 'application/json'};
    }
    if (controller) options.signal = controller.signal;
    return fetch(url, options).then(function (response) {
      return response.text().then(function (text) {
        clearTimeout(timer);
        return {status: response.status, headers: response.headers, body: text};
      });
    }, function (e) {
      clearTimeout(timer);
      throw e;
    });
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
    return boardFetch(location.origin + location.pathname, 'HEAD', null, BOARD_PROBE_MS)
      .then(function (r) {
        var found = r.status === 200 && r.headers.get('X-Tidelark-Board') === '1';
        return rememberOwnBoard(found ? location.origin : null);
      }, rememberedOwnBoard);
  }
  var boardText = params.get('board');
  var boardFound = boardText !== null ? Promise.resolve(namedBoard(boardText)) : probeOwnOrigin();
  var board = null;
  // The game's request id: the answer goes back to it, status 0 when none came.
  api.boardRequest = function (id, method, path, body) {
    function answer(status, text) {
      TLW.withCString(text, function (p) { Module._tl_web_board_answer(id, status, p); });
    }
    if (!board || (method !== 'GET' && method !== 'POST') || path.charAt(0) !== '/') {
      setTimeout(function () { answer(0, ''); }, 0);
      return;
    }
    boardFetch(board + path, method, method === 'POST' ? body || '' : null, BOARD_REQUEST_MS)
      .then(function (r) {
        answer(r.status, r.body.length > BOARD_ANSWER_BYTES ? '' : r.body);
      }, function () { answer(0, ''); });
  };
  api.board = function () { return board; };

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
      if (started) takeTheSave();
      return new Promise(function () {});
    }).catch(function () {});
  }
  function takeTheSave() {
    // The saves as the first tab left them, read again, before the game reloads its record.
    (storage ? TLW.openSaves(true) : Promise.resolve(false)).then(function (ok) {
      if (ok) tookTheSave();
    });
  }
  function tookTheSave() {
    Module._tl_web_take_save();
    api.saving = true;
    unsay(OTHER_TAB);
    say('The other tab has closed: this one saves your progress now.');
  }
  function fontFace() {
    return Module.UTF8ToString(Module._tl_web_font_face()).split('\t');
  }
  // In real time a worker draws the canvas where the browser allows it, so this thread is free
  // for the player's touches.
  function drawer() {
    if (drawHere) return Promise.resolve(false);
    var face = fontFace();
    return TLW.useRenderWorker(canvas, face[0], face[1]);
  }
  // The font, the audio and what the title needs (it came with the code): before the first tick.
  function decodeFirst() {
    var face = fontFace();
    return TLW.loadFirst(AudioCtor, face[0], face[1]).then(function () {
      var A = TLW.audio;
      // The phone took the sound (a call, another app): not our own silence, so the run pauses.
      if (A.ctx) {
        A.ctx.addEventListener('statechange', function () {
          if (A.ctx.state === 'interrupted' || (A.ctx.state === 'suspended' && A.unlocked && !A.silenced))
            cover();
        });
      }
    });
  }

  // --- everything else, behind the title ------------------------------------------------------
  // late.data holds every other image and sound (a 4-byte length, a JSON index of [path, size],
  // the files' bytes). Until it is in, a screen that draws an image not yet there waits: its
  // ticks are held and the progress line shows; the first part's file system already has every
  // image's header, so scenes are laid out at their true sizes from the start.
  var late = {done: false, fraction: 0, waiting: false};
  var lateResolve;
  var lateDone = new Promise(function (res) { lateResolve = res; });
  function showLateProgress(fraction) {
    late.fraction = fraction;
    if (late.waiting) progress(fraction);
  }
  function loadLate() {
    TLW.loadLate('late.data', showLateProgress, function (attempt) {
      if (attempt === 3) say('Tidelark is still loading its images and sounds: check the connection.');
    }).then(function () {
      late.done = true;
      api.lateAt = performance.now();
      if (late.waiting) stopWaiting();
      lateResolve();
    });
  }
  function startWaiting() {
    late.waiting = true;
    Module._tl_web_hold(1);
    document.getElementById('loading-text').textContent = 'Loading\u2026';
    progress(late.fraction);
    loading.style.display = 'block';
  }
  function stopWaiting() {
    late.waiting = false;
    loading.style.display = 'none';
    Module._tl_web_hold(0);
    Module._tl_web_draw();
  }
  // The title's close button: a page cannot close its own tab, so the game stops, saved, and the
  // page says it is closed, with a button that opens it again.
  var closed = false;
  function checkClosed() {
    if (closed || !started || !Module._tl_web_ended()) return closed;
    closed = true;
    Module._tl_web_visibility(0);  // saves the record, silences the sound
    canvas.style.visibility = 'hidden';
    gear.hidden = true;
    openPanel(false);
    document.getElementById('closed').hidden = false;
    document.getElementById('reopen').focus();
    return true;
  }
  document.getElementById('reopen').addEventListener('click', function () { location.reload(); });
  function loop(t) {
    if (watching && Module._tl_web_watch_left()) {
      watch.leave();
      return;
    }
    if (!watching && checkClosed()) return;
    watchFrames(t);
    if (!late.waiting) {
      TLW.missing = 0;
      Module._tl_web_frame(t);
      if (TLW.missing && !late.done) startWaiting();
    }
    requestAnimationFrame(loop);
  }
  // The saves of this page, read before the start; null when the browser keeps none.
  function openSaves(holder) {
    if (!storage) return Promise.resolve(null);
    return TLW.openSaves(holder).then(function (ok) {
      if (!ok) {
        storage = null;
        sayNoStorage();
        return null;
      }
      // A save the browser refused after the game made it: the game says so and tries again.
      TLW.saves.onLost = function (why) {
        TLW.withCString(why === 'QuotaExceededError' ? 'disk full' : 'the browser refused it',
                    Module._tl_web_save_lost);
      };
      return holder;
    });
  }
  function start(saving, foundBoard) {
    api.saving = saving;
    if (storage && !saving) say(OTHER_TAB);
    // The tab that plays without saving plays offline too: the runs waiting beside the save
    // are the saving tab's to send.
    board = storage && !saving ? null : foundBoard;
    if (board) console.info('board: ' + board);
    TLW.withCString(board || '', function (boardPtr) {
      Module._tl_web_start(manual ? 1 : 0, seed >= 0 ? 1 : 0, seed >= 0 ? seed : 0,
                           storeGrant ? 1 : 0,
                           !storage ? SEAM.saving.None : saving ? SEAM.saving.Held : SEAM.saving.Elsewhere,
                           AudioCtor ? 1 : 0, boardPtr);
    });
    started = true;
    api.firstFrameAt = performance.now();
    loading.style.display = 'none';
    gear.hidden = false;
    if (lockArrived && !saving) takeTheSave();
    visibility();
    checkUpright();
    if (!manual) requestAnimationFrame(loop);
    // Scripts and tests play the whole game: they start once everything is in.
    lateDone.then(readyResolve);
  }

  // The run watched instead of played: its recording, or why there is none.
  function startWatch(run) {
    api.saving = false;
    TLW.withCString(run.text || '', function (text) {
      TLW.withCString(run.from, function (from) {
        TLW.withCString(run.why || '', function (why) {
          Module._tl_web_watch(text, from, why, AudioCtor ? 1 : 0);
        });
      });
    });
    started = true;
    api.firstFrameAt = performance.now();
    loading.style.display = 'none';
    gear.hidden = false;
    visibility();
    checkUpright();
    requestAnimationFrame(loop);
    lateDone.then(readyResolve);
  }
  // The watch: {frame, total, plays, paused, ended, left, reason, problem, dumps}; null when playing.
  api.watch = function () {
    return watching && started ? JSON.parse(Module.UTF8ToString(Module._tl_web_watch_state())) : null;
  };

  // options.hashes: the result also carries the run's state hash after each frame.
  api.runScript = function (text, options) {
    var hashes = options && options.hashes ? 1 : 0;
    return api.ready.then(function () {
      TLW.shots = {};
      var result = JSON.parse(Module.UTF8ToString(
          Module._tl_web_run_script_text(String(text), hashes)));
      result.screenshots = TLW.shots;
      checkClosed();
      return result;
    });
  };
  // The comfort settings in force, and the player's volumes as the Web Audio buses carry them
  // (the bus a sound has not yet needed is not made: null).
  api.comfort = function () { return started ? readComfort() : null; };
  api.gains = function () {
    var buses = typeof TLW === 'undefined' ? {} : TLW.audio.buses;
    return {music: buses.music ? buses.music.gain.value : null,
            effects: buses.effects ? buses.effects.gain.value : null};
  };
  // Resolves once every save so far is on disk (true) or was refused (false); and what the disk
  // holds, read afresh ({key: bytes}).
  api.saved = function () {
    return api.ready.then(function () { return storage ? TLW.savesSettled() : false; });
  };
  api.savesOnDisk = function () {
    return api.ready.then(function () { return storage ? TLW.readSavesOnDisk() : {}; });
  };
  api.ticks = function () { return started ? Module._tl_web_ticks() : 0; };
  api.audioLog = function () { return typeof TLW === 'undefined' ? [] : TLW.audio.log.slice(); };
  api.audioState = function () {
    return typeof TLW === 'undefined' || !TLW.audio.ctx ? 'none' : TLW.audio.ctx.state;
  };

  var lockPromise = watching ? null : holdTheSave();
  window.Module = {
    canvas: canvas,
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) progress(Number(m[1]) / Number(m[2]) * 0.9);
    },
    onRuntimeInitialized: function () {
      progress(0.9);
      SEAM = JSON.parse(Module.UTF8ToString(Module._tl_web_page_constants()));
      TLW.canvas = canvas;
      var before = watching ? watch.recording() : lockPromise.then(openSaves);
      Promise.all([before, decodeFirst(), drawer(), boardFound]).then(function (r) {
        progress(1);
        if (watching) startWatch(r[0]);
        else start(r[0], r[3]);
        loadLate();
      }).catch(function (e) {
        say('Tidelark could not start: ' + e);
        readyReject(e);
      });
    },
    onAbort: function (what) {
      say('Tidelark stopped: ' + what);
    },
  };
  Module._tl_web_run_script_text = function (text, hashes) {
    return TLW.withCString(text, function (p) { return Module._tl_web_run_script(p, hashes); });
  };

  if ('serviceWorker' in navigator && !params.has('nosw'))
    navigator.serviceWorker.register('sw.js').catch(function () {});

  var code = document.createElement('script');
  code.src = 'tidelark.js';
  code.onerror = function () { say('Tidelark could not load its code.'); };
  document.body.appendChild(code);
})();
