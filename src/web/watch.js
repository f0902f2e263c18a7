// Watching a run instead of playing. /#watch=ID plays run ID of the board (the one that serves
// the page, or ?board=URL); #watch=last and #watch=file play the recording the page before
// handed over (the ranking panel's WATCH, a recording dropped on the page). The page loads
// itself again to watch and once more to leave, so the game in play, its save and its lock are
// never touched by a watch. page.js asks tidelarkWatch.id whether this load watches.
(function () {
  'use strict';
  var HANDOVER = 'tidelark-watch';
  var MAX_BYTES = 8 << 20;  // the largest recording the game watches, as the board takes
  var link = /^#watch=([A-Za-z0-9_-]{1,64})$/.exec(location.hash);
  var params = new URLSearchParams(location.search);
  var W = window.tidelarkWatch = {id: link ? link[1] : null};
  var FROM = {last: 'the last run', file: 'the dropped recording'};

  function board() {
    var given = params.get('board');
    if (given && /^https?:\/\/[^\s\/@]+(\/[^\s@]*)?$/.test(given)) return given.replace(/\/+$/, '');
    return '';  // the page's own origin
  }
  function say(text) {
    console.warn('watch: ' + text);
    if (window.tidelark && window.tidelark.say) window.tidelark.say(text);
  }
  function go(hash) {
    history.replaceState(null, '', location.pathname + location.search + hash);
    location.reload();
  }

  // The recording to watch: {text, from}, or {why, from} when there is none to be had.
  W.recording = function () {
    var id = W.id;
    if (FROM[id]) {
      var text = null;
      try {
        text = sessionStorage.getItem(HANDOVER);
      } catch (e) {
        text = null;
      }
      return Promise.resolve(text === null ? {why: 'nothing was handed over to watch', from: FROM[id]}
                                           : {text: text, from: FROM[id]});
    }
    var from = 'run ' + id;
    return fetch(board() + '/api/runs/' + encodeURIComponent(id)).then(function (r) {
      if (!r.ok) return {why: 'the board answered ' + r.status, from: from};
      return r.text().then(function (text) { return {text: text, from: from}; });
    }, function (e) {
      return {why: 'no board answered (' + e + ')', from: from};
    });
  };
  // Kept for the next load of this tab, which watches it (id: last or file); false when the
  // browser will not keep it.
  W.handOver = function (text, id) {
    try {
      sessionStorage.setItem(HANDOVER, text);
    } catch (e) {
      say('This recording is too large for the browser to hand over: it cannot be watched here.');
      return false;
    }
    go('#watch=' + id);
    return true;
  };
  W.leave = function () {
    try {
      sessionStorage.removeItem(HANDOVER);
    } catch (e) { /* nothing was kept */ }
    go('');
  };

  // A watch link followed while the page is open, or the way back from one.
  window.addEventListener('hashchange', function () {
    if (W.id || /^#watch=/.test(location.hash)) location.reload();
  });
  // A recording dropped anywhere on the page.
  document.addEventListener('dragover', function (e) { e.preventDefault(); });
  document.addEventListener('drop', function (e) {
    e.preventDefault();
    var file = e.dataTransfer && e.dataTransfer.files && e.dataTransfer.files[0];
    if (!file) return;
    if (file.size > MAX_BYTES) {
      say('This recording is larger than 8 MiB: the game does not watch it.');
      return;
    }
    var reader = new FileReader();
    reader.onload = function () { W.handOver(String(reader.result), 'file'); };
    reader.onerror = function () { say('The dropped file cannot be read.'); };
    reader.readAsText(file);
  });
})();
