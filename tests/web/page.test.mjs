// The game in a real browser: first start, play through the test hook, the store across a browser
// restart, a phone in portrait with touch, and the picture against the desktop game's.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launch, open, trace, waitForEvents, run, spin, storeSettled, tempDir, removeDir,
         desktopScreenshot } from './harness.mjs';

const SEED = 7;
const NOW = '2026-12-23T10:00:00Z';
const QUERY = `?trace=1&seed=${SEED}&now=${NOW}`;
let server;

before(async () => { server = await serve(); });
after(() => server.close());

// One browser on a fresh profile for `body`, closed (and the profile removed) afterwards.
async function withBrowser(options, body) {
  const profile = tempDir('profile');
  const context = await launch(profile, options);
  try {
    return await body(context, profile);
  } finally {
    await context.close();
    removeDir(profile);
  }
}

async function closeRules(page) {
  await run(page, 'tap close');
  await waitForEvents(page, 'popup', 2);
}

test('the first start draws the main screen under the rules popup', () => withBrowser({}, async context => {
  const page = await open(context, server.url, QUERY);
  const events = await trace(page);
  const start = events.find(e => e.event === 'start');
  assert.deepEqual({ credit: start.credit, bet: start.bet, open: start.open_count }, { credit: 300, bet: 3, open: 1 });
  assert.ok(events.some(e => e.event === 'popup' && e.name === 'rules' && e.open), 'rules popup opened');
  // The canvas has a picture: not one flat colour (WebGL keeps no copy, so the page's picture is read).
  const shot = (await page.screenshot()).toString('base64');
  const colours = await page.evaluate(async png => {
    const img = await createImageBitmap(await (await fetch('data:image/png;base64,' + png)).blob());
    const c = new OffscreenCanvas(64, 64), g = c.getContext('2d');
    g.drawImage(img, 0, 0, 64, 64);
    const d = g.getImageData(0, 0, 64, 64).data, seen = new Set();
    for (let i = 0; i < d.length; i += 4) seen.add((d[i] >> 4) << 8 | (d[i + 1] >> 4) << 4 | d[i + 2] >> 4);
    return seen.size;
  }, shot);
  assert.ok(colours > 20, `only ${colours} colours on the canvas`);
  assert.equal(await page.isVisible('#loader'), false);
  assert.deepEqual(page.errors, []);
}));

test('ten spins through the hook settle as their outcomes say', () => withBrowser({}, async context => {
  const page = await open(context, server.url, QUERY);
  await closeRules(page);
  for (let i = 1; i <= 10; ++i) await spin(page, i);
  const events = await trace(page);
  const spins = events.filter(e => e.event === 'spin'), settles = events.filter(e => e.event === 'settle');
  assert.equal(spins.length, 10);
  spins.forEach((spin, i) => {
    const settle = settles[i];
    assert.equal(settle.win, spin.win, `spin ${i + 1}: win`);
    assert.equal(settle.type, spin.type, `spin ${i + 1}: type`);
    assert.equal(settle.credit, spin.credit + spin.win, `spin ${i + 1}: credit`);
    if (i > 0) assert.equal(spin.credit, settles[i - 1].credit - spin.bet, `spin ${i + 1}: bet taken`);
  });
  // Bad lines are refused with the driver's message and change nothing.
  await assert.rejects(run(page, 'tap nosuchbutton'), /no button named 'nosuchbutton'/);
  await assert.rejects(run(page, 'wait 1'), /unknown command 'wait'/);
  assert.equal((await trace(page)).filter(e => e.event === 'spin').length, 10);
}));

