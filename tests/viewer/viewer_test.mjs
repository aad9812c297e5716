// The viewer page of aligncluster-plot --html in a real browser: Debian's Chromium,
// headless, driven by puppeteer-core. The pages are made from a few profiles clustered
// by the tool and from result documents of 2000 and 65535 profiles built by
// make_result.py; the flat clusters are checked against aligncluster-export.
//
// Usage: node viewer_test.mjs TOOL PLOT EXPORT CHROMIUM ARTEFACT_DIR
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const [tool, plot, exporter, chromium, artefacts] = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, '..', '..');
mkdirSync(artefacts, { recursive: true });

function run(binary, args, input) {
  const result = spawnSync(binary, args, { input, maxBuffer: 1 << 30 });
  return { status: result.status, stdout: result.stdout.toString(), stderr: result.stderr.toString() };
}

function clusterInput(inputPath, name) {
  const result = run(tool, [], readFileSync(inputPath));
  assert.equal(result.status, 0, result.stderr);
  const path = join(artefacts, `${name}.json`);
  writeFileSync(path, result.stdout);
  return path;
}

function syntheticResult(leaves, tracks, length, name) {
  const path = join(artefacts, `${name}.json`);
  const made = spawnSync('python3', [join(here, 'make_result.py'), String(leaves), String(tracks), String(length), path]);
  assert.equal(made.status, 0, made.stderr.toString());
  return path;
}

function makePage(resultPath) {
  const page = resultPath.replace(/\.json$/, '.html');
  const result = run(plot, ['--html', '-o', page, resultPath]);
  assert.deepEqual([result.status, result.stdout, result.stderr], [0, '', '']);
  return page;
}

// aligncluster-export clusters as [{identifier, cluster}] in document order.
function exportedClusters(resultPath, cutArgs) {
  const result = run(exporter, ['clusters', ...cutArgs, '--format', 'tsv', resultPath]);
  assert.equal(result.status, 0, result.stderr);
  return result.stdout.trim().split('\n').slice(1).map((line) => {
    const [identifier, cluster] = line.split('\t');
    return { identifier, cluster: Number(cluster) };
  });
}

let browser;
before(async () => {
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
  });
});
after(async () => browser && browser.close());

// Opens a page and records every request it makes besides its own file.
async function openPage(htmlPath) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 800, deviceScaleFactor: 1 });
  const url = pathToFileURL(htmlPath).href;
  const requests = [];
  const errors = [];
  page.on('request', (request) => { if (request.url() !== url) requests.push(request.url()); });
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  const started = Date.now();
  await page.goto(url, { waitUntil: 'load', timeout: 120000 });
  await page.waitForFunction(() => window.alignclusterViewer !== undefined && !window.alignclusterViewer.pending(),
    { timeout: 120000 });
  return { page, requests, errors, openMs: Date.now() - started };
}

const settle = (page) => page.waitForFunction(() => !window.alignclusterViewer.pending());
const viewerCall = (page, name, ...args) => page.evaluate((n, a) => window.alignclusterViewer[n](...a), name, args);

// The canvas's box on the page, to turn its coordinates into mouse positions.
async function canvasBox(page) {
  return page.evaluate(() => {
    const box = document.getElementById('view').getBoundingClientRect();
    return { left: box.left, top: box.top };
  });
}

// RGB triples of a vertical line of the canvas from y0 to y1.
async function canvasColumn(page, x, y0, y1) {
  return page.evaluate((cx, a, b) => {
    const data = document.getElementById('view').getContext('2d').getImageData(cx, a, 1, b - a).data;
    const colours = [];
    for (let i = 0; i < data.length; i += 4) colours.push(`${data[i]},${data[i + 1]},${data[i + 2]}`);
    return colours;
  }, Math.round(x), Math.round(y0), Math.round(y1));
}

const runsOf = (colours) => colours.filter((c, i) => i === 0 || c !== colours[i - 1]);

// The page's own data block: the ramp of the heatmaps.
async function pageRamp(page) {
  return page.evaluate(() => JSON.parse(document.getElementById('viewer-data').textContent).ramp);
}
const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(',');

