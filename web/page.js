// The page's side of the platform layer, run inside quintaro.js before the game starts: the store's
// directory on IndexedDB, its copies after commits and when the page goes, the loading page's
// hand-over and window.quintaro for the browser tests.
var QUINTARO_DATA_DIR = "/home/web_user/.local/share/quintaro";

// The canvas keeps its picture from one frame to the next (preserveDrawingBuffer), so the game
// draws only what changed over the last frame instead of keeping a copy of its own and drawing
// that copy again whole for every frame that changes. What the browser granted is in
// Module.quintaroDrawingBufferKept, which the game reads before it draws.
(function () {
  var canvas = Module.canvas, getContext = canvas.getContext;
  canvas.getContext = function (type, attributes) {
    if (!/^(experimental-)?webgl/.test(type)) return getContext.apply(canvas, arguments);
    var ctx = getContext.call(canvas, type, Object.assign({}, attributes, {preserveDrawingBuffer: true}));
    var granted = ctx && ctx.getContextAttributes();
    Module.quintaroDrawingBufferKept = !!granted && granted.preserveDrawingBuffer === true;
    return ctx;
  };
})();

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdirTree(QUINTARO_DATA_DIR);
  Module.quintaroStoreMounted = false;
  if (Module.quintaroStorageRefused) return;
  FS.mount(IDBFS, {}, QUINTARO_DATA_DIR);
  addRunDependency("quintaro-store");
  FS.syncfs(true, function (err) {
    Module.quintaroStoreMounted = !err;
    if (err) FS.unmount(QUINTARO_DATA_DIR);
    removeRunDependency("quintaro-store");
  });
});

// One copy to IndexedDB at a time; a commit during a copy asks for one more after it. `syncs` keeps
// the figures docs/web.md's loss window is measured from.
// `windowMs` holds, for the last 100 requests, the time from the request (a commit) until a copy that
// holds it is in IndexedDB: the time in which killing the tab loses that commit.
Module.quintaroSyncs = {requested: 0, started: 0, done: 0, failed: 0, busy: false, again: false,
                        lastMs: 0, maxMs: 0, idleAt: 0, windowMs: []};
var quintaroWaiting = [], quintaroCopying = [];
function quintaroStartCopy() {
  var s = Module.quintaroSyncs;
  s.busy = true;
  s.again = false;
  s.started++;
  var t0 = performance.now();
  quintaroCopying = quintaroWaiting;
  quintaroWaiting = [];
  FS.syncfs(false, function (err) {
    var end = performance.now();
    s.busy = false;
    s.lastMs = end - t0;
    s.maxMs = Math.max(s.maxMs, s.lastMs);
    if (err) {
      s.failed++;
      quintaroWaiting = quintaroCopying.concat(quintaroWaiting);  // copied with the next commit
    } else {
      s.done++;
      quintaroCopying.forEach(function (t) { s.windowMs.push(end - t); });
      if (s.windowMs.length > 100) s.windowMs.splice(0, s.windowMs.length - 100);
    }
    quintaroCopying = [];
    if (s.again) quintaroStartCopy();
    else s.idleAt = end;
  });
}
Module.quintaroSyncStore = function (why) {
  var s = Module.quintaroSyncs;
  if (!Module.quintaroStoreMounted) return;
  s.requested++;
  quintaroWaiting.push(performance.now());
  if (s.busy) s.again = true;
  else quintaroStartCopy();
};
addEventListener("pagehide", function () { Module.quintaroSyncStore("pagehide"); });
document.addEventListener("visibilitychange", function () {
  if (document.visibilityState === "hidden") Module.quintaroSyncStore("hidden");
});

Module.quintaroFirstFrame = function () {
  window.quintaroFirstFrameAt = performance.now();
  if (Module.onFirstFrame) Module.onFirstFrame();
};
Module.quintaroNotice = function (text) {
  if (Module.notice) Module.notice(text);
  else console.warn(text);
};

// Strings to and from the game's hook functions (results come back in memory from malloc).
function quintaroCall(name, arg) {
  var p = 0;
  if (arg !== undefined) {
    var n = lengthBytesUTF8(arg) + 1;
    p = _malloc(n);
    stringToUTF8(arg, p, n);
  }
  var r = Module["_" + name](p);
  if (p) _free(p);
  if (!r) return null;
  var s = UTF8ToString(r);
  _free(r);
  return s;
}

window.quintaro = {
  ready: false,
  // One `tap NAME`, `tap X Y` or `key KEY` line, played at once as a tap or key would be.
  run: function (line) {
    if (!window.quintaro.ready) throw new Error("the game has not started");
    var error = quintaroCall("quintaro_hook_run", String(line));
    if (error !== null) throw new Error(error);
  },
  // The trace since the page opened with ?trace=1, as JSON lines (the last 10,000 events).
  trace: function () { return window.quintaro.ready ? quintaroCall("quintaro_hook_trace") || "" : ""; },
  // One entry of the store by its logical key ("Credit", "SpinCount"...), "" when it has none.
  stored: function (key) { return quintaroCall("quintaro_hook_stored", String(key)) || ""; },
  // Where the button registered under NAME is, in CSS pixels of the page ({x, y}), or null.
  where: function (name) {
    var r = window.quintaro.ready ? quintaroCall("quintaro_hook_where", String(name)) : null;
    if (!r) return null;
    var xy = r.split(" "), c = Module.canvas.getBoundingClientRect();
    return {x: c.left + (+xy[0]) * c.width / Module.canvas.width, y: c.top + (+xy[1]) * c.height / Module.canvas.height};
  },
  // The copies to IndexedDB so far; idle() is true when the last commit is in IndexedDB.
  syncs: function () {
    var s = Object.assign({}, Module.quintaroSyncs);
    s.windowMs = s.windowMs.slice();
    return s;
  },
  idle: function () { return !Module.quintaroSyncs.busy && !Module.quintaroSyncs.again; },
  // The pixels in which the canvas differs from its frame drawn whole (0 when the frames drawn over
  // one another add up to the right picture); whether the canvas keeps its picture between frames.
  checkFrame: function () {
    var r = window.quintaro.ready ? quintaroCall("quintaro_hook_check_frame") : null;
    if (r === null || !/^\d+$/.test(r)) throw new Error(r || "the game has not started");
    return {differ: +r, drawingBufferKept: Module.quintaroDrawingBufferKept === true};
  },
};
Module.quintaroHookReady = function () {
  window.quintaro.ready = true;
  window.dispatchEvent(new Event("quintaro-ready"));
};