test('a browser restart keeps Credit, SpinCount and the reels', async () => {
  const profile = tempDir('restart');
  try {
    let before;
    {
      const context = await launch(profile);
      const page = await open(context, server.url, QUERY);
      await closeRules(page);
      for (let i = 1; i <= 3; ++i) await spin(page, i);
      const settles = (await trace(page)).filter(e => e.event === 'settle');
      before = { credit: settles[2].credit, reels: settles[2].rest };
      await storeSettled(page);
      assert.equal(await page.evaluate(() => window.quintaro.stored('SpinCount')), '3');
      await context.close();
    }
    const context = await launch(profile);
    try {
      const page = await open(context, server.url, QUERY);
      const start = (await trace(page)).find(e => e.event === 'start');
      assert.deepEqual({ credit: start.credit, reels: start.reels, open: start.open_count },
                       { credit: before.credit, reels: before.reels, open: 2 });
      assert.equal(await page.evaluate(() => window.quintaro.stored('Credit')), String(before.credit));
      assert.equal(await page.evaluate(() => window.quintaro.stored('SpinCount')), '3');
    } finally {
      await context.close();
    }
  } finally {
    removeDir(profile);
  }
});

test('a second tab on the same store says the game is open elsewhere', () => withBrowser({}, async context => {
  await open(context, server.url, QUERY);
  const second = await context.newPage();
  await second.goto(server.url + QUERY);
  await second.waitForFunction(() => /already open in another tab/.test(document.getElementById('status').textContent));
  assert.equal(await second.evaluate(() => window.quintaro && window.quintaro.ready), undefined);
}));

