// The on-screen keys for touch, as the program hands them over when it starts (page_library.js):
// the pen pad's keys and the colour keys, coloured with the colours they choose.

const pad = document.getElementById("pad");
const colourKeys = document.getElementById("colours");

export function clearKeys() {
  pad.replaceChildren();
  colourKeys.replaceChildren();
}

// A key that delivers the events of the PC key at `code`, which types `character`: on the pen
// pad at its place `area`, or without one among the colour keys, choosing colour `colour`.
export function addKey({ code, character, label, name, area, colour }) {
  const button = document.createElement("button");
  button.type = "button";
  button.tabIndex = -1;
  button.ariaLabel = name;
  button.textContent = label;
  button.dataset.code = code;
  button.dataset.character = character;
  if (area) {
    button.style.gridArea = area;
    button.dataset.area = area;
    pad.append(button);
  } else {
    button.dataset.colour = colour;
    colourKeys.append(button);
  }
}

// `rgb` holds the colours, as 0xRRGGBB, by their numbers.
export function showColours(rgb) {
  for (const key of colourKeys.querySelectorAll("button")) {
    const colour = rgb[Number(key.dataset.colour)];
    key.style.background = "#" + colour.toString(16).padStart(6, "0");
  }
}
