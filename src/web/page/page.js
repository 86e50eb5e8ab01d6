'use strict';
// The page around the program (drowsmere.js, the show or the tour compiled to
// WebAssembly). The program paces itself by the retrace timeline and hands
// over each new picture; the page draws it in the next animation frame and
// queues the person's keys, pauses and the tab's visibility for the program
// to take in while it waits. Each show runs in a module instance of its own,
// a PC booted afresh: a picture the person chooses starts a new one.
(() => {
  const program = document.body.dataset.program;
  const pictureName = document.body.dataset.picture;
  const screen = document.getElementById('screen');
  const screenContext = screen.getContext('2d');
  const state = document.getElementById('state');
  const chooser = document.getElementById('chooser');
  const act = document.getElementById('act');
  const osd = document.getElementById('osd');
  const slider = document.getElementById('seek');
  const buttons = {
    pause: document.getElementById('pause-button'),
    step: document.getElementById('step-button'),
    fullscreen: document.getElementById('fullscreen-button'),
    replay: document.getElementById('replay-button'),
  };
  // The picture at its own size: what the screenshot saves, and the source
  // of the scaled one on the screen.
  const picture = document.createElement('canvas');
  picture.width = 320;
  picture.height = 200;
  // Small and written by the processor: kept in memory, not on the GPU.
  const pictureContext = picture.getContext('2d', {willReadFrequently: true});

  // The program's event kinds (web/page_bridge.h).
  const KEY = 1, PAUSE = 2, RESUME = 3, HIDDEN = 4, VISIBLE = 5, STEP = 6, STOP = 7, KEY_UP = 8;
  const SEEK_BY = 9, SEEK_TO = 10;
  const RETRACE_HZ = 25175000 / (800 * 449);
  const RETRACE_MS = 1000 / RETRACE_HZ;
  // A second in whole retraces, as the program counts it (web/page_seek.h).
  const RETRACES_PER_SECOND = Math.round(RETRACE_HZ);
  // The first retrace a picture is shown at: the start of the show.
  const FIRST_RETRACE = 1;
  // A hint over the picture is held this long, then fades for as long
  // again as page.css says, as the window's does.
  const HINT_HELD_MS = 3000, HINT_FADING_MS = 1000;
  const KEPT_PICTURES = 20000;
  // No 320x200 PCX needs more (web/picture_check.h); a bigger file is not read.
  const LARGEST_PICTURE = 128 + 2 * 320 * 200 + 769;

  // What the page shows, for the person's hints and for tests and benchmarks.
  const report = window.drowsmere = {
    program,
    retrace: null,      // the retrace whose picture is on the canvas
    pictures: [],       // [retrace, due ms, drawn ms] for each picture drawn
    firstPictureAt: null,
    paused: false,
    at: null,           // while paused: the retrace the show's clock stands at
    furthest: null,     // while paused: how far the show has run, or its keys can take it again
    settled: true,      // while paused: the program stands where the last pause, step or seek said
    hint: '',           // the hint over the picture while it is seen
    ended: false,
    status: null,
    message: '',
    picture: pictureName,  // the picture file the show plays
    shows: 0,             // shows started on this page
    // The picture on the canvas at its own size, as RGBA bytes in base64.
    pixels() {
      const data = pictureContext.getImageData(0, 0, picture.width, picture.height).data;
      let text = '';
      for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
      return {width: picture.width, height: picture.height, retrace: report.retrace, rgba: btoa(text)};
    },
  };

  let current = null;      // the page object of the program that has the canvas
  const held = new Set();  // the codes of the keys the program was told are down
  let pending = null;      // the newest picture not yet drawn
  let drawRequested = false;
  let wasm = null;         // the compiled module, shared by every instance
  const images = new Map(); // one ImageData for each picture size

  // The program's clock as the page can follow it: the page time at which
  // retrace 0 is due, learnt from each picture's due time and moved on by
  // the stops and steps the page itself asks for. It tells the retrace a
  // paused show stands at, which may be past the last picture drawn: a
  // stretch of retraces can show nothing new.
  let retraceZeroAt = null;
  let stoppedSince = null;  // page time the clock stopped, paused or hidden
  let hidden = false;
  // Counts the pauses, steps and seeks sent, so that the program's word on
  // where the paused show stands is taken only when it answers the last.
  let serial = 0;

  function clockStops(at) { if (stoppedSince === null) stoppedSince = at; }
  function clockGoesOn(at) {
    if (stoppedSince === null || report.paused || hidden) return;
    if (retraceZeroAt !== null) retraceZeroAt += Math.max(0, at - stoppedSince);
    stoppedSince = null;
  }
  function standingRetrace() {
    if (retraceZeroAt === null || stoppedSince === null) return report.retrace ?? 0;
    return Math.max(report.retrace ?? 0, Math.floor((stoppedSince - retraceZeroAt) / RETRACE_MS));
  }

  function say(text, then = '') {
    state.textContent = text;
    if (act) act.textContent = then ? ` · ${then}` : '';
  }

  function time(retrace) {
    const seconds = retrace / RETRACE_HZ;
    const minutes = Math.floor(seconds / 60);
    return `${minutes}:${(seconds - minutes * 60).toFixed(2).padStart(5, '0')}`;
  }

  // Says what the show is doing and what a key or a tap does to it now.
  function showState() {
    if (!current) return;
    if (report.ended) {
      const ended = report.status === null ? 'stopped' : `ended (status ${report.status})`;
      // A show that ended with a message would only say it again.
      if (report.message) say(`${ended}: ${report.message}`);
      else say(ended, act && act.dataset.ended);
    } else if (report.paused) {
      say(`paused at retrace ${report.at} (${time(report.at)})`,
          'F10, \u2192 or Step: one retrace on · \u2190: one back · PgUp PgDn: a second · Home: the start');
    } else {
      say('playing', act && act.dataset.playing);
    }
    showSlider();
    showButtons();
  }

  // --- the hint over the picture ----------------------------------------------

  // A few lines over the picture's bottom left corner, then gone: seen in
  // full screen too. A page element, never drawn into the picture that a
  // screenshot saves.
  let hintTimers = [];
  function hint(text) {
    if (!osd) return;
    for (const timer of hintTimers) clearTimeout(timer);
    osd.textContent = text;
    osd.classList.remove('fading');
    osd.hidden = false;
    placeHint();
    report.hint = text;
    hintTimers = [
      setTimeout(() => osd.classList.add('fading'), HINT_HELD_MS),
      setTimeout(() => { osd.hidden = true; report.hint = ''; }, HINT_HELD_MS + HINT_FADING_MS),
    ];
  }

  // A finger has the buttons and the slider where a desktop has keys. The
  // buttons show for any screen that cannot hover (page.css); the hint
  // speaks of them only where a finger is the pointer, since a desktop
  // with no mouse still has its keys.
  const touch = matchMedia('(pointer: coarse)');

  function pausedHint() {
    return `Paused at ${time(report.at)} (retrace ${report.at})\n` + (touch.matches
      ? 'Go on: play on · Step: one retrace · the slider: any retrace so far'
      : 'Pause: go on · F10 or \u2192: one retrace · \u2190: one back · PgUp PgDn: a second · Home: the start');
  }

  function runningHint() {
    return touch.matches ? 'A tap is a key for the PC · Pause: hold' : 'F11 full screen · F12 screenshot · Pause: hold';
  }

  function endedHint() {
    const ended = report.status === null ? 'Stopped' : `Ended (status ${report.status})`;
    return report.message ? `${ended}: ${report.message}` : `${ended}\nPress a key or tap to play it again`;
  }

  // While paused: the show's retraces so far, and where it stands among them.
  function showSlider() {
    if (!slider) return;
    const shown = current !== null && report.paused && !report.ended && report.at !== null;
    slider.hidden = !shown;
    if (!shown) return;
    slider.min = String(FIRST_RETRACE);
    slider.max = String(Math.max(report.furthest ?? 0, report.at, FIRST_RETRACE));
    slider.value = String(report.at);
    slider.setAttribute('aria-valuetext', `retrace ${report.at} (${time(report.at)})`);
  }

  function showButtons() {
    if (!buttons.pause) return;
    const pausable = current !== null && !report.ended;
    buttons.pause.disabled = !pausable;
    buttons.pause.textContent = report.paused ? 'Go on' : 'Pause';
    buttons.pause.setAttribute('aria-pressed', String(report.paused));
    buttons.pause.setAttribute('aria-label', report.paused ? 'go on playing' : `pause the ${program === 'drowsmere' ? 'show' : 'tour'}`);
    buttons.step.disabled = !(pausable && report.paused);
    buttons.replay.disabled = current === null;
    buttons.fullscreen.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  }

  // --- the picture on the screen --------------------------------------------

  // The largest 4:3 area that fits, in device pixels; the canvas holds the
  // picture scaled by the largest whole factor in each direction that fits
  // it, and the browser scales that to the area with its linear filter, so
  // every pixel keeps its colour and only the edges between pixels blend.
  function layout() {
    const area = document.getElementById('area');
    const ratio = window.devicePixelRatio || 1;
    const room = area.getBoundingClientRect();
    const width = Math.max(1, Math.floor(Math.min(room.width * ratio, room.height * ratio * 4 / 3)));
    const height = Math.max(1, Math.floor(width * 3 / 4));
    const across = Math.max(1, Math.floor(width / picture.width));
    const down = Math.max(1, Math.floor(height / picture.height));
    if (screen.width !== across * picture.width || screen.height !== down * picture.height) {
      screen.width = across * picture.width;
      screen.height = down * picture.height;
    }
    screen.style.width = `${width / ratio}px`;
    screen.style.height = `${height / ratio}px`;
    placeHint();
    drawScreen();
  }

  // The hint keeps within the picture's width: in the bar below it where
  // that has room (a phone held upright), else over its bottom left corner.
  function placeHint() {
    if (!osd || osd.hidden) return;
    const margin = 6;
    const box = screen.getBoundingClientRect(), room = document.getElementById('area').getBoundingClientRect();
    osd.style.left = `${box.left - room.left + margin}px`;
    osd.style.maxWidth = `${Math.max(0, box.width - 2 * margin)}px`;
    osd.style.bottom = `${room.bottom - box.bottom + margin}px`;
    const below = room.bottom - box.bottom;
    if (below >= osd.getBoundingClientRect().height + 2 * margin)
      osd.style.bottom = `${below - margin - osd.getBoundingClientRect().height}px`;
  }

  function drawScreen() {
    screenContext.imageSmoothingEnabled = false;
    screenContext.drawImage(picture, 0, 0, screen.width, screen.height);
  }

  function draw() {
    drawRequested = false;
    if (!pending) return;
    const next = pending;
    pending = null;
    if (picture.width !== next.image.width || picture.height !== next.image.height) {
      picture.width = next.image.width;
      picture.height = next.image.height;
      layout();
    }
    pictureContext.putImageData(next.image, 0, 0);
    drawScreen();
    const drawn = performance.now();
    report.retrace = next.retrace;
    if (report.firstPictureAt === null) report.firstPictureAt = drawn;
    if (report.pictures.length < KEPT_PICTURES) report.pictures.push([next.retrace, next.due, drawn]);
    if (report.paused) showState();
  }

  // --- the program ----------------------------------------------------------

  function pageFor(bytes) {
    const queue = [];
    let wake = null;  // ends the program's sleep early
    const page = {
      picture: bytes,
      nextEvent: () => queue.shift(),
      send(kind, extra) {
        const at = performance.now();
        queue.push({kind, at, ...extra});
        if (wake) wake();
        return at;
      },
      // The program waits here for `ms`, or until an event is queued.
      sleep(ms) {
        return new Promise((resolve) => {
          const done = () => {
            clearTimeout(timer);
            wake = null;
            resolve();
          };
          const timer = setTimeout(done, ms);
          wake = done;
        });
      },
      accepted() {
        if (current) current.send(STOP);
        current = page;
        held.clear();
        Object.assign(report, {ended: false, status: null, message: '', paused: false, at: null, furthest: null,
                               retrace: null, pictures: [], firstPictureAt: null, shows: report.shows + 1,
                               picture: page.name});
        retraceZeroAt = null;
        stoppedSince = null;
        hidden = document.hidden;
        if (hidden) clockStops(page.send(HIDDEN));
        showState();
        hint(runningHint());
      },
      refused(reason) { say(`${page.name}: ${reason}`); },
      present(retrace, due, width, height, rgba) {
        if (page !== current) return;
        const key = `${width}x${height}`;
        let image = images.get(key);
        if (!image) images.set(key, image = new ImageData(width, height));
        image.data.set(rgba);
        retraceZeroAt = due - retrace * RETRACE_MS;
        pending = {retrace, due, image};
        if (!drawRequested) {
          drawRequested = true;
          requestAnimationFrame(draw);
        }
      },
      // The paused show stands at `retrace` after the command `number`.
      held(retrace, furthest, number) {
        if (page !== current || !report.paused || number !== serial) return;
        Object.assign(report, {at: retrace, furthest, settled: true});
        if (stoppedSince !== null) retraceZeroAt = stoppedSince - (retrace + 0.5) * RETRACE_MS;
        showState();
        if (osd && report.hint) hint(pausedHint());
      },
      ended(status, message) {
        if (page !== current) return;
        Object.assign(report, {ended: true, status, message: message.trim(), paused: false});
        showState();
        hint(endedHint());
      },
    };
    return page;
  }

  // Every instance starts from the one compiled module, fetched once.
  function instantiate(imports, receive) {
    if (!wasm) {
      const response = fetch('drowsmere.wasm');
      wasm = WebAssembly.compileStreaming(response).catch(async () => {
        const bytes = await (await fetch('drowsmere.wasm')).arrayBuffer();
        return WebAssembly.compile(bytes);
      });
    }
    wasm.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
      .catch((error) => say(`cannot start: ${error}`));
    return {};
  }

  function start(bytes, name) {
    const page = pageFor(bytes);
    page.name = name;
    createDrowsmere({
      page,
      arguments: [program],
      instantiateWasm: instantiate,
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
    });
  }

  async function startWithItsPicture() {
    let bytes = null;
    // A program of one's own fetches its files itself (web/page_files.h).
    if (pictureName) try {
      const response = await fetch(pictureName);
      if (response.ok) bytes = new Uint8Array(await response.arrayBuffer());
    } catch (error) {
      // The program says the file is not found, as the PC would.
    }
    start(bytes, pictureName);
  }

  async function playFile(file) {
    if (!file) return;
    if (file.size > LARGEST_PICTURE) {
      say(`${file.name}: too large for a 320x200 PCX picture`);
      return;
    }
    start(new Uint8Array(await file.arrayBuffer()), file.name);
  }

  // --- the person -----------------------------------------------------------

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else document.documentElement.requestFullscreen().catch(() => {});
  }

  function screenshot() {
    if (report.retrace === null) return;
    const name = `${program}-${String(report.retrace).padStart(6, '0')}.png`;
    picture.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, 'image/png');
  }

  function togglePause() {
    if (!current || report.ended) return;
    report.paused = !report.paused;
    const at = current.send(report.paused ? PAUSE : RESUME, {serial: ++serial});
    if (report.paused) {
      clockStops(at);
      report.at = standingRetrace();
      report.settled = false;
    } else {
      clockGoesOn(at);
    }
    showState();
    hint(report.paused ? pausedHint() : runningHint());
  }

  // Where the paused show goes is said at once; the program's word follows.
  function seek(kind, amount, to) {
    if (!current || !report.paused || report.ended) return;
    current.send(kind, {amount, serial: ++serial});
    report.at = Math.max(FIRST_RETRACE, to);
    report.settled = false;
    showState();
    hint(pausedHint());
  }

  // The show's clock moves on by exactly one retrace, as the program's does.
  function stepOneRetrace() { seek(STEP, 1, report.at + 1); }
  function seekBy(retraces) { seek(SEEK_BY, retraces, report.at + retraces); }
  function seekTo(retrace) { seek(SEEK_TO, retrace, retrace); }

  function replay() {
    if (current) again();
  }

  let lastTouchAt = -Infinity;  // when a finger last touched the picture

  // A tap is the space bar: it ends the show as any key does, or plays an
  // ended one again.
  function tap(event) {
    if (event.pointerType === 'mouse' || !event.isPrimary) return;
    lastTouchAt = performance.now();
    event.preventDefault();
    if (!current) return;
    if (report.ended) {
      if (!report.message) again();
      return;
    }
    current.send(KEY, {code: 'Space', modifiers: 0});
    held.add('Space');
  }

  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
      (event.getModifierState('CapsLock') ? 8 : 0) | (event.getModifierState('NumLock') ? 16 : 0);
  }

  addEventListener('keydown', (event) => {
    const once = !event.repeat;
    switch (event.code) {
      case 'F11': event.preventDefault(); if (once) toggleFullscreen(); return;
      case 'F12': event.preventDefault(); if (once) screenshot(); return;
      case 'Pause': case 'F9': event.preventDefault(); if (once) togglePause(); return;
      case 'F10':
        if (report.paused) { event.preventDefault(); stepOneRetrace(); return; }
        break;
    }
    // While paused these move through the show, held down at the key's
    // repeat rate; while it plays they are the PC's.
    const seeks = {
      ArrowRight: stepOneRetrace,
      ArrowLeft: () => seekBy(-1),
      PageDown: () => seekBy(RETRACES_PER_SECOND),
      PageUp: () => seekBy(-RETRACES_PER_SECOND),
      Home: () => seekTo(FIRST_RETRACE),
    };
    if (report.paused && !report.ended && seeks[event.code] && !event.metaKey) {
      event.preventDefault();
      seeks[event.code]();
      return;
    }
    // The browser's own shortcuts stay the browser's.
    if (event.metaKey || (event.ctrlKey && !event.altKey && /^Key[LNRTW]$/.test(event.code))) return;
    if (event.target instanceof HTMLElement && event.target.closest('a, label')) return;
    event.preventDefault();
    if (!current) return;
    if (report.ended) {
      if (once && !report.message) again();
      return;
    }
    // A held key repeats, as the BIOS's typematic does.
    current.send(KEY, {code: event.code, modifiers: modifiers(event)});
    held.add(event.code);
  });

  function letGo(code) {
    if (held.delete(code) && current) current.send(KEY_UP, {code});
  }

  // Only the keys the program saw go down are let go, so the page's own keys
  // (F11, F12, Pause) never reach it.
  addEventListener('keyup', (event) => letGo(event.code));
  // A page that loses the keyboard hears no more releases: every key is let go.
  addEventListener('blur', () => { for (const code of [...held]) letGo(code); });

  function again() { start(current.picture, current.name); }

  document.addEventListener('visibilitychange', () => {
    if (!current) return;
    hidden = document.hidden;
    const at = current.send(hidden ? HIDDEN : VISIBLE);
    if (hidden) clockStops(at);
    else clockGoesOn(at);
  });
  // A double tap is two taps, two keys for the PC: the button does full screen.
  screen.addEventListener('dblclick', () => { if (performance.now() - lastTouchAt > 1000) toggleFullscreen(); });
  const area = document.getElementById('area');
  area.addEventListener('pointerdown', tap);
  area.addEventListener('pointerup', (event) => { if (event.pointerType !== 'mouse') letGo('Space'); });
  area.addEventListener('pointercancel', () => letGo('Space'));
  if (slider) slider.addEventListener('input', () => seekTo(Number(slider.value)));
  if (buttons.pause) {
    buttons.pause.addEventListener('click', togglePause);
    buttons.step.addEventListener('click', stepOneRetrace);
    buttons.fullscreen.addEventListener('click', toggleFullscreen);
    buttons.replay.addEventListener('click', replay);
    document.addEventListener('fullscreenchange', showButtons);
  }
  addEventListener('resize', layout);
  if (chooser) chooser.addEventListener('change', () => { playFile(chooser.files[0]); chooser.value = ''; });
  for (const label of document.querySelectorAll('label[for]'))
    label.addEventListener('keydown', (event) => { if (event.code === 'Enter' || event.code === 'Space') chooser.click(); });
  if (chooser) {
    addEventListener('dragover', (event) => { event.preventDefault(); document.body.classList.add('dropping'); });
    addEventListener('dragleave', () => document.body.classList.remove('dropping'));
    addEventListener('drop', (event) => {
      event.preventDefault();
      document.body.classList.remove('dropping');
      playFile(event.dataTransfer.files[0]);
    });
  }

  layout();
  showButtons();
  startWithItsPicture();
})();
