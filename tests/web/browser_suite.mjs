// The browser suite: the real page of build/web/ in Debian's headless
// Chromium, driven with real mouse and key events through puppeteer-core.
//
//   node tests/web/browser_suite.mjs BUILD_WEB_DIR [SHOTS_DIR]
//
// OMBRAST_NATIVE_MENU names the folder of the desktop's headless menu
// (tools/menu_picture: menu.rgba and menu_texts.txt), which the page's menu
// must equal outside the texts; scripts/web_test.sh makes it.
// Exit code 0 when every check holds, 1 when one fails, 77 (skipped) only
// when there is no Chromium to run. SHOTS_DIR, if given, receives the
// screenshots of the page.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { findChromium, launchChromium } from './chromium.mjs';
import { serve } from './static_server.mjs';

const [webDir, shotsDir] = process.argv.slice(2);
if (!webDir || !fs.existsSync(path.join(webDir, 'index.html'))) {
  console.error('usage: browser_suite.mjs BUILD_WEB_DIR [SHOTS_DIR] (build it with scripts/web.sh)');
  process.exit(2);
}

const chromium = findChromium();
if (!chromium) {
  console.log('SKIPPED: no Chromium on PATH (install Debian\'s chromium, or set OMBRAST_CHROMIUM)');
  process.exit(77);
}
const puppeteer = (await import('puppeteer-core')).default;

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const replayDir = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../replays');
const nativeMenu = process.env.OMBRAST_NATIVE_MENU || '';
const server = await serve(webDir, { '/replays/': replayDir, ...(nativeMenu ? { '/native/': nativeMenu } : {}) });
const url = `http://127.0.0.1:${server.address().port}/`;
const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'ombrast-downloads-'));
const chrome = await launchChromium(puppeteer, chromium, ['--window-size=1024,768']);
const { browser } = chrome;

// Downloads (the screenshots F12 offers) land in a folder of the suite's own.
const cdp = await browser.target().createCDPSession();
await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });

const problems = [];
const said = [];  // what the game printed
async function openPage() {
  const page = await browser.newPage();
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') problems.push(`${message.type()}: ${message.text()}`);
    else said.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  return page;
}

async function shot(page, name) {
  if (!shotsDir) return;
  fs.mkdirSync(shotsDir, { recursive: true });
  await page.screenshot({ path: path.join(shotsDir, `${name}.png`) });
}

const frames = (page) => page.evaluate(() => Module.ombrastPage.frames);
async function waitFrames(page, count) {
  const target = (await frames(page)) + count;
  await page.waitForFunction((n) => Module.ombrastPage.frames >= n, { timeout: 20000 }, target);
}

// A hash of the canvas's pixels in a region of the picture.
const pictureHash = (page, x = 0, y = 0, w = 1024, h = 768) => page.evaluate((x, y, w, h) => {
  const data = document.getElementById('canvas').getContext('2d').getImageData(x, y, w, h).data;
  let hash = 2166136261;
  for (let i = 0; i < data.length; i += 1) hash = Math.imul(hash ^ data[i], 16777619) >>> 0;
  return hash;
}, x, y, w, h);

// The last whole frame of the page's trace (?trace), parsed.
const lastFrame = (page) => page.evaluate(() => lastTraced());

// A key held for a few frames, as a player's finger does.
async function tap(page, key) {
  await page.keyboard.down(key);
  await waitFrames(page, 3);
  await page.keyboard.up(key);
  await waitFrames(page, 3);
}

async function click(page, x, y) {
  await page.mouse.move(x, y);
  await waitFrames(page, 2);
  await page.mouse.down();
  await waitFrames(page, 3);
  await page.mouse.up();
  await waitFrames(page, 3);
}

// The bytes of a finished download; empty when none came within 5 s.
async function downloaded(name) {
  const file = path.join(downloads, name);
  for (let i = 0; i < 50; i += 1) {
    if (fs.existsSync(file) && !fs.existsSync(`${file}.crdownload`)) {
      const bytes = fs.readFileSync(file);
      if (bytes.length > 0) return bytes;
    }
    await sleep(100);
  }
  return Buffer.alloc(0);
}

