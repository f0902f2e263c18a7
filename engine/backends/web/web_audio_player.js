// The game's sound on the page: Web Audio playing the samples the game decoded, on the page's
// own thread, wherever the game runs (on the page, or in a worker that sends its sound here, as
// only a page has Web Audio). The web backend calls it through TLW.player(): music and effects
// with pitch, pan, gain, pause and resume; sound held until the player's first gesture and
// started again by a gesture after the phone took it; the audio session as playback where the
// browser has one; a log of every sound started.
var TidelarkAudio = (function () {
  'use strict';
  var A = {
    ctx: null, buffers: {}, unlocked: false, silenced: false, nextId: 1,
    music: {path: '', loop: false, state: 'stopped', source: null, startedAt: 0, offset: 0},
    volumes: {music: 1, effects: 1},  // the player's volumes, over the game's own gain
    buses: {},                        // 'music' / 'effects' -> GainNode
    log: [],
  };
  var P = {audio: A, onOpen: null};
  var Ctor = null, later = false;

  // The audio context (none without AudioCtor), held silent until the player's first gesture.
  // later: made by that gesture instead, where buffers can be made without one (opening a
  // context can hold the page's thread for a tenth of a second on a slow phone). onOpen(ctx)
  // is called once it is made.
  P.open = function (AudioCtor, makeLater) {
    if (!AudioCtor || A.ctx) return;
    Ctor = AudioCtor;
    later = !!makeLater && typeof AudioBuffer === 'function';
    if (!later) make(true);
  };
  // hold: suspended until the player's gesture (made inside one, it plays at once).
  function make(hold) {
    later = false;
    P.declarePlayback();
    A.ctx = new Ctor();
    A.destination = A.ctx.createAnalyser();  // lets a test see that sound really plays
    A.destination.connect(A.ctx.destination);
    // Sound waits for the player's first gesture even where the browser would allow it.
    if (hold && A.ctx.state === 'running') A.ctx.suspend();
    if (P.onOpen) P.onOpen(A.ctx);
  }
  P.on = function () { return !!A.ctx || later; };

  // A decoded sound: its rate and one Float32Array of samples a channel.
  P.keep = function (name, rate, channels) {
    if (!P.on() || !channels.length) return;
    var n = channels.length, frames = channels[0].length;
    var buffer = A.ctx ? A.ctx.createBuffer(n, frames, rate)
                       : new AudioBuffer({numberOfChannels: n, length: frames, sampleRate: rate});
    for (var c = 0; c < channels.length; ++c) {
      if (buffer.copyToChannel) buffer.copyToChannel(channels[c], c);
      else buffer.getChannelData(c).set(channels[c]);
    }
    A.buffers[name] = buffer;
  };
  P.has = function (name) { return !!A.buffers[name]; };

  function bus(name) {
    if (!A.buses[name]) {
      A.buses[name] = A.ctx.createGain();
      A.buses[name].gain.value = A.volumes[name];
      A.buses[name].connect(A.destination || A.ctx.destination);
    }
    return A.buses[name];
  }

  function startSource(path, loop, offset, pitch, pan, gain, busName) {
    var buffer = A.buffers[path];
    if (!A.ctx || !buffer) return null;
    var source = A.ctx.createBufferSource();
    source.buffer = buffer;
    source.loop = loop;
    source.playbackRate.value = pitch;
    var node = source;
    if (gain !== 1) {
      var g = A.ctx.createGain();
      g.gain.value = gain;
      node.connect(g);
      node = g;
    }
    if (pan !== 0 && A.ctx.createStereoPanner) {
      var p = A.ctx.createStereoPanner();
      p.pan.value = pan;
      node.connect(p);
      node = p;
    }
    node.connect(bus(busName));
    source.start(0, offset % buffer.duration);
    return source;
  }

  // The music, if it should play and can (unlocked, decoded): a late sound starts it too.
  P.startMusic = function () {
    var m = A.music;
    if (!A.unlocked || m.state !== 'playing' || m.source) return;
    m.source = startSource(m.path, m.loop, m.offset, 1, 0, 1, 'music');
    if (!m.source) return;
    m.startedAt = A.ctx.currentTime - m.offset;
    A.log.push({op: 'music', path: m.path, offset: m.offset});
  };

  function stopMusicSource() {
    var m = A.music;
    if (!m.source) return;
    m.offset = A.ctx.currentTime - m.startedAt;
    try { m.source.stop(); } catch (e) {}
    m.source.disconnect();
    m.source = null;
  }

  P.musicPlay = function (path, loop) {
    var m = A.music;
    stopMusicSource();
    m.path = path;
    m.loop = loop;
    m.offset = 0;
    m.state = 'playing';
    P.startMusic();
  };
  P.musicPause = function () {
    var m = A.music;
    if (m.state !== 'playing') return;
    stopMusicSource();
    m.state = 'paused';
  };
  P.musicResume = function () {
    var m = A.music;
    if (m.state !== 'paused') return;
    m.state = 'playing';
    P.startMusic();
  };
  P.musicStop = function () {
    stopMusicSource();
    A.music.state = 'stopped';
    A.music.offset = 0;
  };

  // An effect's id, 0 when none plays: before the first gesture, or hidden, no sound.
  P.effectPlay = function (path, loop, pitch, pan, gain) {
    if (!A.unlocked || A.silenced) return 0;
    if (!startSource(path, loop, 0, pitch, pan, gain, 'effects')) return 0;
    A.log.push({op: 'effect', path: path});
    return A.nextId++;
  };

  P.volumes = function (music, effects) {
    A.volumes = {music: music / 100, effects: effects / 100};
    for (var name in A.buses) A.buses[name].gain.value = A.volumes[name];
  };

  P.silence = function (on) {
    A.silenced = on;
    if (!A.ctx) return;
    if (on) {
      A.ctx.suspend();
      A.log.push({op: 'silence'});
    } else if (A.unlocked) {
      A.ctx.resume();
      A.log.push({op: 'sound'});
    }
  };

  // A gesture of the player's: the browser lets sound start now. The first one starts it; a
  // later one starts it again after the phone stopped it (a call, another app, the system
  // suspending the page's audio), which phones' browsers allow only inside a gesture.
  P.unlock = function () {
    if (later) make(false);
    if (!A.ctx) return;
    var first = !A.unlocked;
    A.unlocked = true;
    if (!A.silenced && A.ctx.state !== 'running') {
      var resumed = A.ctx.resume();
      if (resumed && resumed.catch) resumed.catch(function () {});  // refused: the next gesture
    }
    if (first) P.startMusic();
  };

  // Where the browser has an audio session (phones' browsers), the game's sound is playback:
  // heard with the ringer switch on silent, as a game's sound is, and not mixed away.
  P.declarePlayback = function () {
    try {
      if (navigator.audioSession) navigator.audioSession.type = 'playback';
    } catch (e) {}
  };

  // What the game's thread sent ({op, args}), played here.
  P.command = function (m) {
    return P[m.op].apply(null, m.args);
  };
  return P;
})();
