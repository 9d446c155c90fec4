// The page around the game: loading, the click that starts play (and unlocks
// sound), presenting frames, full screen, sound through an audio worklet,
// downloads of screenshots and the notice when storage is refused.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const context = canvas.getContext('2d', { alpha: false, willReadFrequently: true });
  const start = document.getElementById('start');
  const notice = document.getElementById('notice');
  const progress = document.getElementById('progress');

  // Sound: a worklet keeps a small ring of samples (at most about 50 ms).
  const sound = { context: null, node: null, heard: 0, played: 0 };

  // The page's first audio context starts the browser's audio machinery (in
  // Chromium its audio service, 70-90 ms), which would hold up the click's
  // handler and with it the first menu frame. Listing the media devices
  // starts it too, needs no gesture and asks for no permission, so it is
  // done while the data loads. (Not offered outside a secure context.)
  if (navigator.mediaDevices && navigator.mediaDevices.enumerateDevices) {
    navigator.mediaDevices.enumerateDevices().catch(() => {});
  }

  function startSound() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      sound.context = new Context({ sampleRate: 44100, latencyHint: 'interactive' });
    } catch (refused) {
      return;  // the game plays silently
    }
    sound.context.audioWorklet.addModule('sound_worklet.js').then(() => {
      sound.node = new AudioWorkletNode(sound.context, 'ombrast-sound', { outputChannelCount: [2] });
      sound.node.port.onmessage = (message) => {
        sound.heard = message.data.heard;
        sound.played = message.data.played;
      };
      sound.node.connect(sound.context.destination);
    }).catch(() => { sound.node = null; });
    sound.context.resume().catch(() => {});
  }

  // The language the game shows its texts in, as it chooses it: the
  // player's setting, else the browser's first language (which the game
  // reads as its locale), German unless that is English.
  function gameLanguage() {
    let setting = '';
    try {
      const text = new TextDecoder().decode(FS.readFile('/player/ombrast/Settings.txt'));
      setting = (/^\s*language\s*=\s*(\S*)/im.exec(text) || ['', ''])[1].toLowerCase();
    } catch (missing) { /* no settings yet */ }
    if (setting === 'de' || setting === 'en') return setting;
    const locale = ((navigator.languages && navigator.languages[0]) || navigator.language || '').toLowerCase();
    return locale.split(/[-_.@]/)[0] === 'en' ? 'en' : 'de';
  }

  // The page's own words, in the game's language.
  const pageTexts = {
    de: {
      start: 'Klicken zum Spielen', fullscreen: 'Vollbild', fullscreenTitle: 'Vollbild (F11)',
      refused: 'Dieser Browser erlaubt hier keinen Speicher: die Punkte werden nicht aufbewahrt.',
      said: 'Ombrast ist beendet.', again: 'Neu starten',
    },
    en: {
      start: 'Click to play', fullscreen: 'Full screen', fullscreenTitle: 'Full screen (F11)',
      refused: 'This browser allows no storage here: the scores are not kept.',
      said: 'Ombrast has ended.', again: 'Start again',
    },
  };

  // Once the player's files are loaded the page speaks as the game will.
  function speakGameLanguage() {
    const language = gameLanguage();
    const texts = pageTexts[language];
    document.documentElement.lang = language;
    start.textContent = texts.start;
    const fullscreen = document.getElementById('fullscreen');
    fullscreen.textContent = texts.fullscreen;
    fullscreen.title = texts.fullscreenTitle;
    if (!notice.hidden) notice.textContent = texts.refused;
  }

  const page = {
    playing: false,
    frames: 0,
    playFrames: 0,  // frames shown since the click, after any fast forward
    fastUntil: 0,   // ?fast=N: the first N frames of play run unpaced and unshown
    workMs: [],  // the last game frames' work, milliseconds
    workStart: performance.now(),
    sound,

    present(rgba, width, height) {
      const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
      context.putImageData(new ImageData(pixels, width, height), 0, 0);
    },

    // The game has composed and shown a frame; its work began when the
    // browser last handed the game its turn.
    frameDone() {
      const now = performance.now();
      this.frames += 1;
      if (this.playing) this.playFrames += 1;
      this.workMs.push(now - this.workStart);
      if (this.workMs.length > 2400) this.workMs.splice(0, 1200);
      this.workStart = now;
    },

    playBlock(samples) {
      if (!sound.node || sound.context.state !== 'running') return;
      const block = new Float32Array(samples.length);
      for (let i = 0; i < samples.length; i += 1) block[i] = samples[i] / 32768;
      sound.node.port.postMessage(block, [block.buffer]);
    },

    toggleFullscreen() {
      if (document.fullscreenElement) {
        document.exitFullscreen().catch(() => {});
      } else {
        document.documentElement.requestFullscreen().catch(() => {});
      }
    },

    // The game has ended (the menu's quit): the last picture stays, dimmed,
    // under a word that says so and a way to start again.
    ended() {
      this.playing = false;
      const texts = pageTexts[gameLanguage()];
      document.getElementById('ended-text').textContent = texts.said;
      const again = document.getElementById('again');
      again.textContent = texts.again;
      document.getElementById('ended').hidden = false;
      again.focus();
    },

    storageRefused() {
      notice.textContent = pageTexts[gameLanguage()].refused;
      notice.hidden = false;
    },

    offerDownload(name, bytes) {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    },
  };

  start.addEventListener('click', () => {
    start.hidden = true;
    page.playing = true;
    startSound();
    canvas.focus();
  });
  document.getElementById('fullscreen').addEventListener('click', (event) => {
    event.stopPropagation();
    page.toggleFullscreen();
    canvas.focus();
  });
  document.getElementById('again').addEventListener('click', () => location.reload());
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());

  // The game's resume after each wait for an animation frame starts its work.
  const wait = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => wait((time) => {
    page.workStart = performance.now();
    callback(time);
  });

  // For measuring and testing in a real browser: ?replay=URL plays a
  // recorded game as --replay does on the desktop, ?input=URL an input script
  // as --input does (its highscores are saved); ?seed=N seeds the generator
  // as --seed does; ?trace writes the frame trace to /trace.jsonl as --trace does;
  // ?fast=N runs the first N frames after the click at once, unshown (to time
  // a late part of a long recorded game).
  const query = new URLSearchParams(location.search);
  const script = query.get('replay') || query.get('input');
  const seed = query.get('seed');
  if (/^\d+$/.test(query.get('fast') || '')) page.fastUntil = Number(query.get('fast'));
  const scriptArguments = [
    ...(!script ? [] : [query.get('replay') ? '--replay' : '--input', '/script.rec']),
    ...(seed !== null && /^\d+$/.test(seed) ? ['--seed', seed] : []),
    ...(query.has('trace') ? ['--trace', '/trace.jsonl'] : [])];
  const fetchScript = !script ? [] : [function fetchScript() {
    addRunDependency('script');
    fetch(script).then((response) => response.arrayBuffer()).then((bytes) => {
      FS.writeFile('/script.rec', new Uint8Array(bytes));
      removeRunDependency('script');
    });
  }];

  window.Module = {
    canvas,
    arguments: scriptArguments,
    preRun: fetchScript,
    ombrastPage: page,
    print: (line) => console.log(line),
    printErr: (line) => console.log(line),
    setStatus(text) {
      const parts = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (parts) progress.style.width = (100 * Number(parts[1]) / Number(parts[2])) + '%';
    },
    onRuntimeInitialized() {
      document.getElementById('loading').hidden = true;
      speakGameLanguage();
      start.hidden = false;
    },
  };
})();