// The 64-bit FNV-1a of the bytes, as the replay digests take it.
function fnv1a64(bytes) {
  let hash = 0xcbf29ce484222325n;
  for (const byte of bytes) hash = BigInt.asUintN(64, (hash ^ BigInt(byte)) * 0x100000001b3n);
  return hash.toString(16).padStart(16, '0');
}

// The canvas against the desktop's menu, in the page: the pixels that differ
// outside the texts' boxes (each grown by textMargin pixels, as the two
// rasterisers' glyphs spread differently) and inside them, and a picture of
// where: the desktop's frame dimmed, red where a pixel differs outside the
// texts, yellow inside them.
const textMargin = 2;
const compareWithNative = (page) => page.evaluate(async (margin) => {
  const native = new Uint8Array(await (await fetch('native/menu.rgba')).arrayBuffer());
  const boxes = (await (await fetch('native/menu_texts.txt')).text()).trim().split('\n')
    .map((line) => line.split(' ').map(Number));
  const canvas = document.getElementById('canvas');
  const { width, height } = canvas;
  const shown = canvas.getContext('2d').getImageData(0, 0, width, height).data;
  const text = new Uint8Array(width * height);
  for (const [x, y, w, h] of boxes) {
    for (let row = Math.max(0, y - margin); row < Math.min(height, y + h + margin); row += 1) {
      text.fill(1, row * width + Math.max(0, x - margin), row * width + Math.min(width, x + w + margin));
    }
  }
  const diff = new ImageData(width, height);
  let outside = 0;
  let inside = 0;
  for (let i = 0; i < width * height; i += 1) {
    const o = i * 4;
    const same = native[o] === shown[o] && native[o + 1] === shown[o + 1] && native[o + 2] === shown[o + 2];
    const mark = same ? null : text[i] ? [255, 255, 0] : [255, 0, 0];
    if (!same && text[i]) inside += 1;
    if (!same && !text[i]) outside += 1;
    for (let c = 0; c < 3; c += 1) diff.data[o + c] = mark ? mark[c] : native[o + c] >> 2;
    diff.data[o + 3] = 255;
  }
  const picture = document.createElement('canvas');
  picture.width = width;
  picture.height = height;
  picture.getContext('2d').putImageData(diff, 0, 0);
  // For the eye: each text of a distinct size, the desktop's left and the
  // page's right, twice as large.
  const nativeCanvas = document.createElement('canvas');
  nativeCanvas.width = width;
  nativeCanvas.height = height;
  nativeCanvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(native.buffer), width, height), 0, 0);
  const sizes = new Set();
  const shownBoxes = boxes.filter(([, , w, h]) => !sizes.has(`${w}x${h}`) && sizes.add(`${w}x${h}`));
  const pad = 4;
  const side = document.createElement('canvas');
  side.width = Math.max(...shownBoxes.map(([, , w]) => 4 * (w + 2 * pad) + 12));
  side.height = shownBoxes.reduce((sum, [, , , h]) => sum + 2 * (h + 2 * pad) + 6, 0);
  const draw = side.getContext('2d');
  draw.imageSmoothingEnabled = false;
  draw.fillStyle = '#345';
  draw.fillRect(0, 0, side.width, side.height);
  let top = 0;
  for (const [x, y, w, h] of shownBoxes) {
    const [sx, sy, sw, sh] = [x - pad, y - pad, w + 2 * pad, h + 2 * pad];
    draw.drawImage(nativeCanvas, sx, sy, sw, sh, 0, top, 2 * sw, 2 * sh);
    draw.drawImage(canvas, sx, sy, sw, sh, 2 * sw + 12, top, 2 * sw, 2 * sh);
    top += 2 * sh + 6;
  }
  return { size: native.length === width * height * 4, boxes: boxes.length, outside, inside,
    diff: picture.toDataURL('image/png'), texts: side.toDataURL('image/png') };
}, textMargin);

const tile01 = { x: 180, y: 60 };  // the second tile of the menu's first row

