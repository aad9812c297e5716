'use strict';
// The viewer of a result: the dendrogram, a strip of flat-cluster colours and one
// heatmap per track index, drawn on one canvas. Every pixel row shows the mean of the
// rows that fall on it and the dendrogram draws a subtree thinner than a pixel as one
// branch of its full height, so that tens of thousands of rows stay quick to draw.
(function () {
  const raw = JSON.parse(document.getElementById('viewer-data').textContent);

  // ---- The data: base64 text of little-endian typed arrays.
  function decodeBytes(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }
  function typed(Type, text) {
    const bytes = decodeBytes(text);
    return new Type(bytes.buffer, 0, bytes.length / Type.BYTES_PER_ELEMENT);
  }
  const utf8 = new TextDecoder();
  const decodeText = (text) => utf8.decode(decodeBytes(text));

  const ss1 = typed(Int32Array, raw.ss1);
  const ss2 = typed(Int32Array, raw.ss2);
  const height = typed(Float32Array, raw.height);
  const distance = typed(Float64Array, raw.distance);
  const leafOrder = typed(Int32Array, raw.leafOrder);
  const rowStart = typed(Int32Array, raw.rowStart);
  const rowMirrored = typed(Uint8Array, raw.rowMirrored);
  const sequenceCount = ss1.length;
  const rowCount = leafOrder.length;
  const frameWidth = raw.frameWidth;
  const frameStart = raw.frameStart;

  const identifiers = (() => {
    const bytes = decodeBytes(raw.identifiers);
    const ends = typed(Uint32Array, raw.identifierEnds);
    const list = new Array(sequenceCount);
    let begin = 0;
    for (let p = 0; p < sequenceCount; p++) {
      list[p] = utf8.decode(bytes.subarray(begin, ends[p]));
      begin = ends[p];
    }
    return list;
  })();

  // ---- The tree: rows, spans and centres of every sequence; children precede parents.
  const isLeaf = (p) => ss1[p] === -1;
  const parent = new Int32Array(sequenceCount).fill(-1);
  const rowOf = new Int32Array(sequenceCount).fill(-1);
  const firstRow = new Int32Array(sequenceCount);
  const lastRow = new Int32Array(sequenceCount);
  const centre = new Float64Array(sequenceCount);
  const mergeRank = new Int32Array(sequenceCount).fill(-1);  // place in merge order
  const clusterPositions = [];
  const leafPositions = [];  // input sequences in document order
  for (let r = 0; r < rowCount; r++) rowOf[leafOrder[r]] = r;
  for (let p = 0; p < sequenceCount; p++) {
    if (isLeaf(p)) {
      leafPositions.push(p);
      firstRow[p] = lastRow[p] = rowOf[p];
      centre[p] = rowOf[p] + 0.5;
      continue;
    }
    const a = ss1[p], b = ss2[p];
    parent[a] = parent[b] = p;
    firstRow[p] = Math.min(firstRow[a], firstRow[b]);
    lastRow[p] = Math.max(lastRow[a], lastRow[b]);
    centre[p] = (centre[a] + centre[b]) / 2;
    mergeRank[p] = clusterPositions.length;
    clusterPositions.push(p);
  }
  const roots = [];
  for (let p = 0; p < sequenceCount; p++) if (parent[p] === -1) roots.push(p);
  let maxHeight = 0;
  for (let p = 0; p < sequenceCount; p++) maxHeight = Math.max(maxHeight, height[p]);

  // ---- The heatmaps: per track, running sums and counts of every column down the
  // rows, so that the mean of any block of rows and columns costs two look-ups per
  // column. They are kept in blocks of BLOCK rows: single-precision sums within a block
  // (a few dozen values, which lose next to nothing) and double-precision totals of the
  // blocks above, five bytes a cell in all.
  const BLOCK = 64;
  function columnSums(lengths, values, offset) {
    const W = frameWidth;
    const local = new Float32Array(rowCount * W);
    const localCount = new Uint8Array(rowCount * W);
    const blockCount = Math.ceil(rowCount / BLOCK);
    const before = new Float64Array((blockCount + 1) * W);
    const beforeCount = new Uint32Array((blockCount + 1) * W);
    let low = Infinity, high = -Infinity;
    for (let r = 0; r < rowCount; r++) {
      const line = r * W;
      if (r % BLOCK !== 0) {
        local.copyWithin(line, line - W, line);
        localCount.copyWithin(line, line - W, line);
      }
      for (let k = 0; k < lengths[r]; k++) {
        const v = values[offset[r] + k];
        if (!Number.isFinite(v)) continue;
        local[line + rowStart[r] + k] += v;
        localCount[line + rowStart[r] + k] += 1;
        if (v < low) low = v;
        if (v > high) high = v;
      }
      if (r % BLOCK === BLOCK - 1 || r === rowCount - 1) {
        const j = Math.floor(r / BLOCK);
        for (let c = 0; c < W; c++) {
          before[(j + 1) * W + c] = before[j * W + c] + local[line + c];
          beforeCount[(j + 1) * W + c] = beforeCount[j * W + c] + localCount[line + c];
        }
      }
    }
    // Sum and count of the finite values of rows a .. b - 1 in columns c0 .. c1 - 1.
    function range(a, b, c0, c1, out) {
      const blockA = Math.floor(a / BLOCK) * W, blockB = Math.floor(b / BLOCK) * W;
      const lineA = a % BLOCK !== 0 ? (a - 1) * W : -1, lineB = b % BLOCK !== 0 ? (b - 1) * W : -1;
      let total = 0, n = 0;
      for (let c = c0; c < c1; c++) {
        total += before[blockB + c] - before[blockA + c];
        n += beforeCount[blockB + c] - beforeCount[blockA + c];
        if (lineB >= 0) { total += local[lineB + c]; n += localCount[lineB + c]; }
        if (lineA >= 0) { total -= local[lineA + c]; n -= localCount[lineA + c]; }
      }
      out.total = total;
      out.n = n;
    }
    if (!(low <= high)) low = high = 0;
    return { range, low, high };
  }

  const tracks = raw.tracks.map((track) => {
    const lengths = typed(Uint32Array, track.lengths);
    const values = typed(Float32Array, track.values);
    const offset = new Float64Array(rowCount + 1);
    for (let r = 0; r < rowCount; r++) offset[r + 1] = offset[r] + lengths[r];
    const sums = columnSums(lengths, values, offset);
    return { name: decodeText(track.name), lengths, values, offset, range: sums.range, low: sums.low, high: sums.high };
  });

  // The value of row r at frame column c, or undefined where the row has none there.
  function valueAt(track, r, c) {
    const k = c - rowStart[r];
    if (k < 0 || k >= track.lengths[r]) return undefined;
    return track.values[track.offset[r] + k];
  }

  // ---- Colours.
  function parseColour(hex) {
    return [parseInt(hex.slice(1, 3), 16), parseInt(hex.slice(3, 5), 16), parseInt(hex.slice(5, 7), 16)];
  }
  const ramp = raw.ramp.map(parseColour);
  const clusterColours = raw.clusterColours;
  const ABOVE_CUT = '#9a9a9a';
  const NOT_A_NUMBER = [200, 200, 200];

  // ---- Flat clusters at a cut, numbered as the export tool numbers them: the first
  // `kept` merges in merge order stay, and clusters count 1, 2, ... in the order in
  // which they first appear among the input sequences in document order.
  const merges = clusterPositions.length;
  const fewestClusters = rowCount === 0 ? 0 : rowCount - merges;
  const cut = { mode: 'k', value: '', kept: merges, top: new Int32Array(sequenceCount), label: new Int32Array(sequenceCount) };

  function keptForCount(k) {
    const least = Math.max(1, fewestClusters);
    if (!Number.isInteger(k) || k < least || k > rowCount) return `k must be a whole number from ${least} to ${rowCount}`;
    return merges - (k - fewestClusters);
  }
  function keptForScore(score) {
    if (!Number.isFinite(score)) return 'the score must be a number';
    let kept = 0;
    while (kept < merges && distance[clusterPositions[kept]] >= score) kept++;
    return kept;
  }
  function applyCut(kept) {
    cut.kept = kept;
    for (let q = sequenceCount - 1; q >= 0; q--) {
      const up = parent[q];
      cut.top[q] = up !== -1 && mergeRank[up] < kept ? cut.top[up] : q;
    }
    cut.label.fill(0);
    let next = 0;
    for (const leaf of leafPositions) {
      const top = cut.top[leaf];
      if (cut.label[top] === 0) cut.label[top] = ++next;
    }
    cut.count = next;
  }
  const clusterOf = (p) => cut.label[cut.top[p]];
  const clusterColour = (label) => clusterColours[(label - 1) % clusterColours.length];
  function branchColour(p) {
    return isLeaf(p) || mergeRank[p] < cut.kept ? clusterColour(clusterOf(p)) : ABOVE_CUT;
  }

  // ---- The view: a span of rows and of frame columns; zooming to a cluster pushes the
  // previous view onto the trail that the breadcrumb and the back key return along.
  const full = () => ({ r0: 0, r1: Math.max(rowCount, 1), c0: 0, c1: Math.max(frameWidth, 1), node: -1, hmax: maxHeight });
  let view = full();
  const trail = [];
  let found = -1;  // the row the search found, marked

  const canvas = document.getElementById('view');
  const ctx = canvas.getContext('2d');
  const hoverInfo = document.getElementById('hover-info');
  const geometry = {};

  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const w = Math.max(200, Math.round(canvas.clientWidth * ratio));
    const h = Math.max(100, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    const g = geometry;
    g.ratio = ratio;
    g.top = Math.round(34 * ratio);
    g.bottom = h - Math.round(6 * ratio);
    g.treeLeft = Math.round(8 * ratio);
    g.treeRight = g.treeLeft + Math.round(Math.max(120 * ratio, w * 0.22));
    g.stripLeft = g.treeRight + Math.round(3 * ratio);
    g.stripRight = g.stripLeft + Math.round(10 * ratio);
    g.labelWidth = Math.round(Math.min(180 * ratio, w * 0.15));
    const gap = Math.round(6 * ratio);
    const heatLeft = g.stripRight + gap;
    const heatRight = w - g.labelWidth - gap;
    const count = Math.max(tracks.length, 1);
    const panel = Math.max(4, Math.floor((heatRight - heatLeft - gap * (count - 1)) / count));
    g.panels = tracks.map((_, t) => ({ left: heatLeft + t * (panel + gap), width: panel }));
    g.labelLeft = heatLeft + count * (panel + gap);
    g.width = w;
    g.height = h;
  }

  const rowsPerPixel = () => (view.r1 - view.r0) / (geometry.bottom - geometry.top);
  const rowAtY = (y) => view.r0 + (y - geometry.top) * rowsPerPixel();
  const yOfRow = (r) => geometry.top + (r - view.r0) / rowsPerPixel();
  const columnsPerPixel = (panel) => (view.c1 - view.c0) / panel.width;
  const xOfHeight = (h) => geometry.treeRight - (view.hmax > 0 ? Math.min(h / view.hmax, 1) : 0) * (geometry.treeRight - geometry.treeLeft);

  // First (inclusive) and last (exclusive) index of the block that pixel i of a span
  // shows: at least one, so that a zoomed-in view repeats rows and columns.
  function blocks(start, perPixel, pixels, limit) {
    const from = new Int32Array(pixels), to = new Int32Array(pixels);
    for (let i = 0; i < pixels; i++) {
      const a = Math.min(limit - 1, Math.max(0, Math.floor(start + i * perPixel)));
      const b = Math.min(limit, Math.max(a + 1, Math.floor(start + (i + 1) * perPixel)));
      from[i] = a;
      to[i] = b;
    }
    return { from, to };
  }

  function drawHeatmap(track, panel) {
    const g = geometry;
    const pixelsHigh = g.bottom - g.top;
    if (panel.width <= 0 || pixelsHigh <= 0 || rowCount === 0 || frameWidth === 0) return;
    const image = ctx.createImageData(panel.width, pixelsHigh);
    const pixels = image.data;
    const rows = blocks(view.r0, rowsPerPixel(), pixelsHigh, rowCount);
    const columns = blocks(view.c0, columnsPerPixel(panel), panel.width, frameWidth);
    const span = track.high - track.low;
    const cell = { total: 0, n: 0 };
    for (let y = 0; y < pixelsHigh; y++) {
      const line = y * panel.width * 4;
      if (y > 0 && rows.from[y] === rows.from[y - 1] && rows.to[y] === rows.to[y - 1]) {
        pixels.copyWithin(line, line - panel.width * 4, line);
        continue;
      }
      for (let x = 0; x < panel.width; x++) {
        track.range(rows.from[y], rows.to[y], columns.from[x], columns.to[x], cell);
        const total = cell.total, n = cell.n;
        const at = line + x * 4;
        let colour;
        if (n > 0) {
          const step = span > 0 ? Math.round(((total / n - track.low) / span) * 255) : 128;
          colour = ramp[Math.min(255, Math.max(0, step))];
        } else if (rows.to[y] - rows.from[y] === 1 && hasNotANumber(track, rows.from[y], columns.from[x], columns.to[x])) {
          colour = NOT_A_NUMBER;
        } else {
          colour = null;
        }
        if (colour === null) {
          pixels[at] = pixels[at + 1] = pixels[at + 2] = 255;
        } else {
          pixels[at] = colour[0];
          pixels[at + 1] = colour[1];
          pixels[at + 2] = colour[2];
        }
        pixels[at + 3] = 255;
      }
    }
    ctx.putImageData(image, panel.left, g.top);
  }

  function hasNotANumber(track, r, c0, c1) {
    for (let c = c0; c < c1; c++) {
      const v = valueAt(track, r, c);
      if (v !== undefined && Number.isNaN(v)) return true;
    }
    return false;
  }

  // The branches drawn last, for the clicks that zoom to a cluster.
  let drawnBranches = [];

  function drawTree() {
    const g = geometry;
    const thin = 1.5 * rowsPerPixel();  // a subtree of fewer rows is drawn as one branch
    ctx.lineWidth = Math.max(1, Math.round(g.ratio));
    drawnBranches = [];
    const line = (colour, x0, y0, x1, y1) => {
      ctx.strokeStyle = colour;
      ctx.beginPath();
      ctx.moveTo(x0, y0);
      ctx.lineTo(x1, y1);
      ctx.stroke();
    };
    const pending = view.node >= 0 ? [view.node] : roots.slice();
    while (pending.length > 0) {
      const p = pending.pop();
      if (lastRow[p] + 1 <= view.r0 || firstRow[p] >= view.r1) continue;
      const y = yOfRow(centre[p]);
      const x = xOfHeight(height[p]);
      if (p === view.node || parent[p] === -1) line(branchColour(p), x, y, x - 6 * g.ratio, y);
      if (isLeaf(p)) continue;
      if (lastRow[p] - firstRow[p] + 1 < thin) {
        // The tallest branch of the subtree stands for all of it.
        line(branchColour(p), xOfHeight(0), y, x, y);
        drawnBranches.push({ p, x0: xOfHeight(0), x1: x, y0: y - 2, y1: y + 2 });
        continue;
      }
      const ya = yOfRow(centre[ss1[p]]), yb = yOfRow(centre[ss2[p]]);
      line(branchColour(p), x, ya, x, yb);
      for (const child of [ss1[p], ss2[p]]) {
        line(branchColour(child), xOfHeight(height[child]), yOfRow(centre[child]), x, yOfRow(centre[child]));
        pending.push(child);
      }
      drawnBranches.push({ p, x0: x - 3 * g.ratio, x1: x + 3 * g.ratio, y0: Math.min(ya, yb), y1: Math.max(ya, yb) });
    }
  }

  function drawStripAndLabels() {
    const g = geometry;
    const pixelsHigh = g.bottom - g.top;
    const rows = blocks(view.r0, rowsPerPixel(), pixelsHigh, rowCount);
    for (let y = 0; y < pixelsHigh && rowCount > 0; y++) {
      ctx.fillStyle = clusterColour(clusterOf(leafOrder[rows.from[y]]));
      ctx.fillRect(g.stripLeft, g.top + y, g.stripRight - g.stripLeft, 1);
    }
    const rowPixels = 1 / rowsPerPixel();
    ctx.fillStyle = '#222';
    ctx.textBaseline = 'middle';
    if (rowPixels >= 9 * g.ratio) {
      ctx.font = `${Math.round(Math.min(rowPixels * 0.8, 13 * g.ratio))}px sans-serif`;
      for (let r = Math.floor(view.r0); r < Math.ceil(view.r1) && r < rowCount; r++) {
        ctx.fillText(identifiers[leafOrder[r]], g.labelLeft, yOfRow(r + 0.5), g.labelWidth);
      }
    } else {
      ctx.font = `${Math.round(11 * g.ratio)}px sans-serif`;
      const shown = Math.min(rowCount, Math.ceil(view.r1)) - Math.floor(view.r0);
      ctx.fillText(`${shown} rows`, g.labelLeft, (g.top + g.bottom) / 2, g.labelWidth);
    }
    if (found >= view.r0 && found < view.r1) {
      const y0 = yOfRow(found), y1 = Math.max(yOfRow(found + 1), y0 + 2);
      ctx.strokeStyle = '#e00000';
      ctx.lineWidth = Math.max(1, Math.round(g.ratio));
      ctx.strokeRect(g.stripRight + 1, y0 - 1, g.labelLeft - g.stripRight - 2, y1 - y0 + 2);
    }
  }

  function drawHeadings() {
    const g = geometry;
    ctx.fillStyle = '#222';
    ctx.textBaseline = 'alphabetic';
    ctx.font = `${Math.round(11 * g.ratio)}px sans-serif`;
    const first = frameStart + Math.floor(view.c0), last = frameStart + Math.ceil(view.c1) - 1;
    tracks.forEach((track, t) => {
      const panel = g.panels[t];
      ctx.textAlign = 'left';
      const scale = `${Number(track.low.toPrecision(4))} to ${Number(track.high.toPrecision(4))}`;
      ctx.fillText(`${track.name || `track ${t}`}  (colours ${scale})`, panel.left, g.top - 18 * g.ratio, panel.width);
      ctx.fillText(String(first), panel.left, g.top - 4 * g.ratio, panel.width / 2);
      ctx.textAlign = 'right';
      ctx.fillText(String(last), panel.left + panel.width, g.top - 4 * g.ratio, panel.width / 2);
    });
    ctx.textAlign = 'left';
    ctx.fillText('dendrogram', g.treeLeft, g.top - 4 * g.ratio);
  }

  let renders = 0, scheduled = false, lastRenderMs = 0;
  function render() {
    scheduled = false;
    const started = performance.now();
    layout();
    ctx.fillStyle = '#fff';
    ctx.fillRect(0, 0, geometry.width, geometry.height);
    tracks.forEach((track, t) => drawHeatmap(track, geometry.panels[t]));
    // Branches and labels of rows partly in view stay out of the headings.
    ctx.save();
    ctx.beginPath();
    ctx.rect(0, geometry.top, geometry.width, geometry.bottom - geometry.top);
    ctx.clip();
    drawTree();
    drawStripAndLabels();
    ctx.restore();
    drawHeadings();
    lastRenderMs = performance.now() - started;
    renders++;
  }
  function redraw() {
    if (!scheduled) {
      scheduled = true;
      requestAnimationFrame(render);
    }
  }

  // ---- Moving the view.
  function clampView(v) {
    const rows = Math.max(rowCount, 1), columns = Math.max(frameWidth, 1);
    const pixelsHigh = Math.max(1, geometry.bottom - geometry.top);
    const leastRows = Math.min(rows, Math.max(1, pixelsHigh / (48 * geometry.ratio)));
    let span = Math.min(rows, Math.max(leastRows, v.r1 - v.r0));
    v.r0 = Math.min(Math.max(0, v.r0), rows - span);
    v.r1 = v.r0 + span;
    span = Math.min(columns, Math.max(Math.min(columns, 4), v.c1 - v.c0));
    v.c0 = Math.min(Math.max(0, v.c0), columns - span);
    v.c1 = v.c0 + span;
    return v;
  }
  function zoomRows(factor, aroundRow) {
    const r0 = aroundRow - (aroundRow - view.r0) * factor, r1 = aroundRow + (view.r1 - aroundRow) * factor;
    view = clampView({ ...view, r0, r1 });
    redraw();
  }
  function zoomColumns(factor, aroundColumn) {
    const c0 = aroundColumn - (aroundColumn - view.c0) * factor, c1 = aroundColumn + (view.c1 - aroundColumn) * factor;
    view = clampView({ ...view, c0, c1 });
    redraw();
  }
  function panRows(rows) {
    view = clampView({ ...view, r0: view.r0 + rows, r1: view.r1 + rows });
    redraw();
  }
  function panColumns(columns) {
    view = clampView({ ...view, c0: view.c0 + columns, c1: view.c1 + columns });
    redraw();
  }
  function goTo(next) {
    trail.push(view);
    view = clampView(next);
    showTrail();
    redraw();
  }
  function zoomToCluster(p) {
    goTo({ r0: firstRow[p], r1: lastRow[p] + 1, c0: view.c0, c1: view.c1, node: p, hmax: height[p] > 0 ? height[p] : maxHeight });
  }
  function back(steps = 1) {
    if (trail.length === 0) return;
    for (let i = 0; i < steps && trail.length > 0; i++) view = trail.pop();
    view = clampView(view);
    showTrail();
    redraw();
  }

  // Everything in view, the trail forgotten.
  function home() {
    trail.length = 0;
    view = clampView(full());
    showTrail();
    redraw();
  }

  const breadcrumb = document.getElementById('breadcrumb');
  function showTrail() {
    breadcrumb.textContent = '';
    const views = trail.concat([view]);
    views.forEach((v, i) => {
      if (i > 0) breadcrumb.append(Object.assign(document.createElement('span'), { textContent: ' › ' }));
      const button = document.createElement('button');
      button.textContent = v.node >= 0 ? identifiers[v.node] : v.found !== undefined ? identifiers[leafOrder[v.found]] : 'all rows';
      button.disabled = i === views.length - 1;
      button.addEventListener('click', () => back(views.length - 1 - i));
      breadcrumb.append(button);
    });
  }

  // ---- What lies under the pointer.
  function panelAt(x) {
    return geometry.panels.findIndex((panel) => x >= panel.left && x < panel.left + panel.width);
  }
  function branchAt(x, y) {
    for (const b of drawnBranches) if (x >= b.x0 - 3 && x <= b.x1 + 3 && y >= b.y0 - 3 && y <= b.y1 + 3) return b.p;
    return -1;
  }
  const formatValue = (v) => (Number.isNaN(v) ? 'not a number' : String(Number(v.toPrecision(7))));

  function describe(x, y) {
    const g = geometry;
    if (y < g.top || y >= g.bottom || rowCount === 0) return '';
    if (x < g.stripLeft) {
      const p = branchAt(x, y);
      if (p < 0) return '';
      return `${identifiers[p]}: ${lastRow[p] - firstRow[p] + 1} rows, score ${formatValue(distance[p])}` +
        (mergeRank[p] < cut.kept ? `, in flat cluster ${clusterOf(p)}` : ', above the cut') + ' (click to zoom)';
    }
    const first = Math.min(rowCount - 1, Math.max(0, Math.floor(rowAtY(y))));
    const end = Math.min(rowCount, Math.max(first + 1, Math.floor(rowAtY(y + 1))));
    const p = leafOrder[first];
    const more = end - first > 1 ? ` and ${end - first - 1} more rows` : '';
    let text = `${identifiers[p]}${more} · cluster ${clusterOf(p)} of ${cut.count}`;
    const t = panelAt(x);
    if (t >= 0) {
      const panel = g.panels[t];
      const track = tracks[t];
      const column = Math.min(frameWidth - 1, Math.floor(view.c0 + (x - panel.left) * columnsPerPixel(panel)));
      text += ` · ${track.name || `track ${t}`} at position ${frameStart + column}: `;
      if (end - first > 1) {
        const cell = { total: 0, n: 0 };
        track.range(first, end, column, column + 1, cell);
        text += cell.n > 0 ? `mean ${formatValue(cell.total / cell.n)} of ${cell.n} values` : 'no value';
      } else {
        const v = valueAt(track, first, column);
        const k = column - rowStart[first];
        const own = rowMirrored[first] ? track.lengths[first] - 1 - k : k;
        text += v === undefined ? 'no value' : `value ${formatValue(v)} (value ${own} of its track)`;
      }
    }
    if (end - first === 1) text += rowMirrored[first] ? ' · mirrored' : ' · not mirrored';
    return text;
  }

  // ---- Pointer and keys.
  let drag = null;
  const pointer = (event) => {
    const box = canvas.getBoundingClientRect();
    return { x: (event.clientX - box.left) * geometry.ratio, y: (event.clientY - box.top) * geometry.ratio };
  };
  canvas.addEventListener('mousedown', (event) => {
    const at = pointer(event);
    drag = { x: at.x, y: at.y, moved: false, panel: panelAt(at.x) };
  });
  window.addEventListener('mouseup', (event) => {
    if (drag && !drag.moved) {
      const at = pointer(event);
      const p = at.x < geometry.stripLeft ? branchAt(at.x, at.y) : -1;
      if (p >= 0) zoomToCluster(p);
    }
    drag = null;
  });
  canvas.addEventListener('mousemove', (event) => {
    const at = pointer(event);
    if (drag) {
      const dx = at.x - drag.x, dy = at.y - drag.y;
      if (Math.abs(dx) + Math.abs(dy) >= 3) drag.moved = true;
      if (drag.moved) {
        panRows(-dy * rowsPerPixel());
        if (drag.panel >= 0) panColumns(-dx * columnsPerPixel(geometry.panels[drag.panel]));
        drag.x = at.x;
        drag.y = at.y;
      }
      return;
    }
    hoverInfo.textContent = describe(at.x, at.y) || 'Point at a row for its details.';
  });
  canvas.addEventListener('wheel', (event) => {
    event.preventDefault();
    const at = pointer(event);
    const delta = event.deltaY || event.deltaX;
    const factor = Math.exp(Math.max(-5, Math.min(5, delta * 0.002)));
    const t = panelAt(at.x);
    if (event.shiftKey && t >= 0) {
      zoomColumns(factor, view.c0 + (at.x - geometry.panels[t].left) * columnsPerPixel(geometry.panels[t]));
    } else {
      zoomRows(factor, rowAtY(at.y));
    }
  }, { passive: false });
  window.addEventListener('keydown', (event) => {
    if (event.target instanceof HTMLInputElement || event.target instanceof HTMLSelectElement) return;
    const rows = view.r1 - view.r0, columns = view.c1 - view.c0;
    const middleRow = (view.r0 + view.r1) / 2, middleColumn = (view.c0 + view.c1) / 2;
    const actions = {
      '+': () => zoomRows(0.5, middleRow), '=': () => zoomRows(0.5, middleRow), '-': () => zoomRows(2, middleRow),
      ']': () => zoomColumns(0.5, middleColumn), '[': () => zoomColumns(2, middleColumn),
      ArrowUp: () => panRows(-rows * 0.1), ArrowDown: () => panRows(rows * 0.1),
      PageUp: () => panRows(-rows * 0.9), PageDown: () => panRows(rows * 0.9),
      ArrowLeft: () => panColumns(-columns * 0.1), ArrowRight: () => panColumns(columns * 0.1),
      Home: home, Backspace: () => back(), Escape: () => back(),
    };
    const action = actions[event.key];
    if (action) {
      event.preventDefault();
      action();
    }
  });
  window.addEventListener('resize', redraw);

  // ---- The cut control.
  const cutMode = document.getElementById('cut-mode');
  const cutValue = document.getElementById('cut-value');
  const cutMessage = document.getElementById('cut-message');
  function readCut() {
    const text = cutValue.value.trim();
    const number = Number(text);
    const kept = text === '' ? 'give a value' : cutMode.value === 'k' ? keptForCount(number) : keptForScore(number);
    if (typeof kept === 'string') {
      cutMessage.textContent = kept;
      cutMessage.className = 'wrong';
      return;
    }
    applyCut(kept);
    cutMessage.textContent = `${cut.count} clusters`;
    cutMessage.className = '';
    redraw();
  }
  cutValue.addEventListener('change', readCut);
  cutValue.addEventListener('keydown', (event) => { if (event.key === 'Enter') readCut(); });
  cutMode.addEventListener('change', readCut);

  // ---- The search.
  const search = document.getElementById('search');
  const searchResult = document.getElementById('search-result');
  let matches = [], matchIndex = -1, matchedText = null;
  function findNext() {
    const text = search.value.trim();
    if (text !== matchedText) {
      matchedText = text;
      const lower = text.toLowerCase();
      const exact = [], partial = [];
      for (let r = 0; r < rowCount && text !== ''; r++) {
        const id = identifiers[leafOrder[r]];
        if (id === text) exact.push(r);
        else if (id.toLowerCase().includes(lower)) partial.push(r);
      }
      matches = exact.concat(partial);
      matchIndex = -1;
    }
    if (matches.length === 0) {
      searchResult.textContent = text === '' ? '' : 'no match';
      return;
    }
    matchIndex = (matchIndex + 1) % matches.length;
    found = matches[matchIndex];
    searchResult.textContent = `${matchIndex + 1} of ${matches.length}: ${identifiers[leafOrder[found]]}`;
    const span = Math.min(rowCount, 40);
    goTo({ r0: found + 0.5 - span / 2, r1: found + 0.5 + span / 2, c0: view.c0, c1: view.c1, node: -1, hmax: maxHeight, found });
  }
  search.addEventListener('keydown', (event) => { if (event.key === 'Enter') findNext(); });

  // ---- Start: the title, a first cut of a few clusters, everything in view.
  document.getElementById('title').textContent = decodeText(raw.title);
  cutValue.value = String(Math.min(rowCount, Math.max(fewestClusters, Math.min(4, rowCount))));
  if (rowCount > 0) readCut(); else applyCut(merges);
  showTrail();
  render();

  // What the browser tests read: the view, the geometry and the flat clusters.
  window.alignclusterViewer = {
    view: () => ({ ...view }),
    geometry: () => JSON.parse(JSON.stringify(geometry)),
    rowCount,
    frameStart,
    frameWidth,
    renders: () => renders,
    pending: () => scheduled,
    lastRenderMs: () => lastRenderMs,
    rowOfIdentifier: (id) => rowOf[identifiers.indexOf(id)],
    visibleIdentifiers: () => {
      const list = [];
      for (let r = Math.floor(view.r0); r < Math.ceil(view.r1) && r < rowCount; r++) list.push(identifiers[leafOrder[r]]);
      return list;
    },
    flatClusters: () => leafPositions.map((p) => ({ identifier: identifiers[p], cluster: clusterOf(p) })),
    clusterColour,
    roots: () => roots.slice(),
    children: (p) => [ss1[p], ss2[p]],
    clusterAt: (identifier) => {
      for (const p of clusterPositions) if (identifiers[p] === identifier) return p;
      return -1;
    },
    branchPoint: (p) => ({ x: xOfHeight(height[p]) / geometry.ratio, y: (yOfRow(centre[ss1[p]]) + yOfRow(centre[ss2[p]])) / 2 / geometry.ratio }),
  };
})();
