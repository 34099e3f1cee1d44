// Whether the game may run: not while its page is hidden (another tab in
// front, the window minimised, the page being left) nor while the page that
// frames it has asked for a pause. Meanwhile the game's waits do not end and
// its sound is held, as for a stopped process: it goes on from where it
// stopped, with the time it was stopped for left out.
//
// A host page pauses the game with
//   frame.contentWindow.postMessage({racingCarGame: 'pause'}, '*')
// and lets it go on with {racingCarGame: 'resume'}; the messages are taken
// only from the window that frames the page.
(function () {
  var left = false;  // between pagehide and pageshow
  var held = false;
  var waiting = [];
  var heldSound = null;

  // The page's visibility is read as it is now: its event may come after
  // the page has been hidden.
  function running() {
    return document.visibilityState !== 'hidden' && !left && !held;
  }

  function soundContext() {
    return Module['SDL2'] && Module['SDL2'].audioContext;
  }

  // The sound held while the game may not run; a key that resumes the
  // browser's sound meanwhile (the first key, in a paused frame) holds it again.
  function holdSound() {
    var context = soundContext();
    if (context && context.state === 'running') {
      heldSound = context;
      context.suspend();
    }
  }

  function update() {
    if (!running()) {
      holdSound();
      return;
    }
    if (heldSound) {
      heldSound.resume();
      heldSound = null;
    }
    waiting.splice(0).forEach(function (resolve) { resolve(); });
  }

  document.addEventListener('visibilitychange', update);
  window.addEventListener('pagehide', function () {
    left = true;
    update();
  });
  window.addEventListener('pageshow', function () {
    left = false;
    update();
  });
  window.addEventListener('message', function (event) {
    if (window.parent === window || event.source !== window.parent) {
      return;
    }
    var asked = event.data && event.data.racingCarGame;
    if (asked === 'pause' || asked === 'resume') {
      held = asked === 'pause';
      update();
    }
  });
  var context = soundContext();
  if (context) {
    context.addEventListener('statechange', function () {
      if (!running()) {
        holdSound();
      }
    });
  }

  Module['rcgRunning'] = running;
  // Resolves once the game may run.
  Module['rcgWhenRunning'] = function () {
    return new Promise(function (resolve) {
      if (running()) {
        resolve();
      } else {
        waiting.push(resolve);
      }
    });
  };
})();
