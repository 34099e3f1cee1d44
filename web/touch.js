// Touch controls for phones and tablets: four direction buttons and a Start button beside
// the canvas, shown once the page is first touched (a desktop with a mouse keeps the
// page as it is). A button is a key: a finger coming onto it presses the key, lifting the
// finger or sliding it off releases it. The key events go where the game's keyboard
// handling listens (SDL's browser back end, on the window), so the keyboard's rules hold
// as they are; fingers on two buttons hold two keys, a diagonal.
(function () {
  'use strict';

  // What the game reads of a key event: `code` (SDL's scancode) and `keyCode` (its key).
  var KEYS = {
    ArrowLeft: {key: 'ArrowLeft', keyCode: 37, label: '\u25C0', name: 'Left'},
    ArrowRight: {key: 'ArrowRight', keyCode: 39, label: '\u25B6', name: 'Right'},
    ArrowUp: {key: 'ArrowUp', keyCode: 38, label: '\u25B2', name: 'Up'},
    ArrowDown: {key: 'ArrowDown', keyCode: 40, label: '\u25BC', name: 'Down'},
    Space: {key: ' ', keyCode: 32, label: 'Start', name: 'Start'}
  };
  var PANELS = [
    {id: 'touch-across', codes: ['ArrowLeft', 'ArrowRight'], before: true},
    {id: 'touch-start', codes: ['Space'], before: true},
    {id: 'touch-upright', codes: ['ArrowUp', 'ArrowDown'], before: false}
  ];

  var root = document.documentElement;
  var panels = [];
  var fingersOn = {};   // touch identifier -> the button under that finger
  var heldBy = {};      // key code -> how many fingers hold its button

  function buildPanels() {
    var game = document.getElementById('game');
    PANELS.forEach(function (spec) {
      var panel = document.createElement('div');
      panel.id = spec.id;
      panel.className = 'touch-panel';
      spec.codes.forEach(function (code) {
        var button = document.createElement('div');
        button.className = 'touch-button' + (code === 'Space' ? ' start' : '');
        button.dataset.code = code;
        button.setAttribute('role', 'button');
        button.setAttribute('aria-label', KEYS[code].name);
        button.textContent = KEYS[code].label;
        panel.appendChild(button);
      });
      game.parentNode.insertBefore(panel, spec.before ? game : game.nextSibling);
      panels.push(panel);
    });
  }

  function sendKey(type, code) {
    var key = KEYS[code];
    var event = new KeyboardEvent(type, {key: key.key, code: code, keyCode: key.keyCode,
                                         which: key.keyCode, bubbles: true, cancelable: true});
    // Browsers whose KeyboardEvent takes no legacy key code from its options.
    if (event.keyCode !== key.keyCode) {
      Object.defineProperty(event, 'keyCode', {value: key.keyCode});
      Object.defineProperty(event, 'which', {value: key.keyCode});
    }
    document.getElementById('canvas').dispatchEvent(event);
  }

  function press(button) {
    var code = button.dataset.code;
    heldBy[code] = (heldBy[code] || 0) + 1;
    if (heldBy[code] === 1) {
      button.classList.add('held');
      sendKey('keydown', code);
    }
  }

  function release(button) {
    var code = button.dataset.code;
    heldBy[code] -= 1;
    if (heldBy[code] === 0) {
      button.classList.remove('held');
      sendKey('keyup', code);
    }
  }

  function buttonUnder(touch) {
    var element = document.elementFromPoint(touch.clientX, touch.clientY);
    return element && element.closest ? element.closest('.touch-button') : null;
  }

  function show() {
    if (root.classList.contains('touch')) {
      return;
    }
    root.classList.add('touch');
  }

  // Every finger that starts, moves or ends: its button pressed or released as it comes onto
  // one or leaves it.
  function follow(event) {
    show();
    var ended = event.type === 'touchend' || event.type === 'touchcancel';
    var onButtons = false;
    Array.prototype.forEach.call(event.changedTouches, function (touch) {
      var before = fingersOn[touch.identifier] || null;
      var now = ended ? null : buttonUnder(touch);
      onButtons = onButtons || before !== null || now !== null;
      if (now === before) {
        return;
      }
      if (before) {
        release(before);
      }
      if (now) {
        press(now);
        fingersOn[touch.identifier] = now;
      } else {
        delete fingersOn[touch.identifier];
      }
    });
    // No mouse events made up after it, no double-tap zoom, no long-press menu.
    if (onButtons && event.cancelable) {
      event.preventDefault();
    }
  }

  // A tab put away, or the window left, with fingers down: their keys up, as SDL itself lets
  // the keys go then.
  function releaseAll() {
    Object.keys(fingersOn).forEach(function (identifier) {
      release(fingersOn[identifier]);
      delete fingersOn[identifier];
    });
  }

  buildPanels();
  ['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function (type) {
    document.addEventListener(type, follow, {passive: false});
  });
  document.addEventListener('contextmenu', function (event) {
    if (root.classList.contains('touch')) {
      event.preventDefault();
    }
  });
  window.addEventListener('blur', releaseAll);
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) {
      releaseAll();
    }
  });
})();
