// How long the page takes from being asked for on a local server to its
// first menu frame, and what it downloads: the page is loaded afresh (no
// cache, a new profile) several times in headless Chromium; the click that
// starts play comes as soon as the click-to-play screen shows. Prints the
// median and the slowest of the loads, how long the page took from the click
// to its first frame of play, and every file fetched with its bytes
// as served and gzipped (gzip -9, as a static host would send them).
//
//   node tests/web/page_load.mjs BUILD_WEB_DIR [LOADS]     (default 5 loads)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { findChromium, launchChromium } from './chromium.mjs';
import { serve } from './static_server.mjs';

const [webDir, loadsText] = process.argv.slice(2);
const loads = Number(loadsText || 5);
if (!webDir || !(loads > 0)) {
  console.error('usage: page_load.mjs BUILD_WEB_DIR [LOADS]');
  process.exit(2);
}
const chromium = findChromium();
const server = await serve(webDir);
const url = `http://127.0.0.1:${server.address().port}/`;

const ready = [];
const menu = [];
const afterClick = [];
let fetched = [];
for (let i = 0; i < loads; i += 1) {
  const chrome = await launchChromium(puppeteer, chromium);
  const { browser } = chrome;
  const page = await browser.newPage();
  await page.setCacheEnabled(false);
  const files = [];
  page.on('response', (response) => files.push(new URL(response.url()).pathname));
  // The page's own clock: when the click reached the page, and when the
  // first frame of play was shown (frameDone counts it).
  await page.evaluateOnNewDocument(() => {
    window.loadTimes = {};
    document.addEventListener('click', () => { window.loadTimes.click = performance.now(); }, true);
    const watch = () => {
      const shown = window.Module && Module.ombrastPage && Module.ombrastPage.playFrames > 0;
      if (shown) window.loadTimes.menu = performance.now(); else requestAnimationFrame(watch);
    };
    requestAnimationFrame(watch);
  });
  const asked = Date.now();
  await page.goto(url);
  await page.waitForSelector('#start:not([hidden])', { timeout: 20000, polling: 'mutation' });
  ready.push(Date.now() - asked);
  await page.click('#start');
  await page.waitForFunction(() => Module.ombrastPage.playFrames > 0, { timeout: 20000, polling: 'raf' });
  menu.push(Date.now() - asked);
  const times = await page.evaluate(() => window.loadTimes);
  afterClick.push(times.menu - times.click);
  await page.waitForFunction(() => Module.ombrastPage.sound.node !== null, { timeout: 5000 }).catch(() => {});
  fetched = files;
  await chrome.close();
}
server.close();

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
console.log(`click-to-play screen: median ${median(ready)} ms, slowest ${Math.max(...ready)} ms over ${loads} loads`);
console.log(`first menu frame:     median ${median(menu)} ms, slowest ${Math.max(...menu)} ms ` +
  '(the click as soon as the click-to-play screen shows)');
const ms = (t) => t.toFixed(1);
console.log(`click to menu frame:  median ${ms(median(afterClick))} ms, slowest ${ms(Math.max(...afterClick))} ms ` +
  '(from the click reaching the page to the first frame shown after it)');
let raw = 0;
let gzipped = 0;
// The sound worklet's module is fetched by the audio context, whose requests
// the page's responses may not show.
for (const name of [...new Set([...fetched, '/sound_worklet.js'])]) {
  const bytes = fs.readFileSync(path.join(webDir, name === '/' ? 'index.html' : name));
  const packed = zlib.gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  gzipped += packed;
  console.log(`  ${name.padEnd(20)} ${String(bytes.length).padStart(9)} bytes, gzipped ${String(packed).padStart(9)}`);
}
const mb = (n) => (n / 1e6).toFixed(2);
console.log(`downloaded: ${mb(raw)} MB (${raw} bytes), gzipped ${mb(gzipped)} MB (${gzipped} bytes)`);