try {
  // The page loads, shows the click-to-play screen, then the menu. It is
  // German's, as the desktop's picture is: the game follows the browser's
  // language.
  let page = await openPage();
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(navigator, 'languages', { get: () => ['de-DE', 'de'] });
    Object.defineProperty(navigator, 'language', { get: () => 'de-DE' });
  });
  const started = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForSelector('#start:not([hidden])', { timeout: 20000 });
  await page.waitForFunction(() => Module.ombrastPage.frames > 0, { timeout: 20000 });
  console.log(`     first frame ${Date.now() - started} ms after the page was asked for`);
  check(await page.title() === 'Ombrast', 'the page is titled Ombrast');
  await shot(page, 'click_to_play_1024x768');
  await page.click('#start');
  await waitFrames(page, 20);
  await shot(page, 'menu_1024x768');
  if (nativeMenu) {
    // The pointer rests where the click was, as in the desktop's picture.
    const compared = await compareWithNative(page);
    if (shotsDir) {
      fs.writeFileSync(path.join(shotsDir, 'menu_vs_native_diff.png'), Buffer.from(compared.diff.split(',')[1], 'base64'));
      fs.writeFileSync(path.join(shotsDir, 'menu_texts_native_vs_page.png'), Buffer.from(compared.texts.split(',')[1], 'base64'));
    }
    check(compared.size && compared.boxes > 0 && compared.outside === 0,
      `the menu equals the desktop's outside its ${compared.boxes} texts (${compared.outside} pixels differ there, ` +
      `${compared.inside} inside the texts)`);
  } else {
    console.log('     (no OMBRAST_NATIVE_MENU: the menu is not compared with the desktop\'s)');
  }
  const menuTop = await pictureHash(page, 0, 0, 700, 100);
  check(menuTop !== 0, 'the menu is drawn');

  // Sound: the click unlocked the audio context; a tile's click is heard.
  // The worklet's module loads after that first click: until it is there,
  // what the game mixes goes nowhere, so the tile is clicked once it is.
  await page.waitForFunction(() => Module.ombrastPage.sound.node !== null ||
    !Module.ombrastPage.sound.context, { timeout: 10000 }).catch(() => {});
  await click(page, tile01.x, tile01.y);
  await page.waitForFunction(() => Module.ombrastPage.sound.heard > 0, { timeout: 5000 }).catch(() => {});
  const audio = await page.evaluate(() => ({
    state: Module.ombrastPage.sound.context && Module.ombrastPage.sound.context.state,
    heard: Module.ombrastPage.sound.heard,
  }));
  check(audio.state === 'running', `the audio context runs after the first click (${audio.state})`);
  check(audio.heard > 0, `the worklet played non-silent samples (${audio.heard})`);

  // A second click on the selected tile starts the game.
  const menuFrame = await pictureHash(page);
  await click(page, tile01.x, tile01.y);
  await waitFrames(page, 60);
  check(await pictureHash(page) !== menuFrame, 'clicking tile 01 twice starts a game');
  await page.mouse.move(512, 600);
  await page.mouse.down();
  await waitFrames(page, 40);
  await shot(page, 'game_ball_1024x768');
  await page.mouse.up();
  await waitFrames(page, 90);
  await shot(page, 'game_1024x768');

  // F12 offers the frame as a PNG download.
  await tap(page, 'F12');
  const png = await downloaded('Screen_0.png');
  check(png.length > 24 && png.readUInt32BE(16) === 1024 && png.readUInt32BE(20) === 768,
    `F12 gives a 1024x768 PNG download named Screen_0.png (${fs.readdirSync(downloads).join(', ') || 'none'}; ${said.join(' ')})`);

  // P pauses; hiding the page holds the game still as losing focus does.
  await tap(page, 'KeyP');
  await waitFrames(page, 10);
  await shot(page, 'pause_1024x768');
  await tap(page, 'KeyP');
  await waitFrames(page, 10);
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await waitFrames(page, 5);
  const hiddenA = await pictureHash(page);
  await waitFrames(page, 30);
  const hiddenB = await pictureHash(page);
  check(hiddenA === hiddenB, 'a hidden page holds the game still');
  await page.evaluate(() => {
    delete document.hidden;
    delete document.visibilityState;
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await waitFrames(page, 30);
  check(await pictureHash(page) !== hiddenB, 'the game goes on when the page is shown again');

  // Another window size: the picture letterboxed 4:3.
  await page.setViewport({ width: 1280, height: 720 });
  await waitFrames(page, 10);
  await shot(page, 'game_1280x720');
  await tap(page, 'KeyP');
  await waitFrames(page, 10);
  await shot(page, 'pause_1280x720');
  await tap(page, 'Escape');
  await waitFrames(page, 10);
  await shot(page, 'menu_1280x720');

  // The player's files outlive a reload: the next screenshot is number 1.
  await page.close();
  page = await openPage();
  await page.setViewport({ width: 1280, height: 720 });
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForSelector('#start:not([hidden])', { timeout: 20000 });
  await shot(page, 'click_to_play_1280x720');
  await page.click('#start');
  await waitFrames(page, 10);
  await page.setViewport({ width: 1024, height: 768 });
  await waitFrames(page, 5);
  await click(page, tile01.x, tile01.y);
  await click(page, tile01.x, tile01.y);
  await waitFrames(page, 30);
  await tap(page, 'F12');
  check((await downloaded('Screen_1.png')).length > 0,
    `after a reload the player's files are still there: Screen_1.png comes next (${fs.readdirSync(downloads).join(', ')})`);

  // The frames' work: none near the 16.7 ms of a frame.
  const work = await page.evaluate(() => Module.ombrastPage.workMs.slice(60));
  work.sort((a, b) => a - b);
  if (work.length > 0) {
    console.log(`     frame work: median ${work[Math.floor(work.length / 2)].toFixed(2)} ms, ` +
      `max ${work[work.length - 1].toFixed(2)} ms over ${work.length} frames`);
  }
  await page.close();

  // The page's own build plays a recorded game to the trace digest recorded natively.
  const name = 'help_and_highscores';
  const digest = fs.readFileSync(path.join(replayDir, `${name}.digest`), 'utf8');
  const whole = /^whole ([0-9a-f]{16})$/m.exec(digest)[1];
  const traced = Number(/^frames (\d+)$/m.exec(digest)[1]);
  page = await openPage();
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(navigator, 'languages', { get: () => ['en-US', 'en'] });
    Object.defineProperty(navigator, 'language', { get: () => 'en-US' });
  });
  await page.goto(`${url}?replay=replays/${name}.rec&trace`, { waitUntil: 'load' });
  await page.waitForSelector('#start:not([hidden])', { timeout: 20000 });
  const words = await page.evaluate(() => [document.documentElement.lang,
    document.getElementById('start').textContent, document.getElementById('fullscreen').textContent]);
  check(JSON.stringify(words) === JSON.stringify(['en', 'Click to play', 'Full screen']),
    `the page's own words follow the game's language (${JSON.stringify(words)})`);
  await page.click('#start');
  // The recording ends by quitting from the menu: then no frame comes any more.
  await page.waitForFunction((n) => Module.ombrastPage.frames >= n, { timeout: 60000 }, traced);
  let last = -1;
  for (let now = await frames(page); now !== last; now = await frames(page)) {
    last = now;
    await sleep(300);
  }
  const trace = Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/trace.jsonl'))));
  const lines = trace.toString('utf8').split('\n').length - 1;
  check(lines === traced && fnv1a64(trace) === whole,
    `the page replays ${name} to its native digest (${lines} frames, ${fnv1a64(trace)} against ${whole})`);

  // Quitting from the menu leaves a word on the page, in the game's language
  // (this page's browser's, English), and a button that starts the game again.
  const ended = await page.evaluate(() => ({
    shown: !document.getElementById('ended').hidden,
    said: document.getElementById('ended').innerText.replace(/\s+/g, ' ').trim(),
  }));
  await shot(page, 'ended_1024x768');
  check(ended.shown && ended.said === 'Ombrast has ended. Start again',
    `after quitting the page says the game has ended (${JSON.stringify(ended.said)})`);
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#again')]);
  await page.waitForSelector('#start:not([hidden])', { timeout: 20000 });
  check(await page.evaluate(() => document.getElementById('ended').hidden),
    'its button loads the page again, at the click-to-play screen');
  await page.close();

  // A name typed and saved after a game (an input script's, whose scores are
  // saved) is still in the table after a reload.
  const tableOf = (page) => page.evaluate(() => {
    try {
      return new TextDecoder().decode(FS.readFile('/player/ombrast/Highscore.txt'));
    } catch (missing) {
      return '';
    }
  });
  page = await openPage();
  await page.goto(`${url}?input=replays/endless_game_over.rec`, { waitUntil: 'load' });
  await page.waitForSelector('#start:not([hidden])', { timeout: 20000 });
  await page.click('#start');
  const played = Number(/^frames (\d+)$/m.exec(fs.readFileSync(path.join(replayDir, 'endless_game_over.digest'), 'utf8'))[1]);
  await page.waitForFunction((n) => Module.ombrastPage.frames >= n, { timeout: 120000 }, played);
  const table = await tableOf(page);
  await sleep(500);  // the write-back to IndexedDB
  await page.close();
  page = await openPage();
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForSelector('#start:not([hidden])', { timeout: 20000 });
  await page.click('#start');
  await waitFrames(page, 10);
  const kept = await tableOf(page);
  await click(page, 510, 725);  // "Highscore"
  await waitFrames(page, 20);
  await shot(page, 'highscores_after_reload_1024x768');
  check(table.trim().length > 0 && kept === table,
    `the saved table is still there after a reload (${JSON.stringify(table.split('\n')[0] || '')})`);
  await page.close();
  // A ball made, thrown and scoring with real mouse events, on a known seed;
  // the page's frame trace tells where the discs stand and what the score is.
  page = await openPage();
  await page.evaluateOnNewDocument(() => {
    window.lastTraced = () => {
      let text = '';
      try {
        text = new TextDecoder().decode(FS.readFile('/trace.jsonl'));
      } catch (missing) {
        return null;
      }
      const end = text.lastIndexOf('\n');
      return end < 0 ? null : JSON.parse(text.slice(text.lastIndexOf('\n', end - 1) + 1, end));
    };
  });
  await page.goto(`${url}?seed=101&trace`, { waitUntil: 'load' });
  await page.waitForSelector('#start:not([hidden])', { timeout: 20000 });
  await page.click('#start');
  await waitFrames(page, 10);
  await click(page, tile01.x, tile01.y);
  await click(page, tile01.x, tile01.y);
  await page.mouse.move(512, 700);
  await page.waitForFunction(() => lastTraced()?.entities.some((e) => e.active), { timeout: 20000 });
  await waitFrames(page, 5);
  const hudDigits = [0, 60, 75, 50];  // the score's first three digits
  const hudBefore = await pictureHash(page, ...hudDigits);
  await waitFrames(page, 10);
  const hudStill = await pictureHash(page, ...hudDigits);
  const scoreBefore = (await lastFrame(page)).score;
  // Pressed 200 px left of a disc, the ball is pulled towards the pointer
  // 55 px to its right (one pixel per frame per frame); let go while it
  // speeds up, it flies on to the disc. Held, it never swings into the disc.
  // The discs drift while the events travel, so a slow machine gets three throws.
  let disc = null;
  let made = null;
  let scoreAfter = scoreBefore;
  for (let attempt = 0; attempt < 3 && scoreAfter <= scoreBefore; ++attempt) {
    disc = (await lastFrame(page)).entities.find((e) => e.active && e.x > 200);
    if (!disc) break;
    await page.mouse.move(Math.round(disc.x) - 200, Math.round(disc.y));
    await waitFrames(page, 3);
    await page.mouse.down();
    await waitFrames(page, 2);
    const holding = await lastFrame(page);
    await page.mouse.move(Math.round(disc.x) - 145, Math.round(disc.y));
    await waitFrames(page, 7);
    await page.mouse.up();
    await page.mouse.move(512, 700);
    await page.waitForFunction((n) => lastTraced()?.score > n, { timeout: 5000 }, scoreBefore).catch(() => {});
    await waitFrames(page, 5);
    scoreAfter = (await lastFrame(page)).score;
    if (made === null || scoreAfter > scoreBefore) made = holding;
  }
  await shot(page, 'game_scored_1024x768');
  check(made !== null && made.held_ball >= 0 && scoreAfter > scoreBefore,
    `a held and released ball strikes the disc at (${disc?.x}, ${disc?.y}) and scores (${scoreBefore} to ${scoreAfter})`);
  check(hudBefore === hudStill && await pictureHash(page, ...hudDigits) !== hudBefore,
    'the HUD shows the new score');

  // F11 switches the browser's full screen, and F11 again leaves it.
  await page.evaluate(() => {
    const element = document.documentElement;
    const request = element.requestFullscreen.bind(element);
    window.fullscreenAsked = 0;
    element.requestFullscreen = () => { window.fullscreenAsked += 1; return request(); };
  });
  await tap(page, 'F11');
  await waitFrames(page, 10);
  const full = await page.evaluate(() => ({ asked: window.fullscreenAsked, on: document.fullscreenElement !== null }));
  await tap(page, 'F11');
  await waitFrames(page, 10);
  const left = await page.evaluate(() => document.fullscreenElement === null);
  check(full.asked === 1 && full.on && left,
    `F11 switches the page to full screen and back (asked ${full.asked}, full ${full.on}, left ${left})`);
  check(await page.evaluate(() => document.getElementById('notice').hidden),
    'with storage the page says nothing about scores not kept');
  await page.close();

  // Where the browser refuses storage the page says once that scores are not
  // kept, and the game plays.
  page = await openPage();
  await page.evaluateOnNewDocument(() => {
    IDBFactory.prototype.open = () => { throw new DOMException('refused', 'SecurityError'); };
    Object.defineProperty(navigator, 'languages', { get: () => ['de-DE', 'de'] });
    Object.defineProperty(navigator, 'language', { get: () => 'de-DE' });
  });
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForSelector('#start:not([hidden])', { timeout: 20000 });
  await page.click('#start');
  await waitFrames(page, 10);
  await click(page, tile01.x, tile01.y);
  await click(page, tile01.x, tile01.y);
  const refusedStart = await pictureHash(page);
  await tap(page, 'F12');  // a save, which cannot be kept either
  await waitFrames(page, 30);
  await shot(page, 'storage_refused_1024x768');
  const notices = await page.evaluate(() => Array.from(document.body.querySelectorAll('*'))
    .filter((element) => !element.hidden && element.children.length === 0 && /nicht aufbewahrt/.test(element.textContent))
    .map((element) => element.textContent));
  check(notices.length === 1, `without storage the page says once that scores are not kept (${JSON.stringify(notices)})`);
  check(await pictureHash(page) !== refusedStart, 'without storage the game plays');
  // Esc leaves the game, Esc again in the menu ends it: a German word then.
  for (let i = 0; i < 4 && await page.evaluate(() => document.getElementById('ended').hidden); i += 1) {
    await page.keyboard.down('Escape');
    await sleep(100);
    await page.keyboard.up('Escape');
    await sleep(400);
  }
  const endedHere = await page.evaluate(() => document.getElementById('ended').innerText.replace(/\s+/g, ' ').trim());
  check(endedHere === 'Ombrast ist beendet. Neu starten', `quitting a German game, the page says so in German (${JSON.stringify(endedHere)})`);
  await page.close();

  check(problems.length === 0, `no console errors or warnings${problems.length ? ': ' + problems.join(' | ') : ''}`);
} catch (error) {
  check(false, `the suite ran through (${error.message})`);
} finally {
  await chrome.close();
  server.close();
  fs.rmSync(downloads, { recursive: true, force: true });
}
if (failures.length > 0) {
  console.log(`${failures.length} check(s) failed`);
  process.exit(1);
}
console.log('browser suite passed');
