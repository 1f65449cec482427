// The hardware keyboard's keys, each the program's, and the press that starts a fresh program
// after its end.
import { hasEnded, queue, start } from "./run.js";
import { showKeys } from "./touch_pad.js";

const canvas = document.getElementById("screen");

// The modifiers and locks that a key's event reports, and whether it is an auto-repeat: the
// program gives them their bits (page_library.js).
function heldOf(event) {
  return {
    shift: event.shiftKey,
    ctrl: event.ctrlKey,
    alt: event.altKey,
    altGraph: event.getModifierState("AltGraph"),
    numLock: event.getModifierState("NumLock"),
    repeat: event.repeat,
  };
}

// The character a key's event types: its `key` when that is one character, else none.
function characterOf(key) {
  const characters = Array.from(key);
  return characters.length === 1 ? characters[0].codePointAt(0) : 0;
}

// The browser's shortcuts stay the browser's: every combination with Ctrl, Alt or Meta but the
// page's own Alt+Enter, and the function keys (zoom, reload, find, back, full screen). The
// program ignores them all, as it does on the PC, so it is handed them all the same.
function isTheBrowsers(event) {
  const isAltEnter = event.altKey && !event.ctrlKey && !event.metaKey && event.key === "Enter";
  return (event.ctrlKey || event.altKey || event.metaKey) ? !isAltEnter : /^F\d+$/.test(event.code);
}

// Every other key the page receives is the program's alone, kept from the browser's own handling
// (Space does not scroll, Tab does not move the focus, `/` and `'` do not find).
window.addEventListener("keydown", (event) => {
  const isTheBrowsersKey = isTheBrowsers(event);
  if (!isTheBrowsersKey) {
    event.preventDefault();
  }
  if (hasEnded()) {
    if (!event.repeat && !isTheBrowsersKey) {
      start([]);
    }
    return;
  }
  queue({
    kind: "keyDown",
    code: event.code,
    character: characterOf(event.key),
    held: heldOf(event),
  });
});
window.addEventListener("keyup", (event) => {
  if (!isTheBrowsers(event)) {
    event.preventDefault();
  }
  queue({ kind: "keyUp", code: event.code });
});
// Every press focuses the picture, and one by touch shows the on-screen keys. A press after
// the program's end starts a fresh program and goes no further, as a key does: the on-screen
// key it lands on is not pressed. It is caught on its way down, before the on-screen keys see
// it, so that the press of Q that ends the program is not also the one that starts it again.
window.addEventListener("pointerdown", (event) => {
  canvas.focus();
  if (event.pointerType === "touch") {
    showKeys();
  }
  if (hasEnded()) {
    start([]);
    event.stopPropagation();
  }
}, { capture: true });
