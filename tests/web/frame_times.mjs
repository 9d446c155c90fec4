// The game's frame work in headless Chromium without a GPU, through recorded
// games played on the real page (?replay=): prints, per recording, the
// median, the 99th percentile and the largest frame's work and how many
// frames took more than 16.7 ms, after the first 60.
//
//   node tests/web/frame_times.mjs BUILD_WEB_DIR REPLAY_DIR [NAME...]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from './static_server.mjs';

const [webDir, replayDir, ...names] = process.argv.slice(2);
const chromium = process.env.OMBRAST_CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const server = await serve(webDir, { '/replays/': replayDir });
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ombrast-chromium-'));
const browser = await puppeteer.launch({
  executablePath: chromium, headless: true, userDataDir: profile,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
  defaultViewport: { width: 1024, height: 768 },
});
for (const name of names.length ? names : ['boss_fight', 'endless_game_over']) {
  const frames = Number(/^frames (\d+)/m.exec(fs.readFileSync(path.join(replayDir, `${name}.digest`), 'utf8'))[1]);
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/?replay=replays/${name}.rec`);
  await page.waitForSelector('#start:not([hidden])');
  await page.click('#start');
  const all = [];
  // workMs keeps the last frames only: read it as the game goes.
  let seen = 0;
  while (seen < frames - 5) {
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const { count, work } = await page.evaluate(() => ({ count: Module.ombrastPage.frames, work: Module.ombrastPage.workMs.slice() }));
    const fresh = count - seen;
    all.push(...work.slice(Math.max(0, work.length - fresh)));
    seen = count;
    if (fresh === 0) break;  // the replay ended
  }
  const work = all.slice(60).sort((a, b) => a - b);
  const at = (q) => work[Math.min(work.length - 1, Math.floor(q * work.length))].toFixed(2);
  console.log(`${name.padEnd(20)} ${work.length} frames: median ${at(0.5)} ms, p99 ${at(0.99)} ms, ` +
    `max ${work[work.length - 1].toFixed(2)} ms, over 16.7 ms: ${work.filter((w) => w > 16.7).length}`);
  await page.close();
}
await browser.close();
server.close();
fs.rmSync(profile, { recursive: true, force: true });