async function hoverText(page, x, y) {
  const box = await canvasBox(page);
  await page.mouse.move(box.left + x, box.top + y);
  return page.$eval('#hover-info', (element) => element.textContent);
}

async function setCut(page, mode, value) {
  await page.select('#cut-mode', mode);
  await page.click('#cut-value', { clickCount: 3 });
  await page.type('#cut-value', String(value));
  await page.keyboard.press('Enter');
  await settle(page);
}

// Input sequences below sequence p in the dendrogram's order (first child first).
function leavesBelow(sequences, p) {
  const list = [], pending = [p];
  while (pending.length > 0) {
    const q = pending.pop();
    if (sequences[q].ss1 === -1) list.push(sequences[q].identifier);
    else pending.push(sequences[q].ss2, sequences[q].ss1);
  }
  return list;
}

// Checks the strip of flat-cluster colours against the export's clusters: every row's
// pixel shows its cluster's colour, and there are as many colours as clusters (the
// page cycles eight colours, so only up to eight).
async function checkStripColours(page, exported) {
  const g = await viewerCall(page, 'geometry');
  const identifiers = await viewerCall(page, 'visibleIdentifiers');
  const label = new Map(exported.map((e) => [e.identifier, e.cluster]));
  const strip = await canvasColumn(page, (g.stripLeft + g.stripRight) / 2, g.top, g.bottom);
  const rowPixels = (g.bottom - g.top) / identifiers.length;
  for (let r = 0; r < identifiers.length; r++) {
    const expected = rgb(await viewerCall(page, 'clusterColour', label.get(identifiers[r])));
    assert.equal(strip[Math.floor((r + 0.5) * rowPixels)], expected, `row ${r}, ${identifiers[r]}`);
  }
  const clusters = new Set(exported.map((e) => e.cluster)).size;
  assert.equal(new Set(strip).size, Math.min(clusters, 8));
}

describe('a page of five profiles at five levels', () => {
  let opened, resultPath;
  before(async () => {
    resultPath = clusterInput(join(here, 'data', 'five_levels.json'), 'five_levels');
    opened = await openPage(makePage(resultPath));
  });
  after(async () => opened.page.close());

  test('draws one band per row in the colour of its value', async () => {
    const { page } = opened;
    const g = await viewerCall(page, 'geometry');
    const panel = g.panels[0];
    // Column 0 of the frame: every row holds its level there (low 1, high 5.5).
    const colours = await canvasColumn(page, panel.left + 2, g.top, g.bottom);
    const ramp = await pageRamp(page);
    const identifiers = await viewerCall(page, 'visibleIdentifiers');
    const expected = identifiers.map((id) => rgb(ramp[Math.round(((Number(id.split(' ')[1]) - 1) / 4.5) * 255)]));
    assert.deepEqual(runsOf(colours), expected);
    assert.deepEqual(opened.requests, []);
    assert.deepEqual(opened.errors, []);
  });

  test('keeps a cluster colour per flat cluster of the export', async () => {
    for (const k of [1, 2, 3, 5]) {
      await setCut(opened.page, 'k', k);
      const exported = exportedClusters(resultPath, ['--k', String(k)]);
      assert.deepEqual(await viewerCall(opened.page, 'flatClusters'), exported);
      await checkStripColours(opened.page, exported);
    }
  });

  test('refuses a k outside the result with a note and keeps the cut', async () => {
    await setCut(opened.page, 'k', 2);
    await setCut(opened.page, 'k', 9);
    assert.equal(await opened.page.$eval('#cut-message', (e) => e.textContent), 'k must be a whole number from 1 to 5');
    assert.deepEqual(await viewerCall(opened.page, 'flatClusters'), exportedClusters(resultPath, ['--k', '2']));
  });
});

