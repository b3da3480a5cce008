// Runs before the game's main(): mounts levels/ on the browser's IndexedDB
// (so levels and thumbnails survive a reload), waits for its contents, and
// sets the screen surface up for whole-frame writes.
var Module = typeof Module !== 'undefined' ? Module : {};
Module.preRun = Module.preRun || [];
Module.postRun = Module.postRun || [];

// Level saves copied to IndexedDB so far; a copy requested while one runs is
// done right after it.
Module.scrawlixSyncs = 0;
Module.scrawlixSyncError = null;
(function () {
  var running = false, again = false;
  function sync() {
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) {
        Module.scrawlixSyncError = String(err);
        console.error('saving levels to the browser failed: ' + err);
      } else {
        Module.scrawlixSyncs++;
      }
      if (again) { again = false; sync(); }
    });
  }
  // Called by the slot writer (src/world/slotfile.cpp) after every save.
  Module.scrawlixLevelsChanged = sync;
})();

Module.preRun.push(function () {
  FS.mkdir('/levels');
  FS.mount(IDBFS, {}, '/levels');
  addRunDependency('scrawlix-levels');
  FS.syncfs(true, function (err) {
    if (err) console.error('reading saved levels failed: ' + err);
    removeRunDependency('scrawlix-levels');
  });
  // The game writes every pixel of the screen, alpha included: no read-back
  // of the canvas on lock and no alpha pass on unlock.
  SDL.defaults.discardOnLock = true;
  SDL.defaults.opaqueFrontBuffer = false;
});

// Whatever start-up wrote into levels/ is kept too.
Module.postRun.push(function () { Module.scrawlixLevelsChanged(); });

// Browsers keep audio suspended until the page gets a gesture: the first key
// press, click or touch (its end, where browsers count the gesture) resumes
// the audio the game opened (SDL's AudioContext). Without audio at all
// there is nothing to resume and nothing is said.
(function () {
  var events = ['keydown', 'mousedown', 'touchstart', 'touchend', 'pointerup'];
  function resume() {
    var ctx = (typeof SDL !== 'undefined' && SDL.audioContext) ? SDL.audioContext : null;
    if (!ctx) return;  // not opened yet: wait for the next gesture
    if (ctx.state === 'suspended' && ctx.resume) {
      ctx.resume().catch(function () {});
    }
    if (ctx.state !== 'suspended') {
      events.forEach(function (e) { window.removeEventListener(e, resume, true); });
    }
  }
  if (typeof window !== 'undefined') {
    events.forEach(function (e) { window.addEventListener(e, resume, true); });
  }
})();
