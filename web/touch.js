// The page's touch controls: fingers turned into the pointer and the three buttons the host reads
// into each pass's one input snapshot, so the game sees a mouse and a touch game replays as one.
//
//   a finger on the picture (or beside it, off the pads) moves the pointer there;
//   a quick tap on the picture is a left click for exactly one pass: it chooses on the title,
//   turns the manual's page and leaves the result screen, and in play it throws nothing (an arm
//   charges only for a button held two passes);
//   the pads (elements with data-button 1, 2 or 4) hold the left, right or middle button while a
//   finger is on them, and for at least two passes, so a quick touch of an arm pad still punches.
(function () {
  var TAP_MS = 300;        // longer on the picture, the touch only aimed
  var TAP_SLOP = 12;       // CSS pixels a tap may wander
  var MIN_PASSES = 2;      // a pad press is seen by at least this many passes

  var fingers = {};        // touch identifier: { pad: bit } or { x0, y0, at, far }
  var heldBy = { 1: 0, 2: 0, 4: 0 };  // fingers on each button's pads
  var keep = { 1: 0, 2: 0, 4: 0 };    // passes each button stays down whatever the fingers do
  var tapPending = false;
  var lastButtons = 0;
  var touch = Module.stonestompTouch = { buttons: 0, taps: 0 };

  function canvasPlace(t) {
    var canvas = Module.canvas, input = Module.stonestompInput;
    var r = canvas.getBoundingClientRect();
    if (!input || r.width <= 0 || r.height <= 0) return false;
    input.x = Math.trunc((t.clientX - r.left) * canvas.width / r.width);
    input.y = Math.trunc((t.clientY - r.top) * canvas.height / r.height);
    input.moved = true;
    return t.clientX >= r.left && t.clientX < r.right && t.clientY >= r.top && t.clientY < r.bottom;
  }
  function padOf(target) {
    for (var e = target; e && e.getAttribute; e = e.parentNode) {
      if (Number(e.getAttribute('data-button'))) return e;
    }
    return null;
  }
  // Buttons, links and the page's panels keep their own taps; the rest of the page is the field.
  function isField(target) {
    for (var e = target; e && e.tagName; e = e.parentNode) {
      if (/^(BUTTON|A|INPUT)$/.test(e.tagName) || e.hasAttribute('data-page-control')) return false;
    }
    return true;
  }

  function start(e) {
    if (Module.stonestompTouchMode) Module.stonestompTouchMode();
    var claimed = false;
    for (var i = 0; i < e.changedTouches.length; i++) {
      var t = e.changedTouches[i];
      var pad = padOf(t.target);
      if (pad) {
        var bit = Number(pad.getAttribute('data-button'));
        fingers[t.identifier] = { pad: bit };
        heldBy[bit]++;
        keep[bit] = MIN_PASSES;
        pad.classList.add('held');
        claimed = true;
      } else if (isField(t.target)) {
        fingers[t.identifier] = { x0: t.clientX, y0: t.clientY, at: e.timeStamp, far: false };
        canvasPlace(t);
        claimed = true;
      }
    }
    if (claimed && e.cancelable) e.preventDefault();  // no mouse emulation, no zoom, no scrolling
  }
  function move(e) {
    for (var i = 0; i < e.changedTouches.length; i++) {
      var t = e.changedTouches[i], f = fingers[t.identifier];
      if (!f || f.pad) continue;
      if (Math.abs(t.clientX - f.x0) > TAP_SLOP || Math.abs(t.clientY - f.y0) > TAP_SLOP) f.far = true;
      canvasPlace(t);
    }
    if (e.cancelable) e.preventDefault();
  }
  function end(e) {
    var claimed = false;
    for (var i = 0; i < e.changedTouches.length; i++) {
      var t = e.changedTouches[i], f = fingers[t.identifier];
      if (!f) continue;
      delete fingers[t.identifier];
      claimed = true;
      if (f.pad) {
        heldBy[f.pad]--;
        if (heldBy[f.pad] === 0) document.querySelectorAll('[data-button="' + f.pad + '"]').forEach(function (p) {
          p.classList.remove('held');
        });
        continue;
      }
      var inside = canvasPlace(t);
      if (e.type === 'touchend' && inside && !f.far && e.timeStamp - f.at < TAP_MS) tapPending = true;
    }
    if (claimed && e.cancelable) e.preventDefault();
  }
  [['touchstart', start], ['touchmove', move], ['touchend', end], ['touchcancel', end]].forEach(function (l) {
    document.addEventListener(l[0], l[1], { capture: true, passive: false });
  });

  // Called by the host as each pass takes its input: the buttons the fingers hold in this pass.
  Module.stonestompTouchPass = function () {
    var buttons = 0;
    [1, 2, 4].forEach(function (bit) {
      if (heldBy[bit] > 0 || keep[bit] > 0) buttons |= bit;
      if (keep[bit] > 0) keep[bit]--;
    });
    // A tap is a press only after a pass with the left button up; under a held rear pad it is lost.
    if (tapPending && !(buttons & 1) && !(lastButtons & 1)) {
      buttons |= 1;
      touch.taps++;
    }
    tapPending = false;
    lastButtons = buttons;
    touch.buttons = buttons;
    return buttons;
  };
})();