describe('a page of the example profiles (shifted and mirrored, two tracks)', () => {
  let opened, resultPath, sequences;
  before(async () => {
    resultPath = clusterInput(join(root, 'examples', 'profiles.json'), 'profiles');
    sequences = JSON.parse(readFileSync(resultPath, 'utf8')).sequencelist;
    opened = await openPage(makePage(resultPath));
  });
  after(async () => {
    await opened.page.screenshot({ path: join(artefacts, 'profiles.png') });
    await opened.page.close();
  });

  test('shows identifier, cluster, value, frame position and mirroring under the pointer', async () => {
    const { page } = opened;
    await setCut(page, 'k', 3);
    const exported = exportedClusters(resultPath, ['--k', '3']);
    const g = await viewerCall(page, 'geometry');
    const view = await viewerCall(page, 'view');
    const frameStart = await page.evaluate(() => window.alignclusterViewer.frameStart);
    const rowPixels = (g.bottom - g.top) / (view.r1 - view.r0);
    const columnPixels = g.panels[1].width / (view.c1 - view.c0);
    for (const s of sequences.filter((q) => q.ss1 === -1 && (q.mirrored || q.alignmentshift !== 0)).slice(0, 4)) {
      const row = await viewerCall(page, 'rowOfIdentifier', s.identifier);
      const values = s.tracks[1].trk;
      const k = 2;  // the third value of the row as drawn, in the frame's direction
      const column = s.alignmentshift - frameStart + k;
      const own = s.mirrored ? values.length - 1 - k : k;
      const text = await hoverText(page, g.panels[1].left + (column + 0.5) * columnPixels, g.top + (row + 0.5) * rowPixels);
      const cluster = exported.find((e) => e.identifier === s.identifier).cluster;
      assert.equal(text, `${s.identifier} · cluster ${cluster} of 3 · ${s.tracks[1].name} at position ` +
        `${s.alignmentshift + k}: value ${Number(values[own].toPrecision(7))} (value ${own} of its track) · ` +
        `${s.mirrored ? 'mirrored' : 'not mirrored'}`);
    }
  });

  test('zooms to a clicked cluster, shows only its rows and comes back', async () => {
    const { page } = opened;
    const last = sequences.length - 1;
    const target = sequences[last].ss1;
    const p = await viewerCall(page, 'clusterAt', sequences[target].identifier);
    assert.equal(p, target);
    const point = await viewerCall(page, 'branchPoint', p);
    const box = await canvasBox(page);
    await page.mouse.click(box.left + point.x, box.top + point.y);
    await settle(page);
    assert.deepEqual(await viewerCall(page, 'visibleIdentifiers'), leavesBelow(sequences, target));
    const crumbs = await page.$$eval('#breadcrumb button', (buttons) => buttons.map((b) => b.textContent));
    assert.deepEqual(crumbs, ['all rows', sequences[target].identifier]);
    await page.keyboard.press('Backspace');
    await settle(page);
    assert.equal((await viewerCall(page, 'visibleIdentifiers')).length, 36);
  });

  test('zooms rows with the wheel and the keys, positions with shift and the wheel', async () => {
    const { page } = opened;
    const g = await viewerCall(page, 'geometry');
    const box = await canvasBox(page);
    await page.mouse.move(box.left + g.panels[0].left + 20, box.top + (g.top + g.bottom) / 2);
    await page.mouse.wheel({ deltaY: -400 });
    await settle(page);
    let view = await viewerCall(page, 'view');
    assert.ok(view.r1 - view.r0 < 36 && view.r1 - view.r0 > 1, JSON.stringify(view));
    await page.keyboard.down('Shift');
    await page.mouse.wheel({ deltaY: -400 });
    await page.keyboard.up('Shift');
    await settle(page);
    const zoomed = await viewerCall(page, 'view');
    assert.ok(zoomed.c1 - zoomed.c0 < view.c1 - view.c0, JSON.stringify(zoomed));
    await page.keyboard.press('Home');
    await settle(page);
    view = await viewerCall(page, 'view');
    assert.deepEqual([view.r0, view.r1, view.c0], [0, 36, 0]);
    assert.deepEqual(await page.$$eval('#breadcrumb button', (buttons) => buttons.map((b) => b.textContent)), ['all rows']);
  });

  test('finds an identifier and brings its row into view', async () => {
    const { page } = opened;
    await page.click('#search');
    await page.type('#search', 'ramp-04');
    await page.keyboard.press('Enter');
    await settle(page);
    assert.equal(await page.$eval('#search-result', (e) => e.textContent), '1 of 1: ramp-04 start 14');
    assert.ok((await viewerCall(page, 'visibleIdentifiers')).includes('ramp-04 start 14'));
  });

  test('colours the flat clusters of a score cut as the export does', async () => {
    for (const score of ['-2', '-0.5']) {
      await setCut(opened.page, 'score', score);
      const exported = exportedClusters(resultPath, ['--score', score]);
      assert.deepEqual(await viewerCall(opened.page, 'flatClusters'), exported);
      await checkStripColours(opened.page, exported);
    }
    assert.deepEqual(opened.requests, []);
    assert.deepEqual(opened.errors, []);
  });
});

