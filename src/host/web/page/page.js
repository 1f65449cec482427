// The served page: it runs the program with the page's keys, canvas and console, and starts a
// fresh program when a key or a click comes after its end. Every module of the page is named
// here, so that the browser fetches them all at once.
import { queue, start } from "./run.js";
import "./on_screen_keys.js";
import "./keyboard.js";
import "./touch_pad.js";
import "./resize.js";

// A fragment longer than this types nothing.
const longestFragment = 1 << 20;
const keysPrefix = "#keys=";

// The characters of the link's `#keys=` fragment, as code points; none when the fragment is
// missing, malformed or overlong.
function typedAhead() {
  const fragment = location.hash;
  if (!fragment.startsWith(keysPrefix) || fragment.length > longestFragment) {
    return [];
  }
  try {
    const characters = decodeURIComponent(fragment.slice(keysPrefix.length));
    return Array.from(characters, (character) => character.codePointAt(0));
  } catch {
    return [];
  }
}

// The page's files are kept for use without a network once it has been served.
if ("serviceWorker" in navigator) {
  navigator.serviceWorker.register("service-worker.js").catch(() => {});
}

const save = document.getElementById("save");
save.addEventListener("pointerdown", (event) => event.preventDefault());
save.addEventListener("click", () => queue({ kind: "savePicture" }));

start(typedAhead());
document.getElementById("screen").focus();
