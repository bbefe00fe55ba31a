// The web page's figures (node tools/web/bench.mjs after make web):
//   transfer   gzip bytes of index.html, quintaro.js, quintaro.wasm and quintaro.data
//   firstFrame navigation to the first frame on the canvas with a warm HTTP cache (median of 5)
//   idleCpu    CPU seconds per second of the whole browser (all its processes) on the idle main
//              screen, against the bare SDL page presenting at 60 fps in the same browser
//   storeCopy  how long the copies of the store to IndexedDB take after a commit during spins
import { readFileSync, readdirSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join } from 'node:path';
import { serve, launch, open, run, spin, waitForEvents, tempDir, removeDir, SITE } from '../../tests/web/harness.mjs';

const transfer = {};
for (const f of ['index.html', 'quintaro.js', 'quintaro.wasm', 'quintaro.data'])
  transfer[f] = gzipSync(readFileSync(join(SITE, f)), { level: 6 }).length;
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

async function idleCpu(url, ready, seconds = 10) {
  const profile = tempDir('bench');
  const context = await launch(profile);
  try {
    const page = context.pages()[0] || await context.newPage();
    await page.goto(url);
    await ready(page);
    await page.waitForTimeout(2000);  // settle start-up work
    const browserPid = process.env.QUINTARO_BENCH_BROWSER_PID || findBrowserPid(profile);
    const t0 = treeTicks(browserPid), w0 = Date.now();
    await page.waitForTimeout(seconds * 1000);
    const t1 = treeTicks(browserPid), w1 = Date.now();
    return (t1 - t0) / 100 / ((w1 - w0) / 1000);
  } finally {
    await context.close();
    removeDir(profile);
  }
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
  const game = await idleCpu(server.url + '?seed=7', async p => {
    await p.waitForFunction(() => window.quintaro && window.quintaro.ready);
    await p.evaluate(() => window.quintaro.run('tap close'));
  });
  const baseline = await idleCpu(bare.url, p => p.waitForFunction(() => window.quintaroFirstFrameAt));
  results.idleCpu = { game: +game.toFixed(3), bareSdlPage: +baseline.toFixed(3), ratio: +(game / baseline).toFixed(2) };
} finally {
  server.close();
  bare.close();
}
console.log(JSON.stringify(results, null, 2));