describe('pages of 2000 and of 65535 profiles', () => {
  for (const [leaves, tracks, length] of [[2000, 2, 24], [65535, 1, 16]]) {
    test(`${leaves} profiles: one pixel row aggregates many, zooming reaches single rows`, async () => {
      const resultPath = syntheticResult(leaves, tracks, length, `synthetic_${leaves}`);
      const opened = await openPage(makePage(resultPath));
      const { page } = opened;
      const g = await viewerCall(page, 'geometry');
      const box = await canvasBox(page);
      // A pixel row over many rows shows the mean of their values at the position.
      const sequences = JSON.parse(readFileSync(resultPath, 'utf8')).sequencelist;
      const text = await hoverText(page, g.panels[0].left + g.panels[0].width / 2, g.top + 10);
      const parts = text.match(/^(profile \d+) and (\d+) more rows · cluster 1 of 4 · track 0 at position (\d+): mean (\S+) of (\d+) values$/);
      assert.ok(parts, text);
      const rows = leavesBelow(sequences, sequences.length - 1);
      const first = rows.indexOf(parts[1]);
      const byIdentifier = new Map(sequences.map((q) => [q.identifier, q]));
      const values = rows.slice(first, first + Number(parts[2]) + 1).map((id) => {
        const q = byIdentifier.get(id), trk = q.tracks[0].trk, k = Number(parts[3]) - q.alignmentshift;
        return k >= 0 && k < trk.length ? Math.fround(trk[q.mirrored ? trk.length - 1 - k : k]) : undefined;
      }).filter((v) => v !== undefined);
      assert.equal(Number(parts[5]), values.length);
      const mean = values.reduce((a, b) => a + b, 0) / values.length;
      assert.ok(Math.abs(Number(parts[4]) - mean) <= 1e-5 * Math.max(1, Math.abs(mean)), `${parts[4]} against ${mean}`);

      await setCut(page, 'k', 6);
      assert.deepEqual(await viewerCall(page, 'flatClusters'), exportedClusters(resultPath, ['--k', '6']));

      // One child of the root: a click zooms to its rows alone.
      const target = sequences[sequences.length - 1].ss2;
      const point = await viewerCall(page, 'branchPoint', target);
      await page.mouse.click(box.left + point.x, box.top + point.y);
      await settle(page);
      const visible = await viewerCall(page, 'visibleIdentifiers');
      assert.equal(visible.length, sequences[target].treesize);
      assert.deepEqual(visible, leavesBelow(sequences, target));

      // Into single rows with the wheel: the hover then names one row and its value.
      for (let i = 0; i < 12; i++) {
        await page.mouse.move(box.left + g.panels[0].left + 5, box.top + (g.top + g.bottom) / 2);
        await page.mouse.wheel({ deltaY: -800 });
      }
      await settle(page);
      const view = await viewerCall(page, 'view');
      assert.ok((g.bottom - g.top) / (view.r1 - view.r0) >= 8, JSON.stringify(view));
      const single = await hoverText(page, g.panels[0].left + 5, (g.top + g.bottom) / 2);
      assert.match(single, /^profile \d+ · cluster \d of 6 · track 0 at position \d+: (value -?[\d.e+-]+ \(value \d+ of its track\)|no value) · (not )?mirrored$/);

      await page.screenshot({ path: join(artefacts, `synthetic_${leaves}.png`) });
      assert.deepEqual(opened.requests, []);
      assert.deepEqual(opened.errors, []);
      console.log(`# ${leaves} profiles: page opened in ${opened.openMs} ms, last redraw ` +
        `${(await viewerCall(page, 'lastRenderMs')).toFixed(1)} ms`);
      await page.close();
    });
  }
});
