// Debian's Chromium for the browser suite and the measuring scripts: found on
// PATH (or OMBRAST_CHROMIUM), started headless without a GPU in a profile of
// its own, which close() removes again.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// The Chromium to drive, or '' when there is none.
export function findChromium() {
  if (process.env.OMBRAST_CHROMIUM) return process.env.OMBRAST_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch (missing) { /* next */ }
  }
  return '';
}

// A headless browser with a 1024x768 viewport; extraArgs go on its command line.
export async function launchChromium(puppeteer, executablePath, extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ombrast-chromium-'));
  // Chromium refuses to start as root with its sandbox; only then is it turned off.
  const asRoot = process.getuid?.() === 0;
  const browser = await puppeteer.launch({
    executablePath,
    headless: true,
    userDataDir: profile,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', ...extraArgs, ...(asRoot ? ['--no-sandbox'] : [])],
    defaultViewport: { width: 1024, height: 768 },
  });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}
