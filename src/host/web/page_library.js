// The page's side of the program's calls (browser.hpp): the canvas, the events the page queued
// in `Module.page` (page/run.js), the console text, and the waits, which let the browser run.
"use strict";

mergeInto(LibraryManager.library, {
  page_has_canvas: function () {
    return Module.page.context ? 1 : 0;
  },

  page_canvas_width: function () {
    return Module.page.canvas.width;
  },

  page_canvas_height: function () {
    return Module.page.canvas.height;
  },

  page_show_pixels: function (pixels, x, y, width, height) {
    const page = Module.page;
    const canvas = page.canvas;
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, canvas.width * canvas.height * 4);
    page.context.putImageData(new ImageData(bytes, canvas.width, canvas.height), 0, 0,
                              x, y, width, height);
    page.shown();
  },

  // The numbers of the kinds of event and the bits of the modifiers that the page queues by
  // name, as the program names them; the page knows no others.
  $pageNumbers: { none: 0, kinds: {}, modifiers: {} },

  page_name_event__deps: ["$pageNumbers"],
  page_name_event: function (name, number) {
    pageNumbers.kinds[UTF8ToString(name)] = number;
  },

  page_name_no_event__deps: ["$pageNumbers"],
  page_name_no_event: function (number) {
    pageNumbers.none = number;
  },

  page_name_modifier__deps: ["$pageNumbers"],
  page_name_modifier: function (name, bit) {
    pageNumbers.modifiers[UTF8ToString(name)] = bit;
  },

  // An event of a kind or with a modifier that the program did not name is a mistake of the
  // page's, thrown where it is found: it is never taken for no event.
  page_take_event__deps: ["$pageNumbers"],
  page_take_event: function (code, codeSize, character, modifiers) {
    const event = Module.page.events.shift();
    if (!event) {
      return pageNumbers.none;
    }
    if (!Object.hasOwn(pageNumbers.kinds, event.kind)) {
      throw new Error(`The page queued an event of an unknown kind: ${event.kind}`);
    }
    const held = event.held || {};
    let bits = 0;
    for (const name in held) {
      if (!Object.hasOwn(pageNumbers.modifiers, name)) {
        throw new Error(`The page queued a key's event with an unknown modifier: ${name}`);
      }
      bits |= held[name] ? pageNumbers.modifiers[name] : 0;
    }
    stringToUTF8(event.code || "", code, codeSize);
    HEAPU32[character >> 2] = event.character || 0;
    HEAPU32[modifiers >> 2] = bits;
    return pageNumbers.kinds[event.kind];
  },

  page_discard_events: function () {
    Module.page.events.length = 0;
  },

  page_wait__deps: ["$Asyncify"],
  page_wait: function (wantFrame) {
    // An event that waits wakes the program at once, without letting the browser run.
    return Asyncify.handleSleep((wakeUp) => {
      const page = Module.page;
      if (page.events.length > 0) {
        wakeUp(0);
      } else {
        page.sleep((frameCame) => wakeUp(frameCame ? 1 : 0), wantFrame !== 0);
      }
    });
  },

  page_wait_for_frame__deps: ["$Asyncify"],
  page_wait_for_frame: function () {
    Asyncify.handleSleep((wakeUp) => {
      requestAnimationFrame(() => Module.page.wake(wakeUp, true));
    });
  },

  page_now: function () {
    return performance.now();
  },

  page_toggle_full_screen: function () {
    Module.page.toggleFullScreen();
  },

  page_write_console: function (character) {
    Module.page.writeConsole(character);
  },

  page_blank_console: function () {
    Module.page.blankConsole();
  },

  page_take_typed_ahead: function (character) {
    const next = Module.page.typedAhead.next();
    if (next.done) {
      return 0;
    }
    HEAPU32[character >> 2] = next.value;
    return 1;
  },

  page_discard_typed_ahead: function () {
    Module.page.typedAhead = [].values();
  },

  page_clear_keys: function () {
    Module.page.clearKeys();
  },

  page_add_key: function (code, character, label, name, area, colour) {
    Module.page.addKey({
      code: UTF8ToString(code),
      character,
      label: UTF8ToString(label),
      name: UTF8ToString(name),
      area: UTF8ToString(area),
      colour,
    });
  },

  page_show_colours: function (rgb, count) {
    Module.page.showColours(Array.from(HEAPU32.subarray(rgb >> 2, (rgb >> 2) + count)));
  },

  page_save_picture: function (pixels, width, height, name) {
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4).slice();
    Module.page.savePicture(new ImageData(bytes, width, height), UTF8ToString(name));
  },

  page_end: function (status) {
    Module.page.end(status);
  },
});