// The page as the game sees it being hidden (another tab, the phone's home screen) and shown again.
async function setHidden(page, hidden) {
  await page.evaluate(h => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

test('hiding the page pauses the game at once and copies the store; showing it resumes', () => withBrowser({}, async context => {
  const page = await open(context, server.url, QUERY);
  await closeRules(page);
  const copies = (await page.evaluate(() => window.quintaro.syncs())).requested;
  const before = (await trace(page)).length;
  await setHidden(page, true);
  // No animation frame comes to a hidden page: what the pause does is in the trace already.
  const during = (await trace(page)).slice(before);
  assert.ok(during.some(e => e.event === 'notification' && e.what === 'send'), 'the reminders are scheduled on pause');
  assert.ok((await page.evaluate(() => window.quintaro.syncs())).requested > copies, 'a copy to IndexedDB started');
  await setHidden(page, false);
  await spin(page, 1);  // the game plays on after it is shown again
}));

test('the loading page says plainly what the browser lacks', async () => {
  await withBrowser({}, async context => {
    const page = await context.newPage();
    await page.addInitScript(() => { delete window.WebAssembly; });
    await page.goto(server.url);
    assert.match(await page.textContent('#status'), /no WebAssembly/);
  });
  await withBrowser({}, async context => {
    const page = await context.newPage();
    // A private window's refusal: IndexedDB cannot be opened.
    await page.addInitScript(() => {
      IDBFactory.prototype.open = function () { throw new DOMException('refused', 'InvalidStateError'); };
    });
    await page.goto(server.url + QUERY);
    await page.waitForFunction(() => window.quintaro && window.quintaro.ready && window.quintaroFirstFrameAt);
    assert.match(await page.textContent('#notice'), /plays without saving/);
    await closeRules(page);
    await spin(page, 1);
    assert.equal(await page.evaluate(() => window.quintaro.stored('SpinCount')), '1');
  });
});

test('a phone in portrait plays with touch taps', () => withBrowser(
  { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  async context => {
    const page = await open(context, server.url, QUERY);
    const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    assert.deepEqual(size, [390 * 3, 844 * 3], 'the canvas fills the screen at its pixel density');
    // A CSS pixel is one density-independent pixel: a 390-unit-wide screen's banner is 59 units high.
    const [banner] = await waitForEvents(page, 'banner_height', 1);
    assert.equal(banner.pixels, 59 * 3, 'the banner is measured at the screen\'s pixel density');
    const close = await page.evaluate(() => window.quintaro.where('close'));
    await page.touchscreen.tap(close.x, close.y);
    await waitForEvents(page, 'popup', 2);
    const spin = await page.evaluate(() => window.quintaro.where('spin'));
    await page.touchscreen.tap(spin.x, spin.y);
    await waitForEvents(page, 'settle', 1);
    // One tap is one spin: the browser's mouse events made from the touch are not a second press.
    assert.equal((await trace(page)).filter(e => e.event === 'spin').length, 1);
  }));

// Every check of the canvas against its frame drawn whole, over `ms` of real frames.
async function checkFrames(page, times, ms) {
  const seen = [];
  for (let i = 0; i < times; ++i) {
    await page.waitForTimeout(ms / times);
    seen.push((await page.evaluate(() => window.quintaro.checkFrame())).differ);
  }
  return seen;
}

test('the canvas drawn over its last frame always holds the whole frame\'s picture', () => withBrowser({}, async context => {
  const page = await open(context, server.url, QUERY);
  assert.equal((await page.evaluate(() => window.quintaro.checkFrame())).drawingBufferKept, true,
               'the canvas keeps its picture, so only the changes are drawn');
  await closeRules(page);
  const zeros = times => Array(times).fill(0);
  // The light show's flashing and its chase (see the light show's timing), then a spin's reels.
  assert.deepEqual(await checkFrames(page, 12, 6000), zeros(12), 'idle');
  await run(page, 'tap spin');
  assert.deepEqual(await checkFrames(page, 6, 1500), zeros(6), 'spinning');
  // A canvas of another size starts empty: the next frame is drawn whole.
  await page.setViewportSize({ width: 500, height: 900 });
  assert.deepEqual(await checkFrames(page, 6, 1500), zeros(6), 'resized');
}));

// The regions that do not animate, in design pixels of a 640 x 1136 canvas: the pay table, the
// meters and the button row.
const STILL_REGIONS = {
  payTable: { x: 40, y: 235, w: 560, h: 200 },
  meters: { x: 40, y: 860, w: 560, h: 50 },
  buttons: { x: 20, y: 925, w: 600, h: 95 },
};

test('the still parts of the screen match the desktop game\'s picture of the same state', async () => {
  const script = ['wait 1', 'tap close', 'wait 1'];
  const desktop = desktopScreenshot(['--seed', String(SEED), '--now', NOW, '--size', '640x1136'], script);
  await withBrowser({}, async context => {
    const page = await open(context, server.url, QUERY);
    // The desktop script's second of start-up ends with the interstitial loaded; its second after
    // the close is sixty frames.
    await page.waitForFunction(() => window.quintaro.trace().includes('"kind": "interstitial", "what": "loaded"'));
    await closeRules(page);
    await page.evaluate(() => new Promise(done => {
      let n = 0;
      const next = () => (++n >= 60 ? done() : requestAnimationFrame(next));
      requestAnimationFrame(next);
    }));
    const web = await page.screenshot({ clip: { x: 0, y: 0, width: 640, height: 1136 } });
    const result = await page.evaluate(async ([a, b, regions]) => {
      const pixels = async png => {
        const img = await createImageBitmap(await (await fetch('data:image/png;base64,' + png)).blob());
        const c = new OffscreenCanvas(img.width, img.height), g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        return g.getImageData(0, 0, img.width, img.height);
      };
      const [pa, pb] = [await pixels(a), await pixels(b)];
      const out = {};
      for (const [name, r] of Object.entries(regions)) {
        let sum = 0, far = 0, n = 0;
        for (let y = r.y; y < r.y + r.h; ++y)
          for (let x = r.x; x < r.x + r.w; ++x) {
            const i = (y * pa.width + x) * 4;
            const d = Math.max(Math.abs(pa.data[i] - pb.data[i]), Math.abs(pa.data[i + 1] - pb.data[i + 1]),
                               Math.abs(pa.data[i + 2] - pb.data[i + 2]));
            sum += d; far += d > 64 ? 1 : 0; ++n;
          }
        out[name] = { mean: sum / n, far: far / n };
      }
      return out;
    }, [desktop.toString('base64'), web.toString('base64'), STILL_REGIONS]);
    for (const [name, r] of Object.entries(result)) {
      // Scaling filters and text rasterising differ a little between the renderers; a wrong
      // picture (missing meter, other digits, shifted row) is far beyond this.
      assert.ok(r.mean < 8 && r.far < 0.02, `${name}: mean difference ${r.mean.toFixed(2)}, ${(100 * r.far).toFixed(2)}% far apart`);
    }
  });
});
