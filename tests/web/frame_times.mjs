// The game's frame work in headless Chromium without a GPU, through recorded
// games played on the real page (?replay=): prints, per recording, the
// median, the 99th percentile and the largest frame's work and how many
// frames took more than 16.7 ms, after the first 60 frames of play.
//
// A recording whose head says "# timed from frame N" (the autopilot's runs
// made for timing) is played fast, unshown, up to frame N (?fast=N); its
// frames are timed from there, after the first 60 again.
//
//   node tests/web/frame_times.mjs BUILD_WEB_DIR FILE.rec...
// (scripts/web_frame_times.sh makes the runs and prints every figure)
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { findChromium, launchChromium } from './chromium.mjs';
import { serve } from './static_server.mjs';

const [webDir, ...recordings] = process.argv.slice(2);
if (!webDir || recordings.length === 0) {
  console.error('usage: frame_times.mjs BUILD_WEB_DIR FILE.rec...');
  process.exit(2);
}
const mounts = {};
recordings.forEach((file, i) => { mounts[`/runs${i}/`] = path.dirname(path.resolve(file)); });
const server = await serve(webDir, mounts);
const chrome = await launchChromium(puppeteer, findChromium());
const { browser } = chrome;
const skipped = 60;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

for (const [i, file] of recordings.entries()) {
  const name = path.basename(file, '.rec');
  const head = fs.readFileSync(file, 'utf8').slice(0, 2000);
  const fast = Number((/^# timed from frame (\d+)/m.exec(head) || [0, 0])[1]);
  const digest = fs.readFileSync(file.replace(/\.rec$/, '.digest'), 'utf8');
  const frames = Number(/^frames (\d+)/m.exec(digest)[1]) - fast;
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/?replay=runs${i}/${name}.rec&fast=${fast}`);
  await page.waitForSelector('#start:not([hidden])');
  await page.click('#start');
  // workMs keeps the last frames only: read it as the game goes, each
  // frame's work by its number of play (playFrames counts from the fast
  // forward's end).
  const work = new Map();
  let last = -1;
  for (;;) {
    await sleep(1000);
    const now = await page.evaluate(() => ({ count: Module.ombrastPage.playFrames, work: Module.ombrastPage.workMs.slice(),
      ended: document.getElementById('ended')?.hidden === false }));
    const fresh = Math.min(now.work.length, now.count);
    now.work.slice(now.work.length - fresh).forEach((ms, k) => work.set(now.count - fresh + k, ms));
    if (now.ended || (now.count === last && now.count > 0)) break;  // the replay ended
    last = now.count;
  }
  const kept = [...work.entries()].filter(([frame]) => frame >= skipped && frame < frames - 5);
  const timed = kept.map(([, ms]) => ms).sort((a, b) => a - b);
  // The slowest frames by their number of play (after the fast forward), to find what they do.
  const slowest = kept.sort((a, b) => b[1] - a[1]).slice(0, 5).map(([frame, ms]) => `${frame + fast}: ${ms.toFixed(1)}`);
  const at = (q) => timed[Math.min(timed.length - 1, Math.floor(q * timed.length))].toFixed(2);
  console.log(`${name.padEnd(20)} ${timed.length} frames${fast ? ` from frame ${fast + skipped}` : ''}: ` +
    `median ${at(0.5)} ms, p99 ${at(0.99)} ms, max ${timed[timed.length - 1].toFixed(2)} ms, ` +
    `over 16.7 ms: ${timed.filter((w) => w > 16.7).length}; slowest (frame: ms) ${slowest.join(', ')}`);
  await page.close();
}
await chrome.close();
server.close();
