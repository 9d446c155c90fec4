// Our drawing timed in headless Chromium: serves the timing's page
// (build/emscripten/draw_timing_page, cmake/web.cmake) and prints the lines
// its console gets, as the timing prints them under Node.
//   node tests/web/draw_timing.mjs PAGE_DIR [REPETITIONS]
import puppeteer from 'puppeteer-core';
import { findChromium, launchChromium } from './chromium.mjs';
import { serve } from './static_server.mjs';

const [dir, repetitions = '7'] = process.argv.slice(2);
const server = await serve(dir);
const chromium = await launchChromium(puppeteer, findChromium());
try {
  const page = await chromium.browser.newPage();
  const finished = new Promise((resolve, reject) => {
    page.on('console', (message) => {
      const text = message.text();
      if (message.type() === 'error') reject(new Error(text));
      else if (text === 'done') resolve();
      else if (/^(draw|frame) /.test(text)) console.log(text);
    });
    page.on('pageerror', reject);
  });
  const { port } = server.address();
  await page.goto(`http://127.0.0.1:${port}/draw_timing.html#${repetitions}`);
  await finished;
} finally {
  await chromium.close();
  server.close();
}
