// The page around calbrix: the canvas that shows the PC's screen, the
// keyboard and the key bar, the speaker, and the test interface
// (window.calbrix). The program itself (calbrix.js) calls the page through
// Module.calbrixPage; see src/app/web/web_main.cpp.
'use strict';

(() => {
  const params = new URLSearchParams(location.search);
  const mono = params.get('adapter') === 'mono';
  const turbo = params.has('turbo');  // the title at full speed

  const root = document.documentElement;
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', {alpha: false});
  const keybar = document.getElementById('keybar');
  const typeField = document.getElementById('type');
  const muteButton = document.getElementById('mute');
  const ended = document.getElementById('ended');
  const restartButton = document.getElementById('restart');

  let program = null;  // the WebAssembly module, once loaded
  let image = null;
  let wakeProgram = null;  // ends the program's current wait
  let latch = null;        // 'S', 'C' or 'A' for the next key
  let audio = null;
  let muted = localStorage.getItem('calbrix.muted') === 'yes';

  // What the tests and the benchmarks read.
  const measures = {firstFrameMs: null, keyLatenciesMs: [], tones: [], frames: 0, wakeUps: 0};
  let keyTime = null;  // when the page took the key the screen is about to answer

  // --- the screen -----------------------------------------------------------

  // The largest whole multiple of the PC's pixels that fits the window, in
  // the display's own pixels, so that every PC pixel is a block of them. A
  // window narrower than the PC's pixels gets the screen shrunk to its
  // width, in proportion and smoothed: dropping whole rows and columns of
  // dots would make a 0 read as a C.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const room = canvas.parentElement.clientWidth - 16;
    const below = keybar.offsetHeight + document.getElementById('help').offsetHeight + 48;
    const across = Math.floor((room * ratio) / canvas.width);
    const down = Math.floor(((window.innerHeight - below) * ratio) / canvas.height);
    const factor = Math.max(1, Math.min(across, down));
    let width = (canvas.width * factor) / ratio;
    let height = (canvas.height * factor) / ratio;
    const shrunk = width > room;
    if (shrunk) {
      height = (height * room) / width;
      width = room;
    }
    canvas.style.imageRendering = shrunk ? 'auto' : '';
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
  }
  window.addEventListener('resize', fitCanvas);

  function present(rgba, width, height) {
    if (canvas.width !== width || canvas.height !== height || !image) {
      canvas.width = width;
      canvas.height = height;
      image = context.createImageData(width, height);
      fitCanvas();
    }
    image.data.set(rgba);
    context.putImageData(image, 0, 0);
    ++measures.frames;
    const now = performance.now();
    if (measures.firstFrameMs === null) measures.firstFrameMs = now;
    if (keyTime !== null) {
      measures.keyLatenciesMs.push(now - keyTime);
      keyTime = null;
    }
  }

  // --- the program's waits --------------------------------------------------

  function wait(timeoutMs) {
    return new Promise((resolve) => {
      let timer = null;
      const done = () => {
        if (wakeProgram !== done) return;
        wakeProgram = null;
        clearTimeout(timer);
        ++measures.wakeUps;
        resolve();
      };
      wakeProgram = done;
      if (timeoutMs !== null) timer = setTimeout(done, timeoutMs);
    });
  }

  function wake() {
    if (wakeProgram) wakeProgram();
  }

  // --- the speaker ----------------------------------------------------------

  // Browsers start sound only after a gesture on the page.
  function unlockAudio() {
    if (audio || !window.AudioContext) return;
    audio = new AudioContext();
  }

  function tone(frequencyHz, durationMs) {
    const sounded = !muted && audio !== null;
    measures.tones.push({frequencyHz, durationMs, sounded});
    if (!sounded) return;
    if (audio.state === 'suspended') audio.resume();
    const oscillator = audio.createOscillator();
    const gain = audio.createGain();
    oscillator.type = 'square';
    oscillator.frequency.value = frequencyHz;
    gain.gain.value = 0.08;
    oscillator.connect(gain).connect(audio.destination);
    const start = audio.currentTime;
    oscillator.start(start);
    oscillator.stop(start + durationMs / 1000);
  }

  function showMute() {
    muteButton.setAttribute('aria-pressed', String(muted));
    muteButton.textContent = muted ? 'Sound off' : 'Sound on';
  }
  muteButton.addEventListener('click', () => {
    muted = !muted;
    localStorage.setItem('calbrix.muted', muted ? 'yes' : 'no');
    showMute();
  });
  showMute();

  // --- keys -----------------------------------------------------------------

  // Calls one of the program's functions while the program itself is
  // suspended in a wait (ccall would wait for the program to finish); a
  // text goes through the program's buffer for it.
  function call(name, text, number) {
    if (typeof text === 'string') {
      const buffer = program._calbrix_text_buffer();
      program.stringToUTF8(text, buffer, 64);
      return program[`_${name}`](buffer, number);
    }
    return program[`_${name}`](text, number);
  }

  // The latch as the program's modifier bits: 1 Shift, 2 Ctrl, 4 Alt.
  const latchBits = {S: 1, C: 2, A: 4};

  function setLatch(next) {
    latch = next;
    for (const button of keybar.querySelectorAll('[data-latch]')) {
      button.setAttribute('aria-pressed', String(button.dataset.latch === latch));
    }
  }

  // A key the program took: the browser does nothing with it, the latch
  // lets go, and the program wakes.
  function taken(since) {
    keyTime = since;
    setLatch(null);
    wake();
  }

  // An on-screen keyboard names no key by its place (code '' or
  // 'Unidentified'): its characters come as input, and its keys that type
  // none are known by their names, the same as their codes.
  const keysNamedAsCodes = new Set(['Enter', 'Backspace', 'Tab', 'Escape', 'Delete', 'Insert',
                                    'Home', 'End', 'PageUp', 'PageDown', 'ArrowUp', 'ArrowDown',
                                    'ArrowLeft', 'ArrowRight']);

  window.addEventListener('pointerdown', unlockAudio, {capture: true});
  window.addEventListener('keydown', (event) => {
    const since = performance.now();
    unlockAudio();
    if (!program || event.metaKey || event.isComposing) return;
    let code = event.code;
    if (code === '' || code === 'Unidentified') {
      if (!keysNamedAsCodes.has(event.key)) return;
      code = event.key;
    }
    const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) |
                      (event.altKey ? 4 : 0) | (latchBits[latch] || 0) |
                      (event.getModifierState('CapsLock') ? 8 : 0) |
                      (event.getModifierState('NumLock') ? 16 : 0);
    if (!call('calbrix_keydown', code, modifiers)) return;
    event.preventDefault();
    taken(since);
  }, {capture: true});

  // The key bar keeps the keyboard's focus where it was.
  keybar.addEventListener('pointerdown', (event) => {
    if (event.target instanceof HTMLButtonElement) event.preventDefault();
  });
  keybar.addEventListener('click', (event) => {
    const since = performance.now();
    const button = event.target.closest('button');
    if (!button || !program) return;
    if (button.dataset.latch) {
      setLatch(latch === button.dataset.latch ? null : button.dataset.latch);
    } else if (button.dataset.key) {
      const name = (latch ? `${latch}-` : '') + button.dataset.key;
      if (call('calbrix_press', name)) taken(since);
    }
  });

  // Phones: the field opens the on-screen keyboard; what it types goes to
  // the PC character by character and the field stays empty. A latch holds
  // for the first character.
  typeField.addEventListener('input', (event) => {
    const since = performance.now();
    const text = event.inputType === 'deleteContentBackward' ? '\b'
               : event.inputType === 'insertLineBreak'       ? '\r'
                                                             : event.data || '';
    typeField.value = '';
    let any = false;
    for (const character of text) {
      const code = character === '\n' ? 13 : character.codePointAt(0);
      if (code < 128 && program && call('calbrix_type', code, any ? 0 : latchBits[latch] || 0)) {
        any = true;
      }
    }
    if (any) taken(since);
  });

  // --- running --------------------------------------------------------------

  function start() {
    ended.hidden = true;
    setLatch(null);
    canvas.focus({preventScroll: true});
    program.ccall('calbrix_run', 'number', ['number', 'number'], [mono ? 1 : 0, turbo ? 1 : 0],
                  {async: true})
        .then(() => {
          ended.hidden = false;
          restartButton.focus({preventScroll: true});
        });
  }
  restartButton.addEventListener('click', start);

  const calbrixPage = {
    present,
    wait,
    tone,
    state(state) { root.dataset.state = state; },
  };

  window.calbrix = {
    // The snapshot of the headless JSON format of the page's PC.
    snapshot() {
      return JSON.parse(program.UTF8ToString(program._calbrix_snapshot()));
    },
    // The canvas's pixels as a PNG data URL.
    png() { return canvas.toDataURL('image/png'); },
    measures,
  };

  createCalbrix({calbrixPage}).then((module) => {
    program = module;
    start();
  }, (error) => {
    // Most often a page opened from a file, which may not fetch the wasm.
    const failed = document.getElementById('failed');
    failed.textContent = `calbrix could not start (${error.message || error}). ` +
        (location.protocol === 'file:' ? 'From a file, open calbrix.html, the page in one file; ' +
                                             'scripts/web serves this one.'
                                       : 'Reloading the page may help.');
    failed.hidden = false;
  });
})();
