// The page around calbrix: the canvas that shows the PC's screen, fitted
// to the window, the keyboard, the key bar and the phone's keypad, paste,
// the screen as text for copying and read out for screen readers, links
// that replay a session, the speaker, and the test interface
// (window.calbrix). The program itself (calbrix.js)
// calls the page through Module.calbrixPage; see src/app/web/web_main.cpp.
'use strict';

(() => {
  const params = new URLSearchParams(location.search);
  const mono = params.get('adapter') === 'mono';
  const turbo = params.has('turbo');  // the title at full speed

  const root = document.documentElement;
  const stage = document.getElementById('stage');
  const keys = document.getElementById('keys');
  const help = document.getElementById('help');
  // A touch screen upright: the screen's room is what the keys leave.
  const upright = window.matchMedia('(pointer: coarse) and (orientation: portrait)');
  const view = document.getElementById('view');
  const pixels = document.getElementById('pixels');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', {alpha: false});
  const cursor = document.getElementById('cursor');
  const cursorContext = cursor.getContext('2d');
  const keybar = document.getElementById('keybar');
  const keypad = document.getElementById('keypad');
  const typeField = document.getElementById('type');
  const muteButton = document.getElementById('mute');
  const zoomButton = document.getElementById('zoom');
  const fitButton = document.getElementById('fit');
  const textButton = document.getElementById('as-text');
  const ended = document.getElementById('ended');
  const restartButton = document.getElementById('restart');
  const messages = document.getElementById('messages');
  const notice = document.getElementById('notice');
  const failed = document.getElementById('failed');
  const progress = document.getElementById('progress');
  const screenText = document.getElementById('screen-text');
  const spoken = document.getElementById('spoken');
  const reader = document.getElementById('reader');

  let program = null;  // the WebAssembly module, once loaded
  let image = null;
  let wakeProgram = null;  // ends the program's current wait
  let latch = null;        // 'S', 'C' or 'A' for the next key
  let audio = null;
  let muted = localStorage.getItem('calbrix.muted') === 'yes';
  let firstRun = true;
  let told = null;  // what the screen showed at the last wait, as readScreen reads it
  let lastKey = null;  // the key the user pressed last, until the program has taken it
  let entryPause = null;  // reads out the number being typed once typing pauses
  let textShows = -1;  // the count of screen changes that the text view shows

  // What the tests and the benchmarks read.
  const measures = {firstFrameMs: null, keyLatenciesMs: [], tones: [], frames: 0, wakeUps: 0,
                    soundSetUpMs: null};
  let keyTime = null;  // when the page took the key the screen is about to answer

  function setState(state) {
    root.dataset.state = state;
  }

  function fail(message) {
    setState('failed');
    failed.textContent = message;
    failed.hidden = false;
  }

  function tell(message) {
    notice.textContent = message;
    notice.hidden = !message;
  }

  // --- the screen -----------------------------------------------------------

  // The calculator's window, in cells: only it is shown when zoomed. Where
  // the whole window does not fit at a scale, its frame may be cut: its
  // inside, the panel, is what must fit.
  const calculatorWindow = {row: 0, col: 34, rows: 13, cols: 45};
  const calculatorPanel = {row: 1, col: 35, rows: 11, cols: 43};
  const wholeScreen = {row: 0, col: 0, rows: 25, cols: 80};
  // Cells narrower than this (CSS pixels) are hard to read: a screen that
  // shows them so small is zoomed on the calculator's window once the
  // title is over.
  const readableCellWidth = 8;

  let zoomChoice = null;  // the user's Zoom, once pressed; null: the page decides
  let titleOver = false;  // this run has waited for its first key, and not ended
  let fitChosen = localStorage.getItem('calbrix.fit') === 'yes';

  // The scale of `part` (cells) in a room of roomWidth x roomHeight
  // display pixels: display pixels a dot. Sharp, the largest whole number
  // at which `core` fits (at least 1), or, where not even 1 fits, what
  // fits, smoothly; fitted, the part fills the room.
  function scaleFor(part, core, roomWidth, roomHeight) {
    const cellWidth = canvas.width / 80;
    const cellHeight = canvas.height / 25;
    const fits = (box) => Math.min(roomWidth / (box.cols * cellWidth),
                                   roomHeight / (box.rows * cellHeight));
    if (fitChosen) return fits(part);
    const whole = Math.floor(fits(core) + 1e-9);
    return whole >= 1 ? whole : fits(part);
  }

  // The scales of the whole screen and of the zoom in a room of so many
  // display pixels.
  function scalesIn(roomWidth, roomHeight) {
    return {whole: scaleFor(wholeScreen, wholeScreen, roomWidth, roomHeight),
            zoom: scaleFor(calculatorWindow, calculatorPanel, roomWidth, roomHeight)};
  }

  // The screen's size in CSS pixels, a whole number of display pixels, so
  // that each of the PC's dots is a block of them where the scale is
  // whole; below one display pixel a dot the picture is smoothed: dropping
  // whole rows and columns of dots would make a 0 read as a C.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const device = (css) => Math.max(1, Math.floor(css * ratio));
    const roomWidth = device(stage.clientWidth);
    let roomHeight;
    if (upright.matches) {
      // The window's height less the keys' (and the gaps), less the
      // help's too unless that makes the screen smaller: then the help is
      // below, to scroll to.
      const layout = getComputedStyle(stage.parentElement);
      const gap = parseFloat(layout.rowGap) || 0;
      const keysLeave = window.innerHeight - keys.offsetHeight - gap -
                        (parseFloat(layout.paddingTop) || 0) -
                        (parseFloat(layout.paddingBottom) || 0);
      const bothLeave = keysLeave - help.offsetHeight - gap;
      const both = scalesIn(roomWidth, device(bothLeave));
      const keysOnly = scalesIn(roomWidth, device(keysLeave));
      const room = both.whole >= keysOnly.whole && both.zoom >= keysOnly.zoom ? bothLeave
                                                                              : keysLeave;
      stage.style.height = `${Math.max(1, room)}px`;
      roomHeight = device(room);
    } else {
      stage.style.height = '';
      roomHeight = device(stage.clientHeight);
    }
    const scales = scalesIn(roomWidth, roomHeight);
    const cellWidth = canvas.width / 80;
    const cellHeight = canvas.height / 25;
    const readable = (scales.whole * cellWidth) / ratio >= readableCellWidth;
    const zoomed = zoomChoice ?? (titleOver && !readable && scales.zoom > scales.whole);
    zoomButton.setAttribute('aria-pressed', String(zoomed));
    const part = zoomed ? calculatorWindow : wholeScreen;
    const scale = zoomed ? scales.zoom : scales.whole;
    // The view: the part, or as much of it around its middle as the room
    // holds; the canvas moved so that the part's middle is the view's.
    const width = Math.min(roomWidth, Math.round(part.cols * cellWidth * scale));
    const height = Math.min(roomHeight, Math.round(part.rows * cellHeight * scale));
    const left = Math.round(width / 2 - (part.col + part.cols / 2) * cellWidth * scale);
    const top = Math.round(height / 2 - (part.row + part.rows / 2) * cellHeight * scale);
    view.style.width = `${width / ratio}px`;
    view.style.height = `${height / ratio}px`;
    pixels.style.width = `${(canvas.width * scale) / ratio}px`;
    pixels.style.height = `${(canvas.height * scale) / ratio}px`;
    pixels.style.left = `${left / ratio}px`;
    pixels.style.top = `${top / ratio}px`;
    pixels.classList.toggle('smooth', scale < 1);
    placeMessages();
  }

  // Messages right below the screen where there is room for them, else
  // over its bottom.
  function placeMessages() {
    const below = (stage.clientHeight - view.offsetHeight) / 2;
    const needed = messages.offsetHeight + 8;
    messages.style.bottom = below >= needed ? `${below - needed}px` : '8px';
  }

  new ResizeObserver(fitCanvas).observe(stage);
  new ResizeObserver(placeMessages).observe(messages);
  // A change of the browser's zoom changes the display pixels of a CSS
  // pixel, not always the room.
  window.addEventListener('resize', fitCanvas);
  upright.addEventListener('change', fitCanvas);
  zoomButton.addEventListener('click', () => {
    zoomChoice = zoomButton.getAttribute('aria-pressed') !== 'true';
    fitCanvas();
  });
  function showFit() {
    fitButton.setAttribute('aria-pressed', String(fitChosen));
  }
  fitButton.addEventListener('click', () => {
    fitChosen = !fitChosen;
    localStorage.setItem('calbrix.fit', fitChosen ? 'yes' : 'no');
    showFit();
    fitCanvas();
  });
  showFit();

  textButton.addEventListener('click', () => {
    const shown = screenText.hidden;
    screenText.hidden = !shown;
    textButton.setAttribute('aria-expanded', String(shown));
    // Too narrow for 80 columns: the calculator's window in view.
    if (shown && screenText.scrollWidth > screenText.clientWidth) {
      screenText.scrollLeft = (screenText.scrollWidth * calculatorWindow.col) / 80;
    }
  });

  // A frame, of which only the pixels in x, y, w, h have changed: only they
  // are copied and drawn.
  function present(rgba, width, height, x, y, w, h) {
    if (canvas.width !== width || canvas.height !== height || !image) {
      canvas.width = width;
      canvas.height = height;
      image = context.createImageData(width, height);
      [x, y, w, h] = [0, 0, width, height];
      fitCanvas();
    }
    if (w === width) {
      image.data.set(rgba.subarray(y * width * 4, (y + h) * width * 4), y * width * 4);
    } else {
      for (let row = y; row < y + h; ++row) {
        const from = (row * width + x) * 4;
        image.data.set(rgba.subarray(from, from + w * 4), from);
      }
    }
    context.putImageData(image, 0, 0, x, y, w, h);
    ++measures.frames;
    const now = performance.now();
    if (measures.firstFrameMs === null) measures.firstFrameMs = now;
    if (keyTime !== null) {
      measures.keyLatenciesMs.push(now - keyTime);
      keyTime = null;
    }
  }

  // The cursor's cell with the cursor drawn in it, laid over the screen at
  // its place (in hundredths of the screen, so that it follows the
  // screen's size); null: no cursor shows.
  function showCursor(rgba, x, y, w, h) {
    if (!rgba) {
      cursor.hidden = true;
      return;
    }
    if (cursor.width !== w || cursor.height !== h) {
      cursor.width = w;
      cursor.height = h;
    }
    const cell = cursorContext.createImageData(w, h);
    cell.data.set(rgba);
    cursorContext.putImageData(cell, 0, 0);
    cursor.style.left = `${(100 * x) / canvas.width}%`;
    cursor.style.top = `${(100 * y) / canvas.height}%`;
    cursor.style.width = `${(100 * w) / canvas.width}%`;
    cursor.style.height = `${(100 * h) / canvas.height}%`;
    cursor.hidden = false;
  }

  // --- the screen as text -----------------------------------------------------

  // A register in the base of entry, as a person reads it: hexadecimal and
  // octal without the zeros in front, decimal signed, as the panel's signed
  // row.
  function inBase(value, base) {
    if (base === '10') return String(value | 0);
    return value.toString(base === '08' ? 8 : 16).toUpperCase();
  }

  function currentSnapshot() {
    if (!program) return null;
    const text = program.UTF8ToString(program._calbrix_snapshot());
    return text ? JSON.parse(text) : null;
  }

  // --- for screen readers ----------------------------------------------------

  // The screen as a person would read it out, in a region after the screen
  // (a list of the registers, the help's key chart as a table), and what
  // has changed, in the live region, as sentences. What the program is
  // doing (the panel, number entry, key capture, a help page) is read from
  // the screen's text and the snapshot's registers, and a key that the
  // program ignored from a screen that did not change.

  const baseNames = {'16': 'hex', '10': 'decimal', '08': 'octal',
                     HEX: 'hex', DEC: 'decimal', OCT: 'octal', BIN: 'binary'};
  // A number being typed is read out once typing pauses this long.
  const entryPauseMs = 1000;

  // A value with its base, as a person says it: "hex 68AC".
  function spokenValue(value, base) {
    return `${baseNames[base] ?? base} ${inBase(value, base)}`;
  }

  // The entry line, "(HEX)Number:12" or "BIN:101", as "hex 12".
  function spokenEntry(line) {
    const typed = /^\((\w+)\)\s*\w+:\s*(.*)$/.exec(line) ?? /^(BIN):\s*(.*)$/.exec(line);
    if (!typed) return line;
    const base = baseNames[typed[1].toUpperCase()] ?? typed[1];
    return typed[2] ? `${base} ${typed[2]}` : `${base}, nothing typed yet`;
  }

  // Text spaced out letter by letter ("C A L B R I X"), words three spaces
  // apart, as the words it spells.
  function unspaced(line) {
    return line.trim().split(/\s{2,}/)
        .map((word) => (/^(\S )+\S$/.test(word) ? word.replace(/ /g, '') : word))
        .join(' ');
  }

  // The screen's rows that tell what the window shows: the panel's status
  // line (BASE, WORD, FUNC), its prompt line, the key chart's header.
  const statusRow = 9;
  const promptRow = 11;
  const chartHeaderRow = 1;

  // What the screen shows, from the snapshot and the entry line.
  function readScreen(shot, entry) {
    const inside = (row) => (shot.screen[row] || '').slice(
        calculatorPanel.col, calculatorPanel.col + calculatorPanel.cols);
    const now = {registers: shot.registers, base: shot.base, word: shot.word,
                 func: (shot.func || '').trim(), entry, beeps: shot.beeps};
    if (shot.ended) {
      now.mode = 'ended';
    } else if (inside(statusRow).includes('BASE:')) {
      now.mode = entry !== null                                       ? 'entry'
               : inside(promptRow).includes('Hit any key combination') ? 'capture'
                                                                       : 'panel';
    } else if (inside(chartHeaderRow).includes('+SFT')) {
      now.mode = 'chart';
    } else {
      now.mode = 'credits';
      const lines = [];
      for (let row = calculatorPanel.row; row < calculatorPanel.row + calculatorPanel.rows; ++row) {
        if (inside(row).trim()) lines.push(unspaced(inside(row)));
      }
      now.credits = lines.join(' ');
    }
    return now;
  }

  const onPanel = (mode) => mode === 'panel' || mode === 'entry' || mode === 'capture';

  // What a reader is told of the change from `before` to `now`.
  function news(before, now) {
    const parts = [];
    const changed = !before || before.mode !== now.mode;
    if (changed && now.mode === 'ended') return 'calbrix has ended.';
    if (changed && now.mode === 'credits') {
      return `Help, page 1 of 2: ${now.credits}. A key shows the key chart.`;
    }
    if (changed && now.mode === 'chart') {
      return 'Help, page 2 of 2: the key chart, in a table after the screen. ' +
             'A key closes the help.';
    }
    if (!onPanel(now.mode)) return '';
    if (before && !onPanel(before.mode)) parts.push('Help closed.');
    if (changed && now.mode === 'capture') parts.push('Key capture: hit any key combination.');
    if (now.func && (!before || before.func !== now.func)) {
      parts.push(now.func === '/0' ? 'Division by zero.' : `Function ${now.func}.`);
    }
    now.registers.forEach((value, i) => {
      if (!before || before.registers[i] !== value) {
        parts.push(`R${i + 1}, ${spokenValue(value, now.base)}.`);
      }
    });
    if (!before) {
      parts.push(`Base ${baseNames[now.base]}, word ${now.word}.`);
    } else {
      if (before.base !== now.base) parts.push(`Base ${baseNames[now.base]}.`);
      if (before.word !== now.word) parts.push(`Word ${now.word}.`);
    }
    return parts.join(' ');
  }

  // The same words again are news too: a live region tells only a change
  // of its text.
  function speak(text) {
    spoken.textContent = spoken.textContent === text ? `${text}\u00a0` : text;
  }

  // The region after the screen: what the screen shows, for reading at
  // leisure.
  function element(name, text, attributes = {}) {
    const made = document.createElement(name);
    if (text !== undefined) made.textContent = text;
    for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, value);
    return made;
  }

  function showReader(now) {
    const shown = [];
    if (now.mode === 'ended') {
      shown.push(element('p', 'calbrix has ended.'));
    } else if (now.mode === 'credits') {
      shown.push(element('p', `Help, page 1 of 2: ${now.credits}.`));
    } else if (now.mode === 'chart') {
      shown.push(keyChart());
    } else {
      const list = element('ul');
      now.registers.forEach((value, i) => {
        const current = String(i + 1) === now.word ? ', the current word' : '';
        list.append(element('li', `R${i + 1}, ${spokenValue(value, now.base)}${current}.`));
      });
      list.append(element('li', `Base ${baseNames[now.base]}, word ${now.word}` +
                                    (now.func ? `, function ${now.func}.` : '.')));
      if (now.mode === 'entry') list.append(element('li', `Entry, ${spokenEntry(now.entry)}.`));
      if (now.mode === 'capture') {
        list.append(element('li', 'Key capture: hit any key combination.'));
      }
      shown.push(list);
    }
    reader.replaceChildren(...shown);
  }

  // The help's key chart: what each function key does, alone and with
  // Shift, Alt and Ctrl, and the keys that type.
  function keyChart() {
    const table = element('table');
    table.append(element('caption', 'Help, page 2 of 2: the key chart'));
    const head = element('tr');
    for (const title of ['Key', 'Alone', 'With Shift', 'With Alt', 'With Ctrl']) {
      head.append(element('th', title, {scope: 'col'}));
    }
    table.append(head);
    for (const [key, [alone, shift, ctrl, alt]] of Object.entries(functionNames)) {
      const row = element('tr');
      row.append(element('th', key, {scope: 'row'}));
      for (const does of [alone, shift, alt, ctrl]) row.append(element('td', does));
      table.append(row);
    }
    for (const [key, does] of typingKeys) {
      const row = element('tr');
      row.append(element('th', key, {scope: 'row'}), element('td', does));
      table.append(row);
    }
    return table;
  }

  // At every keyboard wait: the 25 rows as text, the region after the
  // screen, and in the live region what has changed. A key that changed
  // nothing is told as such; a number being typed only once typing pauses
  // (its value is told when it is ended).
  function showAsText() {
    const key = lastKey;
    lastKey = null;
    // Read anew only when the canvas has changed since the last time.
    const changes = program ? program._calbrix_screen_changes() : -1;
    if (changes === textShows) {
      // Esc alone means nothing: it may start the Esc-and-digit keys.
      if (!key || key === 'Escape' || !told || !onPanel(told.mode)) return;
      // A refusal beeps.
      const beeps = currentSnapshot().beeps;
      const refused = beeps > told.beeps;
      told.beeps = beeps;
      if (companionTold) {
        companionTold = false;
        return;
      }
      speak(!refused ? 'No change.' : told.func === '/0' ? 'Division by zero.' : 'Beep.');
      return;
    }
    textShows = changes;
    const shot = currentSnapshot();
    if (!shot) return;
    screenText.textContent = shot.screen.join('\n');
    if (!shot.registers) return;
    const now = readScreen(shot, JSON.parse(program.UTF8ToString(program._calbrix_entry_line())));
    const said = news(told, now);
    told = now;
    showReader(now);
    clearTimeout(entryPause);
    if (now.mode === 'entry') {
      entryPause = setTimeout(() => speak(`Entry, ${spokenEntry(now.entry)}.`), entryPauseMs);
    }
    if (said) speak(said);
  }

  // What is true now stands in the help line in place of the usual help;
  // what has just happened is said there for a while, and spoken.
  const usualHelp = help.textContent;
  let saidUntil = 0;
  let companionTold = false;  // the companion has told why the last key did nothing
  function showCompanion() {
    const [context, message] = program.UTF8ToString(program._calbrix_companion()).split('\n');
    const now = performance.now();
    if (message) {
      help.textContent = message;
      // Why a key changed nothing is told instead of "No change." (a
      // division by zero the screen's news tells already).
      if (!message.startsWith('division by zero')) {
        speak(`${message[0].toUpperCase()}${message.slice(1)}.`);
        companionTold = true;
      }
      saidUntil = now + 4000;
      setTimeout(() => { if (performance.now() >= saidUntil) showCompanion(); }, 4100);
    } else if (now >= saidUntil) {
      help.textContent = context || usualHelp;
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

  // Browsers start sound only after a gesture on the page. Setting the
  // sound up takes a while (tens of milliseconds on a first page): it is
  // done once calbrix first waits for a key, not on a key's way to the
  // screen; a gesture only lets it start.
  let gestured = false;
  function prepareAudio() {
    if (audio || !window.AudioContext) return;
    audio = new AudioContext();
    if (!gestured) audio.suspend();
    measures.soundSetUpMs = performance.now();
  }

  function unlockAudio() {
    gestured = true;
    if (!audio) {
      // A gesture before the first wait (during the title): set up after
      // it.
      setTimeout(prepareAudio);
    } else if (audio.state === 'suspended') {
      audio.resume();
    }
  }

  function tone(frequencyHz, durationMs) {
    const sounded = !muted && gestured && audio !== null;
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
  // suspended in a wait (ccall would wait for the program to finish); text
  // arguments go through the program's buffer for them, NUL-separated.
  // Text that may hold a NUL itself (a paste, a link) goes alone, with its
  // length in bytes (textBytes).
  function call(name, texts, ...numbers) {
    if (!Array.isArray(texts)) return program[`_${name}`](texts, ...numbers);
    const bytes = texts.reduce((sum, text) => sum + program.lengthBytesUTF8(text) + 1, 0);
    const buffer = program._calbrix_text_buffer(bytes);
    let at = buffer;
    for (const text of texts) {
      program.stringToUTF8(text, at, bytes + 1 - (at - buffer));
      at += program.lengthBytesUTF8(text) + 1;
    }
    return program[`_${name}`](buffer, ...numbers);
  }

  function textBytes(text) {
    return program.lengthBytesUTF8(text);
  }

  // The latch as the program's modifier bits: 1 Shift, 2 Ctrl, 4 Alt.
  const latchBits = {S: 1, C: 2, A: 4};
  const latchNames = {S: 'Shift', C: 'Ctrl', A: 'Alt'};

  // What each function key does, alone and with each latch: the names of
  // the help chart (F1's key chart).
  const functionNames = {
    F1: ['Help', 'Quit', 'SCod', 'Mod'],
    F2: ['Base', 'Seg', 'Peek', 'RolB'],
    F3: ['Add', 'Sub', '', 'RolW'],
    F4: ['Neg', 'Not', '', 'RolL'],
    F5: ['Inc', 'Dec', '', 'RorB'],
    F6: ['Shr', 'Shl', '', 'RorW'],
    F7: ['Or', 'Xor', '', 'RorL'],
    F8: ['And', '1-2', '', 'SexB'],
    F9: ['Mul', 'Div', '', 'SexW'],
    F10: ['1-3', '2-3', '', 'Sum'],
  };

  // The keys that type, as the chart names them, and what they do.
  const typingKeys = [
    ['%', 'Bin: a binary number follows'],
    ['Enter', 'Wrd: switches words 1 and 2'],
    ['-', '+/-: in base 10, a number with a sign follows'],
  ];

  // The key bar's labels and names follow the latch.
  function labelKeys() {
    const column = {null: 0, S: 1, C: 2, A: 3}[latch];
    for (const button of keybar.querySelectorAll('[data-key]')) {
      const key = button.dataset.key;
      const does = functionNames[key][column];
      const name = (latch ? `${latchNames[latch]} ` : '') + key;
      button.innerHTML = '';
      const keyLabel = document.createElement('span');
      keyLabel.className = 'key';
      keyLabel.textContent = key;
      const doesLabel = document.createElement('span');
      doesLabel.className = 'does';
      doesLabel.textContent = does || '\u00a0';
      button.append(keyLabel, doesLabel);
      button.setAttribute('aria-label', does ? `${name} ${does}` : name);
    }
  }

  function setLatch(next) {
    latch = next;
    for (const button of keybar.querySelectorAll('[data-latch]')) {
      button.setAttribute('aria-pressed', String(button.dataset.latch === latch));
    }
    labelKeys();
  }

  // A key the program took: the browser does nothing with it, the latch
  // lets go, and the program wakes. `name`: the key the user pressed, whose
  // effect (or none) a reader is told; none for a paste.
  function taken(since, name = null) {
    keyTime = since;
    lastKey = name;
    if (latch) setLatch(null);
    wake();
  }

  // Controls that Enter and Space press, as anywhere in the browser.
  const pressable = 'button, summary, a[href], input[type="button"], input[type="checkbox"]';

  window.addEventListener('pointerdown', unlockAudio, {capture: true});
  window.addEventListener('keydown', (event) => {
    const since = performance.now();
    unlockAudio();
    if (!program || event.metaKey || event.isComposing) return;
    const focused = document.activeElement;
    if (focused && focused.matches(pressable) && (event.key === 'Enter' || event.key === ' ' ||
                                                  event.code === 'Enter' || event.code === 'Space')) {
      return;
    }
    const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) |
                      (event.altKey ? 4 : 0) |
                      (event.getModifierState('CapsLock') ? 8 : 0) |
                      (event.getModifierState('NumLock') ? 16 : 0) |
                      (event.getModifierState('AltGraph') ? 32 : 0);
    if (!call('calbrix_keydown', [event.code || '', event.key || ''], modifiers,
              latchBits[latch] || 0)) {
      return;
    }
    event.preventDefault();
    taken(since, event.key || event.code);
  }, {capture: true});

  // A button pressed with the mouse or a finger keeps the keyboard's focus
  // where it was: on the screen, a focused control would take the Enter
  // that ends the next number; in the type field, the phone's keyboard
  // stays open.
  window.addEventListener('pointerdown', (event) => {
    if (event.target.closest('button')) event.preventDefault();
  });
  keybar.addEventListener('click', (event) => {
    const since = performance.now();
    const button = event.target.closest('button');
    if (!button || !program) return;
    if (button.dataset.latch) {
      setLatch(latch === button.dataset.latch ? null : button.dataset.latch);
    } else if (button.dataset.key) {
      const name = (latch ? `${latch}-` : '') + button.dataset.key;
      if (call('calbrix_press', [name])) taken(since, name);
    }
  });

  // A character as the program's calbrix_type takes it: with the latch for
  // the first one only.
  const controlCharacters = {Backspace: 8, Enter: 13, Esc: 27};
  function typeCharacters(text, since, name = text) {
    let any = false;
    for (const character of text) {
      const code = character === '\n' ? 13 : character.codePointAt(0);
      if (code < 128 && program && call('calbrix_type', code, any ? 0 : latchBits[latch] || 0)) {
        any = true;
      }
    }
    if (any) taken(since, name);
  }

  keypad.addEventListener('click', (event) => {
    const since = performance.now();
    const button = event.target.closest('button');
    if (!button || !program) return;
    const name = button.dataset.char;
    typeCharacters(String.fromCharCode(controlCharacters[name] ?? name.charCodeAt(0)), since,
                   name === 'Esc' ? 'Escape' : name);
  });

  // Phones: the field opens the on-screen keyboard; what it types goes to
  // the PC character by character and the field stays empty. A latch holds
  // for the first character.
  //
  // A keyboard that composes (an IME, and most phones' keyboards, which
  // compose each word) sends the whole composition at every step and once
  // more when it commits it: only what changed since the last step is
  // typed, a character taken back as Backspace, and the field is left
  // alone until the composition ends, which clearing it would break.
  let composed = [];  // the characters of the composition typed so far
  function typeComposition(text, since) {
    const next = Array.from(text);
    let same = 0;
    while (same < composed.length && same < next.length && composed[same] === next[same]) ++same;
    const typed = '\b'.repeat(composed.length - same) + next.slice(same).join('');
    composed = next;
    if (typed) typeCharacters(typed, since);
  }
  typeField.addEventListener('input', (event) => {
    const since = performance.now();
    if (event.isComposing || event.inputType === 'insertCompositionText') {
      typeComposition(event.data || '', since);
      return;
    }
    const text = event.inputType === 'deleteContentBackward' ? '\b'
               : event.inputType === 'insertLineBreak'       ? '\r'
                                                             : event.data || '';
    typeField.value = '';
    typeCharacters(text, since);
  });
  typeField.addEventListener('compositionstart', () => {
    composed = [];
  });
  // Some browsers send the committed text once more after the end: the
  // composition is forgotten only once that has passed.
  typeField.addEventListener('compositionend', (event) => {
    typeComposition(event.data || '', performance.now());
    setTimeout(() => {
      composed = [];
      typeField.value = '';
    });
  });

  // A paste anywhere on the page (the keyboard's, the context menu's, into
  // the field) is typed as the program takes keys, one at a time.
  window.addEventListener('paste', (event) => {
    const since = performance.now();
    if (!program || event.target === notice) return;
    const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
    event.preventDefault();
    if (text && call('calbrix_paste', [text], textBytes(text))) {
      taken(since);
      // How a number was read, or why it was not pasted.
      const said = program.UTF8ToString(program._calbrix_paste_notice());
      if (said) tell(said);
    }
  }, {capture: true});

  // --- copying ----------------------------------------------------------------

  async function toClipboard(text, what) {
    try {
      await navigator.clipboard.writeText(text);
      tell(`${what} copied.`);
    } catch {
      tell(`${what}: ${text}`);
    }
  }

  document.getElementById('copy').addEventListener('click', () => {
    if (!program) return;
    const text = program.UTF8ToString(program._calbrix_registers_text());
    if (text) toClipboard(text, 'The registers');
  });

  // The address of this session: the page with the keys typed so far.
  function sessionLink() {
    const script = program.UTF8ToString(program._calbrix_session());
    const url = new URL(location.href);
    url.hash = script ? `keys=${encodeURIComponent(script)}` : '';
    return url.href;
  }

  document.getElementById('link').addEventListener('click', () => {
    if (!program) return;
    const link = sessionLink();
    if (!link.includes('#keys=')) {
      tell('No keys to link: none typed yet, or more than a link holds.');
      return;
    }
    toClipboard(link, 'The link to this session');
  });

  // A link's "#keys=SCRIPT": replayed after the page loads. The script is
  // anyone's text: one that is not a key script is a message, no more.
  // What is wrong with the link's keys, as a sentence ("" when nothing:
  // the next run replays them).
  function readLink(hash) {
    let script;
    try {
      script = decodeURIComponent(hash.slice('#keys='.length));
    } catch {
      return 'The link\'s keys cannot be read (they are not text).';
    }
    return program.UTF8ToString(call('calbrix_replay', [script], textBytes(script)));
  }

  function replayLink() {
    if (!location.hash.startsWith('#keys=')) return;
    const problem = readLink(location.hash);
    if (problem) tell(`${problem} calbrix starts without them.`);
  }

  // A new link in a tab that is open: calbrix starts again from the
  // beginning with its keys, as the link opened anew would. A link that
  // cannot be read leaves the session as it is.
  window.addEventListener('hashchange', () => {
    if (!program || !location.hash.startsWith('#keys=')) return;
    const problem = readLink(location.hash);
    if (problem) {
      tell(`${problem} calbrix goes on without them.`);
      return;
    }
    location.reload();
  });

  // --- running --------------------------------------------------------------

  function start() {
    ended.hidden = true;
    titleOver = false;
    fitCanvas();
    setLatch(null);
    told = null;
    textShows = -1;
    if (firstRun) replayLink();
    firstRun = false;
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
    showCursor,
    wait,
    tone,
    state(state) {
      setState(state);
      if (state === 'waiting' && !titleOver) {
        titleOver = true;
        fitCanvas();
        setTimeout(prepareAudio);
      }
      // The window is gone: the whole screen, unless the user chose.
      if (state === 'ended') {
        titleOver = false;
        fitCanvas();
      }
      if (state === 'waiting') showCompanion();
      if (state !== 'running') showAsText();
      companionTold = false;
      if (state === 'waiting') keepForOffline();
    },
  };

  window.calbrix = {
    // The snapshot of the headless JSON format of the page's PC; null until
    // the program has loaded.
    snapshot: currentSnapshot,
    // The canvas's pixels as a PNG data URL.
    png() { return canvas.toDataURL('image/png'); },
    // The keys typed so far, as a link.
    link() { return program ? sessionLink() : null; },
    measures,
  };

  setLatch(null);
  fitCanvas();

  // Offline after the first visit (not for a page opened from a file):
  // the worker is registered once calbrix waits for its first key, so that
  // keeping the page's files does not slow its start.
  let workerAsked = false;
  function keepForOffline() {
    if (workerAsked || !('serviceWorker' in navigator) || !location.protocol.startsWith('http')) {
      return;
    }
    workerAsked = true;
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }

  const fromFile = location.protocol === 'file:';
  if (typeof WebAssembly !== 'object' || typeof createCalbrix !== 'function') {
    fail(typeof WebAssembly !== 'object'
             ? 'calbrix could not start: this browser runs no WebAssembly.'
             : 'calbrix could not start: its program (calbrix.js) did not load. ' +
                   'Reloading the page may help.');
    return;
  }
  // calbrix.wasm did not come: the server's status, 0 where none answered.
  class LoadFailure extends Error {
    constructor(status) {
      super('calbrix.wasm did not load');
      this.status = status;
    }
  }

  // Why the program did not start, in its user's words. `error` is what
  // loading threw or the program's abort ("Aborted(WHY). Build with ...").
  const reloading = 'Reloading the page may help.';
  function whyNotStarted(error) {
    const message = String((error && error.message) || error);
    if (error instanceof WebAssembly.CompileError || /CompileError|magic word/.test(message)) {
      return `calbrix could not start: its program (calbrix.wasm) came damaged, or is no ` +
             `program. ${reloading}`;
    }
    if (error instanceof WebAssembly.LinkError || /LinkError/.test(message)) {
      return 'calbrix could not start: its program (calbrix.wasm) does not belong with this ' +
             `page, perhaps an old copy. ${reloading}`;
    }
    if (error instanceof LoadFailure || /fetch|load failed/i.test(message)) {
      const answer = error instanceof LoadFailure && error.status
                         ? ` (the server answered ${error.status})` : '';
      // Most often a page opened from a file, which may not fetch the wasm.
      return `calbrix could not start: its program (calbrix.wasm) did not load${answer}. ` +
             (fromFile ? 'A page opened from a file cannot load it: open calbrix.html, the ' +
                             'page in one file, instead.'
                       : reloading);
    }
    const why = /^Aborted\((.*)\)\. Build with/s.exec(message)?.[1] ?? message;
    return `calbrix could not start (${why}). ${reloading}`;
  }

  // The program's code, fetched by the page, so that the loading shows
  // how far it has come where the size is known, and streamed into the
  // compiler as it arrives. The page in one file has it inside calbrix.js
  // (and no preload of it): the program loads it itself.
  function showProgress(loaded, total) {
    if (total) progress.value = Math.min(1, loaded / total);
  }

  async function fetchProgram(imports) {
    let response;
    try {
      response = await fetch('calbrix.wasm', {credentials: 'same-origin'});
    } catch {
      throw new LoadFailure(0);
    }
    if (!response.ok || !response.body) throw new LoadFailure(response.status);
    // A compressed answer's length is not that of what is read.
    const length = response.headers.get('Content-Encoding')
                       ? 0 : Number(response.headers.get('Content-Length')) || 0;
    const reader = response.body.getReader();
    let loaded = 0;
    const counted = new ReadableStream({
      async pull(controller) {
        const {done, value} = await reader.read();
        if (done) {
          showProgress(1, 1);
          controller.close();
          return;
        }
        loaded += value.length;
        showProgress(loaded, length);
        controller.enqueue(value);
      },
    });
    return WebAssembly.instantiateStreaming(
        new Response(counted, {headers: {'Content-Type': 'application/wasm'}}), imports);
  }

  const options = {calbrixPage};
  if (document.querySelector('link[rel="preload"][as="fetch"]')) {
    options.instantiateWasm = (imports, receive) => {
      fetchProgram(imports).then((result) => receive(result.instance),
                                 (error) => fail(whyNotStarted(error)));
      return {};
    };
  }
  createCalbrix(options).then((module) => {
    program = module;
    start();
  }, (error) => fail(whyNotStarted(error)));
})();
