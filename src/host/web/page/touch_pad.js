// The on-screen keys at work: each delivers the key events of the PC key it names, a held one
// repeating as a PC keyboard does, 500 ms after the press and then 10.9 times a second. They
// show where the pointer is coarse, or once the screen is touched (index.html lays them out).
import { hasEnded, queue } from "./run.js";

const keys = document.getElementById("keys");

const repeatDelayMs = 500;
const repeatIntervalMs = 1000 / 10.9;

// The keys held, by the pointer that holds them.
const held = new Map();
function press(button, isRepeat) {
  queue({
    kind: "keyDown",
    code: button.dataset.code,
    character: Number(button.dataset.character),
    held: { repeat: isRepeat },
  });
}
function hold(button, pointer) {
  const started = performance.now();
  const key = { button, timer: 0, repeats: 0 };
  const repeat = () => {
    press(button, true);
    key.repeats += 1;
    const next = started + repeatDelayMs + key.repeats * repeatIntervalMs;
    key.timer = setTimeout(repeat, next - performance.now());
  };
  press(button, false);
  key.timer = setTimeout(repeat, repeatDelayMs);
  held.set(pointer, key);
  button.classList.add("held");
}
function letGo(pointer) {
  const key = held.get(pointer);
  if (key) {
    clearTimeout(key.timer);
    held.delete(pointer);
    key.button.classList.remove("held");
    queue({ kind: "keyUp", code: key.button.dataset.code });
  }
}

keys.addEventListener("pointerdown", (event) => {
  const button = event.target.closest("button");
  // The keys never take the focus from the picture, which a hardware keyboard types into.
  event.preventDefault();
  if (button && !hasEnded()) {
    button.setPointerCapture(event.pointerId);
    hold(button, event.pointerId);
  }
});
for (const ending of ["pointerup", "pointercancel", "lostpointercapture"]) {
  keys.addEventListener(ending, (event) => letGo(event.pointerId));
}
keys.addEventListener("contextmenu", (event) => event.preventDefault());

// Where the pointer is coarse, index.html has shown them before the first paint.
export function showKeys() {
  document.documentElement.classList.add("touch");
}
