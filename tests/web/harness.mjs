// The browser tests' fixture: the site served on a free loopback port by tools/web/serve.py and
// Debian's chromium, headless, driven by playwright-core. Each test gets its own profile directory.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';

export const SOURCE = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const SITE = process.env.QUINTARO_WEB_SITE || join(SOURCE, 'build-web', 'site');
export const DESKTOP = process.env.QUINTARO_EXE || join(SOURCE, 'build', 'quintaro');
const BROWSER = process.env.QUINTARO_CHROMIUM || '/usr/bin/chromium';

export async function serve(root = SITE) {
  const child = spawn('python3', [join(SOURCE, 'tools', 'web', 'serve.py'), '--root', root, '--port', '0'],
                      { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    child.on('exit', code => reject(new Error(`serve.py stopped (${code})`)));
    createInterface({ input: child.stdout }).once('line', resolve);
  });
  return { url, close: () => child.kill() };
}

export function tempDir(what) { return mkdtempSync(join(tmpdir(), `quintaro-web-${what}-`)); }
export function removeDir(dir) { rmSync(dir, { recursive: true, force: true }); }

// A browser with a profile kept in `profile`, so a second launch on it is a browser restart.
export async function launch(profile, contextOptions = {}) {
  return chromium.launchPersistentContext(profile, {
    executablePath: BROWSER,
    headless: true,
    args: ['--no-sandbox', '--lang=en-US', '--autoplay-policy=user-gesture-required'],
    locale: 'en-US',
    viewport: { width: 640, height: 1136 },
    ...contextOptions,
  });
}

// Opens the page and waits for the game's hook and its first frame.
export async function open(context, base, query = '') {
  const page = context.pages()[0] || await context.newPage();
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  await page.goto(base + query);
  await page.waitForFunction(() => window.quintaro && window.quintaro.ready && window.quintaroFirstFrameAt,
                             null, { timeout: 30000 });
  page.errors = errors;
  return page;
}

export async function trace(page) {
  const text = await page.evaluate(() => window.quintaro.trace());
  return text.split('\n').filter(Boolean).map(line => JSON.parse(line));
}

// Waits until the trace holds `n` events named `event` (the game runs in real time here).
export async function waitForEvents(page, event, n, timeout = 30000) {
  await page.waitForFunction(([e, count]) => window.quintaro.trace().split('\n')
    .filter(l => l.includes(`"event": "${e}"`)).length >= count, [event, n], { timeout });
  return (await trace(page)).filter(e => e.event === event);
}

export async function run(page, line) { await page.evaluate(l => window.quintaro.run(l), line); }

// Plays spin number `n` (1-based) to its settlement: taps spin until the game takes it (a tap while
// the win is still counted up only hurries the count), then waits for the settlement.
export async function spin(page, n) {
  for (let tries = 0; ; ++tries) {
    await run(page, 'tap spin');
    const taken = await page.waitForFunction(count => window.quintaro.trace().split('\n')
      .filter(l => l.includes('"event": "spin"')).length >= count, n, { timeout: 1000 }).then(() => true, () => false);
    if (taken) break;
    if (tries >= 20) throw new Error(`spin ${n} was never taken`);
  }
  return waitForEvents(page, 'settle', n);
}

// Waits until every commit so far is in IndexedDB.
export async function storeSettled(page) {
  await page.waitForFunction(() => window.quintaro.idle(), null, { timeout: 10000 });
}

// The desktop game's headless screenshot after `script` (lines), as a PNG file's bytes.
export function desktopScreenshot(args, script) {
  const dir = tempDir('desktop');
  try {
    const shot = join(dir, 'shot.png');
    execFileSync(DESKTOP, ['--headless', ...args, '--data-dir', join(dir, 'data'), '--script', '-'], {
      input: [...script, `screenshot ${shot}`, 'quit', ''].join('\n'),
      env: { ...process.env, SDL_AUDIODRIVER: 'dummy', SDL_VIDEODRIVER: 'dummy', LANG: 'en_US.UTF-8' },
    });
    return readFileSync(shot);
  } finally {
    removeDir(dir);
  }
}
