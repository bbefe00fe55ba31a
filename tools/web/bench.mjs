// The web page's figures (node tools/web/bench.mjs after make web):
//   transfer   gzip bytes of index.html, quintaro.js, quintaro.wasm and quintaro.data, and of the
//              files only the installed app needs (service worker, manifest, icons)
//   firstFrame navigation to the first frame on the canvas with a warm HTTP cache (median of 5)
//   idleCpu    CPU seconds per second of the whole browser (all its processes) on the idle main
//              screen, against the bare SDL page presenting at 60 fps, each in a browser of its own
//              run side by side over the same seconds (so both see the same load of the machine),
//              as a desktop window and as a phone (390 x 844 at density 3, touch); several rounds
//   storeCopy  how long the copies of the store to IndexedDB take after a commit during spins
//
//   node tools/web/bench.mjs [--idle] [--rounds N] [--seconds S]   (--idle: the idle figures only)
import { readFileSync, readdirSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { serve, launch, open, run, spin, waitForEvents, tempDir, removeDir, SITE } from '../../tests/web/harness.mjs';

const { values: args } = parseArgs({ options: {
  idle: { type: 'boolean', default: false },
  rounds: { type: 'string', default: '3' },
  seconds: { type: 'string', default: '15.6' },  // one cycle of the idle light show
} });
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

const transfer = {};
for (const f of ['index.html', 'quintaro.js', 'quintaro.wasm', 'quintaro.data'])
  transfer[f] = gzipSync(readFileSync(join(SITE, f)), { level: 6 }).length;
// What the service worker fetches besides (its own script, the manifest and the icons).
transfer.appFiles = ['sw.js', 'manifest.webmanifest', ...readdirSync(join(SITE, 'icons')).map(f => `icons/${f}`)]
  .reduce((sum, f) => sum + gzipSync(readFileSync(join(SITE, f)), { level: 6 }).length, 0);
transfer.total = Object.values(transfer).reduce((a, b) => a + b, 0);

// CPU ticks of a process and all its descendants.
function treeTicks(root) {
  const kids = {}, ticks = {};
  for (const pid of readdirSync('/proc').filter(d => /^\d+$/.test(d))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      (kids[f[1]] ||= []).push(pid);
      ticks[pid] = +f[11] + +f[12];
    } catch { /* gone */ }
  }
  let sum = 0;
  const walk = pid => { sum += ticks[pid] || 0; (kids[pid] || []).forEach(walk); };
  walk(String(root));
  return sum;
}

// A browser on a fresh profile with `url` open and `ready` done; its process and how to close it.
async function session(url, ready, options) {
  const profile = tempDir('bench');
  const context = await launch(profile, options);
  const page = context.pages()[0] || await context.newPage();
  await page.goto(url);
  await ready(page);
  return { pid: findBrowserPid(profile), close: async () => { await context.close(); removeDir(profile); } };
}

// The two pages' CPU, side by side: both browsers open, settled, then sampled over the same seconds.
async function idleCpu(game, bare, options) {
  const rounds = [];
  for (let i = 0; i < +args.rounds; ++i) {
    const both = await Promise.all([session(game.url, game.ready, options), session(bare.url, bare.ready, options)]);
    try {
      await new Promise(done => setTimeout(done, 2000));  // settle start-up work
      const t0 = both.map(s => treeTicks(s.pid)), w0 = Date.now();
      await new Promise(done => setTimeout(done, +args.seconds * 1000));
      const t1 = both.map(s => treeTicks(s.pid)), w1 = Date.now();
      const [g, b] = t1.map((t, k) => (t - t0[k]) / 100 / ((w1 - w0) / 1000));
      rounds.push({ game: +g.toFixed(3), bareSdlPage: +b.toFixed(3), ratio: +(g / b).toFixed(2) });
    } finally {
      await Promise.all(both.map(s => s.close()));
    }
  }
  const ratios = rounds.map(r => r.ratio).sort((a, b) => a - b);
  return { ratio: { min: ratios[0], median: ratios[ratios.length >> 1], max: ratios[ratios.length - 1] }, rounds };
}

function findBrowserPid(profile) {
  for (const pid of readdirSync('/proc').filter(d => /^\d+$/.test(d))) {
    try {
      const cmd = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (cmd.includes(profile) && !cmd.includes('--type=')) return pid;
    } catch { /* gone */ }
  }
  throw new Error('browser process not found');
}

const server = await serve();
const bare = await serve(join(SITE, '..', 'bench'));
const results = { transfer };
try {
  if (!args.idle) await startAndStore(results);
  const game = { url: server.url + '?seed=7', ready: async p => {
    await p.waitForFunction(() => window.quintaro && window.quintaro.ready);
    await p.evaluate(() => window.quintaro.run('tap close'));
    await p.evaluate(() => navigator.serviceWorker.ready);  // its first visit's copy of the site done
  } };
  const baseline = { url: bare.url, ready: p => p.waitForFunction(() => window.quintaroFirstFrameAt) };
  results.idleCpu = { desktop: await idleCpu(game, baseline, {}), phone: await idleCpu(game, baseline, PHONE) };
} finally {
  server.close();
  bare.close();
}
console.log(JSON.stringify(results, null, 2));

// First frame on a warm cache, and the store's copies during spins.
async function startAndStore(results) {
  // First frame, warm cache: one visit fills the cache, then five timed reloads.
  const profile = tempDir('first');
  const context = await launch(profile);
  try {
    const page = await open(context, server.url);
    const times = [];
    for (let i = 0; i < 5; ++i) {
      await page.reload();
      await page.waitForFunction(() => window.quintaroFirstFrameAt, null, { timeout: 30000 });
      times.push(await page.evaluate(() => window.quintaroFirstFrameAt));
    }
    times.sort((a, b) => a - b);
    results.firstFrameMs = { median: Math.round(times[2]), all: times.map(Math.round) };
  } finally {
    await context.close();
    removeDir(profile);
  }
  // The store's copies to IndexedDB during ten spins on a fresh profile.
  const storeProfile = tempDir('store');
  const storeContext = await launch(storeProfile);
  try {
    const page = await open(storeContext, server.url, '?trace=1&seed=7');
    await run(page, 'tap close');
    await waitForEvents(page, 'popup', 2);
    for (let i = 1; i <= 10; ++i) await spin(page, i);
    await page.waitForFunction(() => window.quintaro.idle());
    const s = await page.evaluate(() => window.quintaro.syncs());
    const w = s.windowMs.slice().sort((a, b) => a - b);
    results.storeCopy = { commits: s.requested, copies: s.done, copyMaxMs: Math.round(s.maxMs),
                          lossWindowMs: { median: +w[w.length >> 1].toFixed(1), max: +w[w.length - 1].toFixed(1) } };
  } finally {
    await storeContext.close();
    removeDir(storeProfile);
  }
}
