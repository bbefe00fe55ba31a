// The page as an app: started again without the network after one visit, a new build taken at the
// next start, and a manifest the browser accepts for installing it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { serve, launch, open, trace, waitForEvents, run, spin, storeSettled, tempDir, removeDir,
         SITE, SOURCE } from './harness.mjs';

const QUERY = '?trace=1&seed=7&now=2026-12-23T10:00:00Z';

// Waits until the page's service worker of `version` controls it with every file of that version
// kept (the worker is active only once its install has stored them all).
// (The check is asynchronous, which waitForFunction does not wait for: it is polled here.)
async function kept(page, version) {
  for (const end = Date.now() + 30000; Date.now() < end; await page.waitForTimeout(200)) {
    const done = await page.evaluate(async v => {
      const reg = await navigator.serviceWorker.getRegistration();
      return !!(reg && reg.active && reg.active.state === 'activated' && !reg.installing && !reg.waiting &&
                navigator.serviceWorker.controller && (await caches.keys()).includes('quintaro-site-' + v));
    }, version);
    if (done) return;
  }
  throw new Error(`version ${version} was never kept`);
}

// The network as cut as it gets: the browser offline and the server gone.
async function cut(context, server) {
  await context.setOffline(true);
  server.close();
}

async function playsOneSpin(page) {
  await run(page, 'tap close');
  await waitForEvents(page, 'popup', 2);
  const [settle] = await spin(page, 1);
  await storeSettled(page);
  return settle;
}

test('after one visit the page starts and plays with the network cut', async () => {
  const profile = tempDir('offline');
  const server = await serve();
  const context = await launch(profile);
  try {
    const page = await open(context, server.url, QUERY);
    const version = await page.evaluate(() => window.quintaroVersion);
    assert.match(version, /^[0-9a-f]{16}$/);
    await kept(page, version);
    await cut(context, server);
    await page.reload();
    await page.waitForFunction(() => window.quintaro && window.quintaro.ready && window.quintaroFirstFrameAt,
                               null, { timeout: 30000 });
    assert.equal(await page.evaluate(() => window.quintaroVersion), version);
    // The store and the trace are the page's as ever: the second start is the second open.
    assert.equal((await trace(page)).find(e => e.event === 'start').open_count, 2);
    const settle = await playsOneSpin(page);
    assert.equal(await page.evaluate(() => window.quintaro.stored('Credit')), String(settle.credit));
    // Nothing came from the network: anything the worker does not keep fails.
    assert.equal(await page.evaluate(() => fetch('nothing-kept.txt').then(() => 'fetched', () => 'failed')), 'failed');
  } finally {
    await context.close();
    server.close();
    removeDir(profile);
  }
});

// The site in `dir` made again from the page's sources with `change` appended to the loading page,
// as a new build would be; its version.
function rebuild(dir, change) {
  const web = join(dir, 'web-sources');
  mkdirSync(web, { recursive: true });
  for (const f of ['sw.js', 'manifest.webmanifest']) cpSync(join(SOURCE, 'web', f), join(web, f));
  writeFileSync(join(web, 'index.html'), readFileSync(join(SOURCE, 'web', 'index.html'), 'utf8') + change);
  return execFileSync('python3', [join(SOURCE, 'tools', 'web', 'finish_site.py'), '--site', join(dir, 'site'),
                                  '--web', web, '--icons', join(SITE, 'icons')], { encoding: 'utf8' }).trim();
}

test('a new version fetched during one visit is the one the next start runs, offline too', async () => {
  const dir = tempDir('update');
  const profile = tempDir('update-profile');
  cpSync(SITE, join(dir, 'site'), { recursive: true });
  const server = await serve(join(dir, 'site'));
  const context = await launch(profile);
  try {
    const first = rebuild(dir, '<!-- first -->\n');
    let page = await open(context, server.url, QUERY);
    assert.equal(await page.evaluate(() => window.quintaroVersion), first);
    await kept(page, first);

    const second = rebuild(dir, '<!-- second -->\n');
    assert.notEqual(second, first);
    // The next start is still the kept version; the worker fetches the new one meanwhile and takes
    // over, while the page plays on with what it loaded.
    await page.reload();
    await page.waitForFunction(() => window.quintaro && window.quintaro.ready, null, { timeout: 30000 });
    assert.equal(await page.evaluate(() => window.quintaroVersion), first);
    await kept(page, second);
    await playsOneSpin(page);

    await cut(context, server);
    await page.reload();
    await page.waitForFunction(() => window.quintaro && window.quintaro.ready && window.quintaroFirstFrameAt,
                               null, { timeout: 30000 });
    assert.equal(await page.evaluate(() => window.quintaroVersion), second);
    assert.equal(await page.evaluate(() => window.quintaro.stored('SpinCount')), '1');
    // Both versions are kept (a page of the older one may still be loading), none before them.
    const caches = await page.evaluate(() => caches.keys());
    assert.deepEqual(caches.sort(), [`quintaro-site-${first}`, `quintaro-site-${second}`].sort());
  } finally {
    await context.close();
    server.close();
    removeDir(profile);
    removeDir(dir);
  }
});

test('the manifest makes the page installable: standalone, portrait, the game\'s icons', async () => {
  const profile = tempDir('install');
  const server = await serve();
  const context = await launch(profile);
  try {
    const page = await open(context, server.url, QUERY);
    await kept(page, await page.evaluate(() => window.quintaroVersion));
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    const m = JSON.parse(manifest.data);
    assert.deepEqual({ name: m.name, display: m.display, orientation: m.orientation, theme: m.theme_color },
                     { name: 'Quintaro', display: 'standalone', orientation: 'portrait', theme: '#14061f' });
    // Every icon is served with its type and is the size it says.
    const icons = await page.evaluate(async list => Promise.all(list.map(async icon => {
      const r = await fetch(icon.src);
      const img = new Image();
      img.src = URL.createObjectURL(await r.blob());
      await img.decode();
      return { src: icon.src, type: r.headers.get('Content-Type'), size: `${img.naturalWidth}x${img.naturalHeight}` };
    })), m.icons);
    for (const [i, icon] of icons.entries()) {
      assert.equal(icon.type, m.icons[i].type, icon.src);
      if (m.icons[i].sizes !== 'any') assert.equal(icon.size, m.icons[i].sizes, icon.src);
    }
    assert.ok(m.icons.some(i => i.type === 'image/png' && parseInt(i.sizes, 10) >= 512), 'a 512 px icon');
    // The types the browser insists on: the worker as JavaScript, the manifest as a manifest.
    const types = await page.evaluate(async () => Object.fromEntries(await Promise.all(
      ['sw.js', 'manifest.webmanifest', 'quintaro.wasm'].map(async f =>
        [f, (await fetch(f, { cache: 'no-store' })).headers.get('Content-Type')]))));
    assert.deepEqual(types, { 'sw.js': 'text/javascript', 'manifest.webmanifest': 'application/manifest+json',
                              'quintaro.wasm': 'application/wasm' });
  } finally {
    await context.close();
    server.close();
    removeDir(profile);
  }
});
