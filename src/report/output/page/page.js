// quorvex-report's page: the plots and the instances table drawn from the
// runs embedded once in the page. Everything the page shows without
// JavaScript (summary, families, the static cactus) is in the HTML already.
(function () {
  'use strict';
  document.documentElement.classList.add('js');  // shows the interactive parts before they are drawn into
  const data = JSON.parse(document.getElementById('quorvex-data').textContent);
  const campaigns = data.campaigns;
  const n = data.instances.length;
  const C = campaigns.length;
  const STATUS = data.statuses;  // codes index this; -1: no log
  const SAT = 0, UNSAT = 1;
  const solvedCode = (s) => s === SAT || s === UNSAT;
  const VBS = C;  // the virtual best solver's index among the plotted sides
  // Two times a tie, by scoring/faster.hpp's rule: at most the resolution (--resolution), or 1 % of the larger, apart.
  const tied = (a, b) => Math.abs(a - b) <= Math.max(data.resolution, 0.01 * Math.max(a, b)) * (1 + 1e-12);

  // The data comes packed (see page.cpp): unpacked once into typed columns.
  // A run's character gives its status (or none), its check and the answer it claims.
  (function unpack() {
    const value = new Int8Array(128);
    for (let j = 0; j < data.codes.length; ++j) value[data.codes.charCodeAt(j)] = j;
    const runLengths = (pairs) => {
      const out = new Int32Array(n);
      for (let j = 0, at = 0; j < pairs.length; j += 2) { out.fill(pairs[j], at, at + pairs[j + 1]); at += pairs[j + 1]; }
      return out;
    };
    data.status = []; data.check = []; data.claim = [];
    for (let k = 0; k < C; ++k) {
      const codes = data.runs[k], status = new Int8Array(n), check = new Int8Array(n), claim = new Int8Array(n);
      for (let i = 0; i < n; ++i) {
        const v = value[codes.charCodeAt(i)];
        status[i] = v % 7 - 1; check[i] = ((v / 7) | 0) % 3; claim[i] = (v / 21) | 0;
      }
      data.status.push(status); data.check.push(check); data.claim.push(claim);
      // Times: -1 where the run states none.
      const times = data.time[k], time = new Array(n);
      for (let i = 0; i < n; ++i) time[i] = times[i] < 0 ? null : times[i];
      data.time[k] = time;
      data.log[k] = runLengths(data.log[k]);
      data.solver[k] = runLengths(data.solver[k]);
      data.reason[k] = runLengths(data.reason[k]);
      data.certs[k] = runLengths(data.certs[k]);
    }
    for (const field of data.fields) field.runs = field.runs.map(runLengths);
    if (!data.checked) data.check = [];
  })();
  // A run's log as the report names it, from its shape around the instance's name.
  const logName = (k, i) => {
    const shape = data.shapes[data.log[k][i]];
    return typeof shape === 'string' ? shape : shape[0] + data.instances[i] + shape[1];
  };
  // An answer a model or the metadata disproves: shown as answered, marked, and scored as unsolved.
  const wrong = (k, i) => data.check.length > 0 && data.check[k][i] === 2;
  // An answer a verified model or proof backs; one --certified leaves unsolved, its status kept.
  const certifiedRun = (k, i) => data.certs[k][i] === 1;
  const uncertified = (k, i) => data.certs[k][i] === 2;
  const UNSOLVED = STATUS.length;  // statusText's 'unsolved'

  // Okabe-Ito first (colour-blind safe), then other hues well apart.
  const PALETTE = ['#0072B2', '#D55E00', '#009E73', '#CC79A7', '#E69F00', '#56B4E9', '#8C6D1F', '#555555',
                   '#7B3294', '#1B9E77', '#E7298A', '#A6761D'];
  const colour = (i) => PALETTE[i % PALETTE.length];
  // A line's dash and marker change with each round of the palette, so that no
  // two of the first 48 lines share colour and dash, and markers tell them apart further.
  const DASHES = [[], [8, 4], [2, 3], [10, 3, 2, 3]];
  const MARKERS = ['circle', 'rect', 'triangle', 'rectRot', 'crossRot', 'star', 'cross'];
  const lineStyle = (k) => ({colour: colour(k), dash: DASHES[Math.floor(k / PALETTE.length) % DASHES.length],
                             marker: MARKERS[(k + Math.floor(k / PALETTE.length)) % MARKERS.length]});

  const fmt = (t) => t === null || t === undefined ? '\u2014' : t >= 1000 ? t.toFixed(1) : t.toFixed(2);
  const esc = (s) => String(s).replace(/[&<>"']/g, (c) => ({'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;'}[c]));

  // A side's run of instance i: time (solved or not), status code, log link.
  const side = {
    time: (k, i) => k === VBS ? (data.best[i] >= 0 ? data.time[data.best[i]][i] : null) : data.time[k][i],
    // The VBS's answer that no run solves (uncertified under --certified) is unsolved too.
    status: (k, i) => k === VBS ? (data.best[i] < 0 && solvedCode(data.vbsStatus[i]) ? UNSOLVED : data.vbsStatus[i])
                    : wrong(k, i) || uncertified(k, i) ? UNSOLVED : data.status[k][i],
    label: (k) => k === VBS ? 'VBS' : campaigns[k].label,
  };
  // A run's log: its link (null where the campaign could not be found) and
  // its name. An archive's member is named with its archive, which the link
  // opens, as a browser cannot open a member; a log whose name is not UTF-8
  // is linked by its bytes, which the data gives; of a campaign whose links
  // are listed (an earlier report's runs), only the runs listed have one.
  function logOf(k, i) {
    if (k === VBS) k = data.best[i];
    if (k < 0 || data.status[k][i] < 0) return null;
    const c = campaigns[k], name = logName(k, i);
    if (c.archive !== undefined) {
      const member = name.startsWith(c.archive + ':') ? name.slice(c.archive.length + 1) : name;
      return {href: c.base, name: member + ' in ' + c.archive};
    }
    const bytes = c.hrefs !== undefined ? c.hrefs[i] : undefined;
    if (c.listed && bytes === undefined) return {href: null, name};
    const path = bytes !== undefined ? bytes : name.split('/').map(encodeURIComponent).join('/');
    return {href: c.base === null ? null : c.base + path, name};
  }
  const solvedTime = (k, i) => solvedCode(side.status(k, i)) ? side.time(k, i) : null;
  // Per run whether it solves, per instance how many campaigns solve it, have
  // a log of it and answer it wrong: what the filters and the summary count, made once.
  const right = [], solvers = new Int32Array(n), logs = new Int32Array(n), wrongs = new Int32Array(n);
  const certs = new Int32Array(n);  // campaigns whose answer of it is certified
  for (let k = 0; k < C; ++k) {
    const r = new Uint8Array(n), status = data.status[k];
    for (let i = 0; i < n; ++i) {
      if (status[i] < 0) continue;
      ++logs[i];
      if (wrong(k, i)) ++wrongs[i];
      else if (solvedCode(status[i]) && !uncertified(k, i)) { r[i] = 1; ++solvers[i]; }
      if (certifiedRun(k, i)) ++certs[i];
    }
    right.push(r);
  }

  const state = window.quorvex = {rendered: null, charts: {}, view: null};

  // ---- the view kept in the URL's fragment, so that a link shows what its
  // sender saw: sort, filters, the scatter's pair, the cactus's lines ----
  // A fragment without '=' is a section's anchor and leaves the view as it is;
  // a part that does not decode (a stray '%') is left out, the others apply.
  const defaults = {sort: 'rank', up: '1', fam: '', st: '', q: '', x: '', y: '', hide: '', top: '', cq: '', show: '', by: '', iup: '1'};
  const view = Object.assign({}, defaults);
  (function readFragment() {
    const hash = location.hash.slice(1);
    if (!hash.includes('=')) return;
    for (const part of hash.split('&')) {
      const at = part.indexOf('=');
      if (at < 0) continue;
      let key, value;
      try {
        key = decodeURIComponent(part.slice(0, at));
        value = decodeURIComponent(part.slice(at + 1));
      } catch (error) { continue; }  // a URIError
      if (Object.prototype.hasOwnProperty.call(view, key)) view[key] = value;
    }
  })();
  function keep(changes) {
    Object.assign(view, changes);
    const parts = [];
    for (const key of Object.keys(view))
      if (view[key] !== defaults[key]) parts.push(key + '=' + encodeURIComponent(view[key]));
    // A section's anchor stays while the view is the default one.
    const fragment = parts.join('&'), current = location.hash.slice(1);
    if (fragment === current || (fragment === '' && !current.includes('='))) return;
    const url = location.pathname + location.search + (fragment ? '#' + fragment : '');
    try { history.replaceState(null, '', url); } catch (error) { /* a file: URL some browsers refuse: the view stays unkept */ }
  }
  state.keep = keep;
  state.viewState = view;
  // The sections' links scroll without replacing the view's fragment.
  document.querySelectorAll('nav a[href^="#"]').forEach((a) => a.addEventListener('click', (event) => {
    const target = document.getElementById(a.getAttribute('href').slice(1));
    if (!target) return;
    event.preventDefault();
    target.scrollIntoView();
  }));

  // The campaigns' ranking: the report's, else by solved and mean PAR-2 as
  // the summary has them; rank[k] is 1 for the best.
  const ranked = data.ranking.length > 0 ? data.ranking.map((r) => r.c) : null;
  const rankOf = new Map(data.ranking.map((r) => [r.c, r]));
  const rankPlace = new Int32Array(C + 1);  // a campaign's place in the ranking, looked up in sorts
  if (ranked !== null) ranked.forEach((k, j) => { rankPlace[k] = j; });
  // Timed: a campaign whose solved runs all state a time, so that its runs can be placed on a time axis.
  const timed = (k) => data.summary[k] !== undefined && data.summary[k].untimed === 0 && data.summary[k].solved > 0;
  const byRank = ranked !== null ? ranked.slice()
    : campaigns.map((c, k) => k).sort((a, b) => (data.summary[b] ? data.summary[b].solved : 0) - (data.summary[a] ? data.summary[a].solved : 0) ||
                                                ((data.summary[a] && data.summary[a].par2Mean !== null ? data.summary[a].par2Mean : Infinity) -
                                                 (data.summary[b] && data.summary[b].par2Mean !== null ? data.summary[b].par2Mean : Infinity)) || a - b);
  state.byRank = byRank;

  // ---- the summary: the report's rows in rank order, or recomputed by the
  // summary's rules over the instances a filter keeps ----
  const summary = (function () {
    const table = document.getElementById('summary-table');
    const body = table.tBodies[0];
    const heads = table.tHead.rows[0].cells;
    const note = document.getElementById('summary-filtered');
    const FIELD = STATUS.map((s) => s.toLowerCase());  // a status's count in a row
    const FIELDS = ['instances', 'solved', 'sat', 'unsat', 'unknown', 'timeout', 'memout', 'error', 'missing', 'untimed',
                    'unique', 'disagreements', 'wrong', 'fastest', 'certified'];
    // The table's columns as the report lays them out (page.cpp): key, form,
    // and where more is better (1) or less (-1), the columns whose best is marked.
    const COLUMNS = data.summaryColumns;
    const FORM = new Map(COLUMNS.map((c) => [c.key, c.form]));
    const BEST = {};
    for (const c of COLUMNS) if (c.best) BEST[c.key] = c.best;
    const full = data.summary.map((row, k) => Object.assign({k, vbs: k === VBS, rank: rankOf.get(k)}, row));
    let rows = full, filtered = false;

    // One side's row over the instances in subset, as scoring/summary.cpp makes it.
    function recount(subset) {
      const out = [];
      for (let k = 0; k <= C; ++k) {
        const row = {k, vbs: k === VBS, solvedTime: 0, par2: null};
        for (const f of FIELDS) row[f] = 0;
        // Not measured where nothing could certify an answer, as in summary.csv.
        if (data.summary[k].certified === null) row.certified = null;
        const limit = k === VBS ? data.limit : campaigns[k].limit;
        const times = k === VBS ? null : data.time[k], status = k === VBS ? data.vbsStatus : data.status[k];
        const check = k === VBS || data.check.length === 0 ? null : data.check[k], claim = k === VBS ? null : data.claim[k];
        if (limit !== null && limit !== undefined) row.par2 = 0;
        for (let j = 0; j < subset.length; ++j) {
          const i = subset[j];
          ++row.instances;
          const raw = status[i];
          const disagreed = data.claims[i] === 3;
          let solved = false;
          if (raw < 0) ++row.missing;
          else if (k === VBS ? raw === UNSOLVED : check !== null && check[i] === 2) ++row.wrong;
          else {
            ++row[FIELD[raw]];
            solved = solvedCode(raw) && (k === VBS ? data.best[i] >= 0 : !uncertified(k, i));
            if (row.certified !== null && (k === VBS ? certs[i] > 0 : certifiedRun(k, i))) ++row.certified;
          }
          const t = k === VBS ? (data.best[i] >= 0 ? data.time[data.best[i]][i] : null) : times[i];
          if (solved) {
            ++row.solved;
            if (t === null) ++row.untimed; else row.solvedTime += t;
          }
          if (row.par2 !== null) row.par2 += solved ? (t === null ? 0 : t) : data.par * limit;
          if (k === VBS) {
            if (data.best[i] >= 0) ++row.fastest;
            if (solvers[i] === 1) ++row.unique;
            if (disagreed) ++row.disagreements;
            continue;
          }
          if (raw < 0) continue;
          if (solvers[i] === 1 && solved) ++row.unique;
          if (disagreed && claim[i] > 0) ++row.disagreements;
          // The VBS's run, and every solved time tied with it, is credited.
          const best = data.best[i] >= 0 ? data.time[data.best[i]][i] : null;
          if (data.best[i] === k || (solved && t !== null && best !== null && tied(t, best))) ++row.fastest;
        }
        if (row.untimed > 0) { row.par2 = null; row.solvedTime = null; }
        row.par2Mean = row.par2 !== null && row.instances > 0 ? row.par2 / row.instances : null;
        out.push(row);
      }
      // Ranked as the report ranks, on these instances' points alone: mean PAR-K, then solved; or
      // (--rank-by solved) solved, then the mean time of the solved runs, one without a time after.
      const solvedMean = (r) => r.solvedTime === null || r.solved === 0 ? null : r.solvedTime / r.solved;
      const bySolved = data.rankBy === 'solved';
      const order = out.filter((r) => !r.vbs).sort(bySolved
        ? (a, b) => b.solved - a.solved || (solvedMean(a) === null) - (solvedMean(b) === null) ||
          (solvedMean(a) !== null && solvedMean(a) - solvedMean(b)) || a.k - b.k
        : (a, b) => (a.par2Mean === null) - (b.par2Mean === null) || (a.par2Mean !== null && a.par2Mean - b.par2Mean) ||
          b.solved - a.solved || a.k - b.k);
      // Without a PAR-K where others have one, a campaign is not ranked (as the report leaves it).
      const scored = !bySolved && order.length > 0 && order[0].par2Mean !== null;
      order.forEach((r, j) => { r.rank = scored && r.par2Mean === null ? {rank: 0, unranked: 'no PAR-' + data.par + ' on these instances'} : {rank: j + 1}; });
      return out;
    }

    const value = (row, col) => FORM.get(col) === 'rank' ? (row.rank && row.rank.rank ? row.rank.rank : null)
                              : FORM.get(col) === 'label' ? side.label(row.k) : row[col] === undefined ? null : row[col];
    const small = (text, title) => '<small class="ci"' + (title ? ' title="' + title + '"' : '') + '>' + text + '</small>';
    const range = (r, f) => r ? small('[' + f(r[0]) + ', ' + f(r[1]) + ']', '95 % interval of the bootstrap') : '';
    function render() {
      const shown = rows.filter((r) => !r.vbs), vbs = rows.filter((r) => r.vbs);
      const sign = view.up === '1' ? 1 : -1;
      shown.sort((a, b) => {
        const x = value(a, view.sort), y = value(b, view.sort);
        if ((x === null) !== (y === null)) return x === null ? 1 : -1;  // empty cells last either way
        const c = x === null ? 0 : typeof x === 'string' ? x.localeCompare(y) : x - y;
        return sign * c || (ranked !== null && !filtered ? rankPlace[a.k] - rankPlace[b.k] : 0) || a.k - b.k;
      });
      const best = {};
      for (const col of Object.keys(BEST)) {
        let b = null;
        for (const r of shown) {
          const v = r[col];
          if (v === null || v === undefined || (BEST[col] > 0 && v === 0)) continue;  // a count of 0 is nobody's best
          if (b === null || BEST[col] * (v - b) > 0) b = v;
        }
        best[col] = b;
      }
      const td = (row, col, text, title) => '<td' + (!row.vbs && best[col] !== undefined && best[col] !== null && row[col] === best[col]
        ? ' class="top"' : '') + (title ? ' title="' + esc(title) + '"' : '') + '>' + text + '</td>';
      const alert = (v, why) => '<td' + (v > 0 ? ' class="alert" title="' + why + '"' : '') + '>' + v + '</td>';
      const present = (v) => v !== null && v !== undefined;
      // One cell by its column's form; r is the row's ranking, full whether its intervals hold (no filter).
      const cell = (row, c, r, full) => {
        switch (c.form) {
          case 'rank': {
            let rank = row.vbs || !r || !r.rank ? (row.vbs ? '' : '\u2014') : String(r.rank);
            // A campaign without a score where others have one has no place: why, on hover.
            let rankTitle = r && !r.rank && r.unranked ? 'unranked: ' + r.unranked : '';
            if (full && r.distinguishable === 0) { rank += '<span class="same">\u2248</span>'; rankTitle = 'not told apart from the first'; }
            if (full && present(r.rankLow)) rank += small(r.rankLow + '\u2013' + r.rankHigh);
            if (full && present(r.firstShare))
              rankTitle = 'first in ' + (100 * r.firstShare).toFixed(2) + ' % of the resamples' + (rankTitle ? '; ' + rankTitle : '');
            return '<td' + (rankTitle ? ' title="' + rankTitle + '"' : '') + '>' + rank + '</td>';
          }
          case 'label': {
            const label = esc(side.label(row.k));
            return '<td class="text label" title="' + label + '">' + label + '</td>';
          }
          case 'count': return td(row, c.key, (present(row[c.key]) ? row[c.key] : '\u2014') + (full && c.range ? range(r[c.range], String) : ''));
          case 'seconds':
            return td(row, c.key, fmt(row[c.key]) + (full && c.range ? range(r[c.range], fmt) : ''),
                      c.total && present(row[c.total]) ? c.totalText + ' ' + fmt(row[c.total]) + ' s' : '');
          case 'alert': return alert(row[c.key], c.why);
          default: return '<td></td>';
        }
      };
      const html = shown.concat(vbs).map((row) => {
        const r = row.rank, full = !filtered && r !== undefined;
        return '<tr' + (row.vbs ? ' class="vbs"' : '') + ' data-k="' + row.k + '">' +
          COLUMNS.map((c) => cell(row, c, r, full)).join('') + '</tr>';
      }).join('');
      body.innerHTML = html;
      for (const th of heads) {
        th.removeAttribute('aria-sort');
        if (th.dataset.col === view.sort) th.setAttribute('aria-sort', view.up === '1' ? 'ascending' : 'descending');
      }
    }
    for (const th of heads) {
      th.classList.add('sortable');
      th.addEventListener('click', () => {
        const col = th.dataset.col;
        keep({up: view.sort === col && view.up === '1' ? '0' : '1', sort: col});
        render();
      });
    }
    // subset: the instances a filter keeps, or null for all of them; what: the filter in words.
    function show(subset, what) {
      filtered = subset !== null;
      rows = filtered ? recount(subset) : full;
      note.hidden = !filtered;
      if (filtered)
        note.textContent = 'Filtered: ' + what + ', ' + subset.length + ' of ' + n +
          ' instances; ranks by these instances\u2019 ' + (data.rankBy === 'solved' ? 'solved count, then mean time solved'
            : 'mean PAR-' + data.par) + ', without intervals.';
      render();
    }
    state.summaryRows = () => rows;
    return {show};
  })();

  // ---- sortable static tables (families): click a heading ----
  function sortableTable(table) {
    const heads = table.tHead.rows[0].cells;
    let by = -1, up = true;
    for (let col = 0; col < heads.length; ++col) {
      heads[col].classList.add('sortable');
      heads[col].addEventListener('click', () => {
        up = by === col ? !up : true;
        by = col;
        const body = table.tBodies[0];
        const rows = Array.from(body.rows);
        const pinned = rows.filter((r) => r.classList.contains('vbs'));
        const key = (r) => {
          const cell = r.cells[col];
          const v = cell.dataset.v !== undefined ? cell.dataset.v : cell.textContent;
          const x = Number(v);
          return v !== '' && !isNaN(x) ? x : v;
        };
        const moved = rows.filter((r) => !r.classList.contains('vbs'));
        moved.sort((a, b) => {
          const x = key(a), y = key(b);
          const empty = (v) => v === '' || v === '\u2014';
          if (empty(x) !== empty(y)) return empty(x) ? 1 : -1;  // empty cells last either way
          const c = typeof x === 'number' && typeof y === 'number' ? x - y : String(x).localeCompare(String(y));
          return up ? c : -c;
        });
        for (const r of moved.concat(pinned)) body.appendChild(r);
        for (const h of heads) h.removeAttribute('aria-sort');
        heads[col].setAttribute('aria-sort', up ? 'ascending' : 'descending');
      });
    }
  }
  document.querySelectorAll('table.sortable-table').forEach(sortableTable);

  // ---- plots ----
  let largest = 0, smallest = 0;
  for (let k = 0; k < C; ++k)
    for (let i = 0; i < n; ++i) {
      const t = solvedCode(side.status(k, i)) ? data.time[k][i] : null;
      if (t !== null) {
        largest = Math.max(largest, t);
        if (t > 0 && (smallest === 0 || t < smallest)) smallest = t;
      }
    }
  const low = smallest > 0 ? Math.max(0.001, Math.pow(10, Math.floor(Math.log10(smallest * 0.9)))) : 0.1;
  let border = data.limit ? Math.max(data.limit, largest) : largest > 0 ? 2 * largest : 1;
  if (border <= low) border = low * 10;

  const Chart = window.Chart;
  Chart.defaults.font.family = getComputedStyle(document.body).fontFamily;
  Chart.defaults.color = '#1d232b';
  // Log axes labelled at the powers of ten only.
  const decade = (v) => {
    const l = Math.log10(v);
    return Math.abs(l - Math.round(l)) < 1e-9 ? String(Number(v.toPrecision(1))) : '';
  };
  const logTicks = {callback: decade, maxRotation: 0, autoSkip: false};
  const common = {animation: false, responsive: true, maintainAspectRatio: false, parsing: false, normalized: true};

  // A cactus line per campaign and the VBS: each side's solved times in order, against their count.
  function cactusDatasets() {
    const datasets = [];
    for (let k = 0; k <= C; ++k) {
      const times = [];
      for (let i = 0; i < n; ++i) {
        const t = solvedTime(k, i);
        if (t !== null) times.push(t);
      }
      times.sort((a, b) => a - b);
      const points = new Array(times.length);
      for (let j = 0; j < times.length; ++j) points[j] = {x: j + 1, y: Math.max(times[j], low)};
      const style = k === VBS ? {colour: '#111', dash: [6, 4], marker: 'line'} : lineStyle(k);
      datasets.push({
        label: side.label(k), data: points, borderColor: style.colour, backgroundColor: style.colour,
        borderWidth: k === VBS ? 2.5 : 1.6, borderDash: style.dash, pointStyle: style.marker, pointRadius: 0,
        pointHoverRadius: 4, pointHitRadius: 4, stepped: false, marker: k === VBS ? null : style.marker,
      });
    }
    return datasets;
  }

  // A few markers along each line, drawn once the lines are, each line's
  // placed apart from the others' so that they do not sit on each other:
  // per-point options would cost as much as the lines.
  const cactusMarkers = {
    id: 'markers',
    afterDatasetsDraw(chart) {
      const ctx = chart.ctx;
      chart.data.datasets.forEach((d, k) => {
        if (!d.marker || !chart.isDatasetVisible(k)) return;
        const points = chart.getDatasetMeta(k).data;
        if (points.length === 0) return;
        const step = Math.max(1, Math.floor(points.length / 7));
        ctx.save();
        ctx.fillStyle = ctx.strokeStyle = d.borderColor;
        ctx.lineWidth = 1.2;
        for (let j = Math.floor(step * ((k * 0.37) % 1)); j < points.length; j += step)
          Chart.helpers.drawPoint(ctx, {pointStyle: d.marker, radius: 3.5, rotation: 0, borderWidth: 1.2}, points[j].x, points[j].y);
        ctx.restore();
      });
    },
  };

  function cactusChart(canvas, datasets, logarithmic) {
    return new Chart(canvas, {
      type: 'line',
      plugins: [cactusMarkers],
      data: {datasets},
      options: Object.assign({}, common, {
        interaction: {mode: 'nearest', intersect: false, axis: 'xy'},
        scales: {
          x: {type: 'linear', min: 0, title: {display: true, text: 'instances solved'}},
          y: {type: logarithmic ? 'logarithmic' : 'linear', min: logarithmic ? low : 0,
              ticks: logarithmic ? logTicks : {},
              max: data.limit || undefined, title: {display: true, text: data.clock + ' (s)'}},
        },
        plugins: {
          decimation: {enabled: true, algorithm: 'lttb', samples: 600},
          legend: {display: false},  // the page's own, below, draws each line's dash and marker
          tooltip: {callbacks: {label: (c) => c.dataset.label + ': ' + c.parsed.x + ' solved within ' + fmt(c.parsed.y) + ' s'}},
        },
      }),
    });
  }

  // A legend entry's sample, drawn as its line is: colour, dash, marker.
  function legendSample(d) {
    const c = esc(d.borderColor), dash = d.borderDash.join(' ');
    const m = d.marker, x = 17, y = 6, r = 3.5;
    const shape = !m ? ''
      : m === 'circle' ? '<circle cx="17" cy="6" r="3.5" fill="' + c + '"/>'
      : m === 'rect' ? '<rect x="13.5" y="2.5" width="7" height="7" fill="' + c + '"/>'
      : m === 'rectRot' ? '<path d="M17 1.5L21.5 6L17 10.5L12.5 6Z" fill="' + c + '"/>'
      : m === 'triangle' ? '<path d="M17 1.5L21 10H13Z" fill="' + c + '"/>'
      : m === 'star' ? '<path d="M' + (x - r) + ' ' + y + 'H' + (x + r) + 'M' + x + ' ' + (y - r) + 'V' + (y + r) + 'M14.5 3.5L19.5 8.5M19.5 3.5L14.5 8.5" stroke="' + c + '" stroke-width="1.3"/>'
      : m === 'cross' ? '<path d="M' + (x - r) + ' ' + y + 'H' + (x + r) + 'M' + x + ' ' + (y - r) + 'V' + (y + r) + '" stroke="' + c + '" stroke-width="1.6"/>'
      : '<path d="M14.5 3.5L19.5 8.5M19.5 3.5L14.5 8.5" stroke="' + c + '" stroke-width="1.6"/>';
    return '<svg width="34" height="12" aria-hidden="true"><line x1="1" y1="6" x2="33" y2="6" stroke="' + c + '" stroke-width="' +
           d.borderWidth + '"' + (dash ? ' stroke-dasharray="' + dash + '"' : '') + '/>' + shape + '</svg>';
  }

  // Campaigns by rank, any the ranking leaves out after them, the VBS last.
  const legendOrder = (() => { const inRank = new Set(byRank); return byRank.concat([...Array(C).keys()].filter((k) => !inRank.has(k)), [VBS]); })();
  // The legend: a button per line chosen, in rank order with the VBS last,
  // its sample drawn as the line is; a click hides or shows the line.
  function legendHtml(datasets, picked, hidden) {
    return legendOrder.filter((k) => picked.has(k)).map((k) =>
      '<button type="button" data-k="' + k + '" aria-pressed="' + !hidden.has(k) + '"' + (hidden.has(k) ? ' class="off"' : '') +
      ' title="' + esc(datasets[k].label) + '">' + legendSample(datasets[k]) + '<span>' + esc(datasets[k].label) + '</span></button>').join('');
  }

  // The cactus's lines chosen: the best by rank (top a count or 'all'), or
  // those whose label holds needle; those shown by hand; and the VBS.
  function chosenLines(top, needle, extra) {
    const out = new Set([VBS]);
    if (needle) campaigns.forEach((c, k) => { if (c.label.toLowerCase().includes(needle)) out.add(k); });
    else byRank.slice(0, top === 'all' ? C : Number(top)).forEach((k) => out.add(k));
    for (const k of extra) out.add(k);
    return out;
  }

  function cactus() {
    const canvas = document.getElementById('cactus-chart');
    const datasets = cactusDatasets();
    const log = document.getElementById('cactus-log');
    const top = document.getElementById('cactus-top'), search = document.getElementById('cactus-search');
    const all = document.getElementById('cactus-all'), info = document.getElementById('cactus-info');
    for (const count of [5, 10, 20]) if (count < C) top.add(new Option('best ' + count + ' by rank', String(count)));
    top.add(new Option('all ' + C, 'all'));
    const fallbackTop = C > 10 ? '10' : 'all';
    top.value = view.top !== '' && [...top.options].some((o) => o.value === view.top) ? view.top : fallbackTop;
    search.value = view.cq;
    const indices = (text) => new Set(text === '' ? [] : text.split(',').map(Number).filter((k) => k >= 0 && k <= C));
    let hidden = indices(view.hide), extra = indices(view.show);
    const chosen = () => chosenLines(top.value, search.value.trim().toLowerCase(), extra);
    let picked = chosen();
    // Hidden from the start, so that the chart is drawn once with the lines it shows.
    datasets.forEach((d, k) => { d.hidden = !picked.has(k) || hidden.has(k); });
    const chart = cactusChart(canvas, datasets, log.checked);
    const legend = document.getElementById('cactus-legend');
    legend.addEventListener('click', (event) => {
      const button = event.target.closest('button[data-k]');
      if (!button) return;
      const k = Number(button.dataset.k);
      if (hidden.has(k)) hidden.delete(k); else hidden.add(k);
      apply();
    });
    function apply(first) {
      picked = chosen();
      legend.innerHTML = legendHtml(datasets, picked, hidden);
      if (first !== true) {
        for (let k = 0; k <= C; ++k) chart.setDatasetVisibility(k, picked.has(k) && !hidden.has(k));
        chart.update('none');
      }
      const shown = [...picked].filter((k) => k !== VBS && !hidden.has(k)).length;
      info.textContent = 'showing ' + shown + ' of ' + C + (C === 1 ? ' campaign' : ' campaigns');
      const list = (set) => [...set].sort((a, b) => a - b).join(',');
      keep({top: top.value === fallbackTop ? '' : top.value, cq: search.value.trim(), hide: list(hidden), show: list(extra)});
      state.cactusShown = [...Array(C + 1).keys()].filter((k) => chart.isDatasetVisible(k));
    }
    top.addEventListener('change', () => { extra = new Set(); apply(); });
    let typing = 0;
    search.addEventListener('input', () => { clearTimeout(typing); typing = setTimeout(apply, 150); });
    all.addEventListener('click', () => {
      top.value = 'all'; search.value = ''; hidden = new Set(); extra = new Set();
      apply();
    });
    log.addEventListener('change', () => {
      chart.options.scales.y.type = log.checked ? 'logarithmic' : 'linear';
      chart.options.scales.y.min = log.checked ? low : 0;
      chart.options.scales.y.ticks = log.checked ? logTicks : {};
      chart.update('none');
    });
    state.charts.cactus = chart;
    state.cactusStyles = datasets.slice(0, C).map((d) => [d.borderColor, d.borderDash.join(' '), d.pointStyle].join('|'));
    state.cactusApply = apply;
    apply(true);
  }

  const KINDS = [
    {label: 'SAT', style: 'circle', colour: '#0072B2', radius: 3},
    {label: 'UNSAT', style: 'rect', colour: '#D55E00', radius: 3},
    {label: 'SAT/UNSAT disagreement', style: 'triangle', colour: '#CC0000', radius: 6},
    {label: 'unsolved by one or both (at the border)', style: 'crossRot', colour: '#555555', radius: 4},
  ];

  function scatter() {
    const canvas = document.getElementById('scatter-chart');
    const selX = document.getElementById('scatter-x'), selY = document.getElementById('scatter-y');
    const note = document.getElementById('scatter-note');
    const detail = document.getElementById('scatter-point');
    for (const sel of [selX, selY])
      for (let k = 0; k <= C; ++k) sel.add(new Option(side.label(k), String(k)));
    // The two best by rank of those whose solved runs all have a time, the
    // better one across: an untimed side would leave the plot nearly empty.
    const order = byRank.filter(timed).concat([VBS, VBS]);
    const valid = (v) => v !== '' && Number(v) >= 0 && Number(v) <= C && Number.isInteger(Number(v));
    selX.value = valid(view.x) ? view.x : String(order[0]);
    selY.value = valid(view.y) ? view.y : String(order[1]);
    const defaultPair = [String(order[0]), String(order[1])];

    const place = (k, i) => {
      const s = side.status(k, i);
      if (!solvedCode(s)) return border;
      const t = side.time(k, i);
      return t === null ? null : Math.max(t, low);
    };
    function points(a, b) {
      const sets = KINDS.map(() => []);
      let noLog = 0, untimed = 0;
      for (let i = 0; i < n; ++i) {
        const sa = side.status(a, i), sb = side.status(b, i);
        if ((a !== VBS && sa < 0) || (b !== VBS && sb < 0)) { ++noLog; continue; }
        const x = place(a, i), y = place(b, i);
        if (x === null || y === null) { ++untimed; continue; }
        const kind = !solvedCode(sa) || !solvedCode(sb) ? 3 : sa !== sb ? 2 : sa === SAT ? 0 : 1;
        sets[kind].push({x, y, i});
      }
      return {sets, noLog, untimed};
    }
    const diagonal = {label: 'y = x', type: 'line', data: [{x: low, y: low}, {x: border, y: border}],
                      borderColor: '#777', borderDash: [5, 4], borderWidth: 1.2, pointRadius: 0, order: 10};
    const chart = new Chart(canvas, {
      type: 'scatter',
      data: {datasets: []},
      options: Object.assign({}, common, {
        aspectRatio: 1, maintainAspectRatio: true,
        scales: {
          x: {type: 'logarithmic', min: low, max: border, ticks: logTicks, title: {display: true, text: ''}},
          y: {type: 'logarithmic', min: low, max: border, ticks: logTicks, title: {display: true, text: ''}},
        },
        plugins: {
          legend: {position: 'bottom', labels: {usePointStyle: true}},
          tooltip: {callbacks: {
            title: (items) => items.length && items[0].raw.i !== undefined ? data.instances[items[0].raw.i] : '',
            label: (c) => {
              const i = c.raw.i;
              if (i === undefined) return 'y = x';
              const a = Number(selX.value), b = Number(selY.value);
              const line = (k) => side.label(k) + ': ' + fmt(side.time(k, i)) + ' s ' + statusText(side.status(k, i));
              return [line(a), line(b)];
            },
          }},
        },
        onClick: (event, elements) => {
          const hit = elements.find((e) => chart.data.datasets[e.datasetIndex].data[e.index].i !== undefined);
          if (hit) openPoint(chart.data.datasets[hit.datasetIndex].data[hit.index].i, true);
        },
      }),
    });
    function openPoint(i, open) {
      const a = Number(selX.value), b = Number(selY.value);
      const links = [a, b].map((k) => [k, logOf(k, i)]);
      detail.innerHTML = '<strong>' + esc(data.instances[i]) + '</strong> ' + links.map(([k, log]) =>
        log && log.href !== null
          ? '<a href="' + esc(log.href) + '" title="' + esc(log.name) + '" target="_blank" rel="noopener">' +
            esc(side.label(k)) + ' log</a>'
          : '<span>' + esc(side.label(k)) + ': no log</span>').join(' ');
      if (open) for (const [, log] of links) if (log && log.href !== null) window.open(log.href, '_blank', 'noopener');
    }
    state.openPoint = openPoint;
    function draw() {
      const a = Number(selX.value), b = Number(selY.value);
      const {sets, noLog, untimed} = points(a, b);
      chart.data.datasets = KINDS.map((k, j) => ({
        label: k.label + ' (' + sets[j].length + ')', data: sets[j], pointStyle: k.style, pointRadius: k.radius,
        pointHoverRadius: k.radius + 2, borderColor: k.colour, backgroundColor: k.colour + '99', borderWidth: 1,
      })).concat([diagonal]);
      chart.options.scales.x.title.text = side.label(a) + ': ' + data.clock + ' (s)';
      chart.options.scales.y.title.text = side.label(b) + ': ' + data.clock + ' (s)';
      chart.update('none');
      const shown = sets.reduce((s, p) => s + p.length, 0);
      state.scatterPoints = shown;
      let text = shown + ' instances; unsolved runs sit at the border, ' + fmt(border) + ' s';
      if (noLog) text += '; ' + noLog + ' without a log on one side left out';
      if (untimed) text += '; ' + untimed + ' solved without a time left out';
      note.textContent = text + '.';
      detail.textContent = 'Click a point to open both logs.';
    }
    const changed = () => {
      keep({x: selX.value === defaultPair[0] && selY.value === defaultPair[1] ? '' : selX.value,
            y: selX.value === defaultPair[0] && selY.value === defaultPair[1] ? '' : selY.value});
      draw();
    };
    selX.addEventListener('change', changed);
    selY.addEventListener('change', changed);
    draw();
    state.charts.scatter = chart;
    // The pairs matrix sets the pair: the row's campaign across, the column's up.
    state.setPair = (a, b) => {
      selX.value = String(a);
      selY.value = String(b);
      changed();
    };
  }

  // The pairs matrix within its box's width: past it compact, and then the
  // row labels cut to the width left (each whole in its title, the columns
  // numbered by rank), so that every campaign's column stays in sight.
  function fitPairs(table) {
    const box = table.parentElement;
    if (box.scrollWidth <= box.clientWidth) return;
    table.classList.add('compact');
    const over = box.scrollWidth - box.clientWidth;
    if (over <= 0) return;
    const labels = table.tBodies[0].querySelectorAll('th.label');
    const width = Math.max(64, Math.floor(labels[0].getBoundingClientRect().width - over));
    for (const th of labels) th.style.maxWidth = width + 'px';
  }

  // ---- the pairs matrix: per pair, the instances only the row's campaign
  // solves less those only the column's solves; a click shows the pair ----
  function pairs() {
    const table = document.getElementById('pairs-table');
    if (!table) return;  // left out past the page's bound on campaigns; the page says so
    if (C < 2) {
      for (const id of ['pairs-heading', 'pairs-note', 'pairs-box']) document.getElementById(id).hidden = true;
      return;
    }
    const cell = new Map();  // 'a,b' -> {both, onlyA, onlyB, aFaster, bFaster, p}
    if (data.pairs.length > 0) {
      for (const [a, b, both, onlyA, onlyB, aFaster, bFaster, p] of data.pairs) {
        cell.set(a + ',' + b, {both, onlyA, onlyB, aFaster, bFaster, p});
        cell.set(b + ',' + a, {both, onlyA: onlyB, onlyB: onlyA, aFaster: bFaster, bFaster: aFaster, p});
      }
    } else {
      // Without the report's pairs, the counts from the runs; the rest stays unsaid.
      for (let a = 0; a < C; ++a)
        for (let b = a + 1; b < C; ++b) {
          let both = 0, onlyA = 0, onlyB = 0;
          const ra = right[a], rb = right[b];
          for (let i = 0; i < n; ++i) {
            const x = ra[i], y = rb[i];
            both += x & y; onlyA += x & (1 - y); onlyB += y & (1 - x);
          }
          cell.set(a + ',' + b, {both, onlyA, onlyB});
          cell.set(b + ',' + a, {both, onlyA: onlyB, onlyB: onlyA});
        }
    }
    let most = 1;
    for (const v of cell.values()) most = Math.max(most, Math.abs(v.onlyA - v.onlyB));
    const order = byRank;
    const head = '<tr><th class="text">Campaign</th>' + order.map((k, j) => '<th title="' + esc(campaigns[k].label) + '">' + (j + 1) + '</th>').join('') + '</tr>';
    const rows = order.map((a, j) => '<tr><th class="text label" title="' + esc(campaigns[a].label) + '">' + (j + 1) + ' ' + esc(campaigns[a].label) + '</th>' +
      order.map((b) => {
        if (a === b) return '<td class="self"></td>';
        const v = cell.get(a + ',' + b);
        const d = v.onlyA - v.onlyB, share = Math.abs(d) / most;
        const rgb = d > 0 ? '33,102,172' : d < 0 ? '178,24,43' : '120,120,120';
        let tip = campaigns[a].label + ' solves ' + v.onlyA + ' that ' + campaigns[b].label + ' does not, and ' + v.onlyB +
                  ' the other way round; both solve ' + v.both;
        if (v.aFaster !== undefined) tip += '; of these, faster: ' + v.aFaster + ' and ' + v.bFaster;
        if (v.p !== undefined && v.p !== null) tip += '; Wilcoxon p = ' + Number(v.p).toPrecision(3);
        return '<td data-a="' + a + '" data-b="' + b + '" title="' + esc(tip) + '" style="background:rgba(' + rgb + ',' +
               (0.08 + 0.8 * share).toFixed(3) + ')' + (share > 0.55 ? ';color:#fff' : '') + '">' + (d > 0 ? '+' : '') + d + '</td>';
      }).join('') + '</tr>').join('');
    table.tHead.innerHTML = head;
    table.tBodies[0].innerHTML = rows;
    fitPairs(table);
    table.tBodies[0].addEventListener('click', (event) => {
      const td = event.target.closest('td[data-a]');
      if (!td || !state.setPair) return;
      state.setPair(Number(td.dataset.a), Number(td.dataset.b));
      document.getElementById('scatter-chart').scrollIntoView({block: 'center'});
    });
  }

  const statusText = (s) => s < 0 ? 'no log' : s >= STATUS.length ? 'unsolved' : STATUS[s];

  // ---- the instances table: filtered, sorted and paged over indices, so only
  // one page of rows is ever in the document ----

  // The table's columns: the instance, its family, the user's fields, a
  // campaign each and the fastest.
  function instanceColumns() {
    const cols = [{key: 'instance', label: 'Instance', text: true}];
    if (data.families.length > 0) cols.push({key: 'family', label: 'Family', text: true});
    data.fields.forEach((field, j) => cols.push({key: 'f' + j, label: field.name, text: true, field: field}));
    for (let k = 0; k < C; ++k) cols.push({key: 'c' + k, label: campaigns[k].label, run: k});
    cols.push({key: 'fastest', label: 'Fastest', run: VBS});
    return cols;
  }

  // The headings, and fixed column widths: the browser lays out a page of
  // rows without measuring every cell, which is most of a redraw's cost on
  // wide tables. Wider than the page, the columns narrow towards their least
  // widths (long labels cut, whole in their titles); where even those would
  // not fit (past about seven campaigns), the table is compact: a narrow
  // column per campaign, its label upright in the heading, so that every
  // campaign stays in sight. Gives whether it is.
  function layInstanceColumns(table, cols) {
    table.tHead.rows[0].innerHTML = cols.map((c) => '<th data-col="' + c.key + '" class="sortable' + (c.run !== undefined ? ' run' : ' text') +
                                     '" title="sort by ' + esc(c.label) + '">' + esc(c.label) + '</th>').join('');
    const longest = (values, from, to) => Math.min(to, Math.max(from, ...values.map((v) => 7.5 * String(v).length + 24)));
    const sample = data.instances.length > 2000 ? data.instances.filter((x, j) => j % Math.ceil(n / 2000) === 0) : data.instances;
    let widths = cols.map((c) => c.key === 'instance' ? longest(sample, 120, 360)
                               : c.key === 'family' ? longest(data.families.concat(['(top level)']), 90, 240)
                               : c.field ? Math.max(90, Math.min(200, 7.5 * c.label.length + 30))
                               : c.key === 'fastest' ? 220 : Math.max(130, Math.min(240, 7.5 * c.label.length + 30)));
    const room = table.parentElement.clientWidth;
    const sum = (list) => list.reduce((a, b) => a + b, 0);
    const least = cols.map((c) => c.key === 'instance' ? 120 : c.key === 'family' || c.field ? 90 : c.key === 'fastest' ? 220 : 130);
    const compact = C > 1 && sum(least) > room;
    if (!compact && sum(widths) > room && sum(least) <= room) {
      const share = (room - sum(least)) / (sum(widths) - sum(least));
      widths = widths.map((w, j) => Math.floor(least[j] + (w - least[j]) * share));
    }
    if (compact) {
      // The other columns narrower, the instance's as far as the campaigns
      // need, then the campaigns share what is left, each at least a
      // shortened time wide (past that the table scrolls).
      widths = cols.map((c, j) => c.run === undefined ? Math.min(widths[j], 90) : c.key === 'fastest' ? 80 : 0);
      const others = widths.reduce((a, b) => a + b, 0) - widths[0];
      widths[0] = Math.max(90, Math.min(longest(sample, 90, 160), room - others - C * COMPACT_RUN));
      const rest = room - others - widths[0];
      const each = Math.max(COMPACT_RUN, Math.min(60, Math.floor(rest / C)));
      widths = widths.map((w, j) => cols[j].run !== undefined && cols[j].key !== 'fastest' ? each : w);
      table.classList.add('compact');
    }
    const group = document.createElement('colgroup');
    group.innerHTML = widths.map((w) => '<col style="width:' + Math.round(w) + 'px">').join('');
    table.insertBefore(group, table.tHead);
    table.style.width = Math.round(widths.reduce((a, b) => a + b, 0)) + 'px';
    table.classList.add('fixed');
    return compact;
  }
  const COMPACT_RUN = 28;  // px: a shortened time in the compact table's type, and its border
  // A time in at most four characters, for the compact table: 0.12, 12.3, 123, 1.2k, 12k.
  const shortTime = (t) => t === null ? '\u2014' : t < 9.995 ? t.toFixed(2) : t < 99.95 ? t.toFixed(1) : t < 999.5 ? t.toFixed(0)
                         : t < 9950 ? (t / 1000).toFixed(1) + 'k' : (t / 1000).toFixed(0) + 'k';

  // The status and family filters' choices.
  function fillInstanceFilters(status, family) {
    status.add(new Option('any status', ''));
    for (const [value, label] of [['all', 'solved by all'], ['none', 'solved by none'], ['some', 'solved by some, not all'],
                                  ['disagree', 'SAT/UNSAT disagreement'], ['missing', 'no log in some campaign'],
                                  ['wrong', 'wrong answer'], ['certified', 'certified by some campaign']])
      status.add(new Option(label, value));
    STATUS.forEach((s, j) => status.add(new Option(s + ' in some campaign', 's' + j)));
    family.add(new Option('every family', ''));
    data.families.forEach((f, j) => family.add(new Option(f === '' ? '(top level)' : f, String(j))));
    family.parentElement.hidden = data.families.length === 0;
  }

  // The instances a filter keeps: part of the name (lower case, as are lowerNames), a status
  // filter's value, a family's index or -1.
  function matchInstances(lowerNames, needle, want, fam) {
    const code = /^s\d$/.test(want) ? Number(want.slice(1)) : -1;  // a status in some campaign
    const out = [];
    for (let i = 0; i < n; ++i) {
      if (fam >= 0 && data.family[i] !== fam) continue;
      if (needle && !lowerNames[i].includes(needle)) continue;
      if (want) {
        let has = false;
        if (code >= 0) for (let k = 0; k < C && !has; ++k) has = data.status[k][i] === code;
        const cl = data.claims[i], solvedBy = solvers[i];
        const kept = want === 'all' ? solvedBy === C : want === 'none' ? solvedBy === 0
                   : want === 'some' ? solvedBy > 0 && solvedBy < C : want === 'disagree' ? (cl & 3) === 3
                   : want === 'missing' ? logs[i] < C : want === 'wrong' ? wrongs[i] > 0
                   : want === 'certified' ? certs[i] > 0 : has;
        if (!kept) continue;
      }
      out.push(i);
    }
    return out;
  }

  // A fastest run per instance; ties with it are as fast.
  function fastestTimes() {
    const bestTime = new Float64Array(n);
    for (let i = 0; i < n; ++i) { const t = side.time(VBS, i); bestTime[i] = data.best[i] >= 0 && t !== null ? t : NaN; }
    return bestTime;
  }
  const fastestRun = (k, i, bestTime) => {
    const s = data.status[k][i], t = data.time[k][i];
    return data.best[i] >= 0 && solvedCode(s) && !wrong(k, i) && (data.best[i] === k || (t !== null && t === bestTime[i]));
  };

  // The instances of list in the order of column by (up or down); by null leaves them as they are.
  function sortInstances(list, cols, by, up) {
    if (by === null) return;
    const col = cols.find((x) => x.key === by);
    if (by === 'instance') list.sort((a, b) => a - b);  // names come sorted
    else if (by === 'family') list.sort((a, b) => data.families[data.family[a]].localeCompare(data.families[data.family[b]]) || a - b);
    else if (col.field) {
      // By the first campaign's value that there is: numbers by value, before texts; none last.
      const field = col.field;
      const first = (i) => { for (let k = 0; k < C; ++k) { const v = field.values[field.runs[k][i]]; if (v !== '') return v; } return ''; };
      const at = new Map(list.map((i) => [i, first(i)]));
      const rank = (t) => t === '' ? 2 : isFinite(Number(t)) ? 0 : 1;
      list.sort((a, b) => { const x = at.get(a), y = at.get(b);
        return rank(x) - rank(y) || (rank(x) === 0 ? Number(x) - Number(y) : x.localeCompare(y)) || a - b; });
    } else {
      // Solved by time, then unsolved, then without a log.
      const key = new Float64Array(n);
      for (let i = 0; i < n; ++i) {
        const s = side.status(col.run, i), t = side.time(col.run, i);
        key[i] = col.run === VBS && data.best[i] < 0 ? 3e300 : s < 0 ? 4e300 : solvedCode(s) ? (t === null ? 1e300 : t) : 2e300;
      }
      list.sort((a, b) => key[a] - key[b] || a - b);
    }
    if (!up) list.reverse();
  }

  // One run's cell: its time linking its log, its status, the fastest
  // marked; the solver, log, reason and check in its tooltip. Compact: the
  // time shortened, the status by colour, both in full in the tooltip.
  function runCell(k, i, bestTime, compact) {
    const s = data.status[k][i];
    if (s < 0) return '<td class="run none" title="no log">\u2014</td>';
    const t = data.time[k][i];
    const bad = wrong(k, i);
    const best = fastestRun(k, i, bestTime);
    const checked = data.check.length > 0 && data.check[k][i] > 0 ? (bad ? 'check: wrong answer' : 'check: ok') : '';
    const log = logOf(k, i);
    const tip = [compact ? campaigns[k].label + ': ' + fmt(t) + ' s ' + STATUS[s] : '',
                 data.solvers[data.solver[k][i]] || 'solver not recognised', log.name, data.reasons[data.reason[k][i]],
                 checked].filter((x) => x).join(' \u00b7 ');
    const time = compact ? shortTime(t) : fmt(t);
    const shown = log.href !== null ? '<a href="' + esc(log.href) + '" title="' + esc(compact ? tip : log.name) + '">' + time + '</a>' : time;
    return '<td class="run st-' + STATUS[s].toLowerCase() + (best ? ' best' : '') + (bad ? ' wrong' : '') + '" title="' + esc(tip) + '">' + shown +
           '<span class="st">' + STATUS[s] + '</span></td>';
  }

  // The user's fields: each campaign's value, once where they agree.
  function fieldText(field, i) {
    const shown = [];
    for (let k = 0; k < C; ++k) { const v = field.values[field.runs[k][i]]; if (v !== '' && !shown.includes(v)) shown.push(v); }
    return shown.join(' / ');
  }

  // One instance's row; compact: the names cut, each whole in its title.
  function instanceRow(i, bestTime, compact) {
    // The formula's hash, short, the whole of it in the tooltip.
    const hash = data.hash.length > 0 ? data.hash[i] : '';
    let row = '<tr><td class="text"' + (compact ? ' title="' + esc(data.instances[i]) + '"' : '') + '>' + esc(data.instances[i]) +
              (hash ? ' <span class="hash" title="' + esc(hash) + '">' + esc(hash.slice(0, 8)) + '</span>' : '') + '</td>';
    if (data.families.length > 0) row += '<td class="text">' + esc(data.families[data.family[i]] || '(top level)') + '</td>';
    for (const field of data.fields) row += '<td class="text">' + (esc(fieldText(field, i)) || '\u2014') + '</td>';
    const fastest = [];
    for (let k = 0; k < C; ++k) {
      row += runCell(k, i, bestTime, compact);
      if (fastestRun(k, i, bestTime)) fastest.push(esc(campaigns[k].label));
    }
    const names = fastest.length ? fastest.join(', ') : '\u2014';
    return row + '<td class="text"' + (compact && fastest.length ? ' title="' + names + '"' : '') + '>' + names + '</td></tr>';
  }

  // The filter in words, for the summary's note.
  function filterWords(fam, want, wantText, needle) {
    const what = [];
    if (fam >= 0) what.push('family ' + (data.families[fam] === '' ? '(top level)' : data.families[fam]));
    if (want) what.push('status \u201c' + wantText + '\u201d');
    if (needle) what.push('instances named with \u201c' + needle + '\u201d');
    return what.join(', ');
  }

  function instances() {
    const table = document.getElementById('instances-table');
    const head = table.tHead.rows[0];
    const body = table.tBodies[0];
    const text = document.getElementById('filter-text');
    const status = document.getElementById('filter-status');
    const family = document.getElementById('filter-family');
    const info = document.getElementById('page-info');
    const prev = document.getElementById('page-prev'), next = document.getElementById('page-next');
    const size = document.getElementById('page-size');
    const cols = instanceColumns();
    const compact = layInstanceColumns(table, cols);
    if (compact) {
      const note = document.createElement('p');
      note.className = 'note';
      note.id = 'instances-compact';
      note.textContent = C + ' campaigns, a narrow column each: times shortened (1.2k: 1,200 s), the status as the bar ' +
        'below the time (blue SAT, orange UNSAT, red error, none where unsolved); hover a cell for its campaign, time and status.';
      table.parentElement.before(note);
    }
    fillInstanceFilters(status, family);
    const bestTime = fastestTimes();
    const lowerNames = data.instances.map((s) => s.toLowerCase());

    let list = [], by = null, up = true, page = 0;
    // The view as the fragment gives it.
    text.value = state.viewState.q;
    if ([...status.options].some((o) => o.value === state.viewState.st)) status.value = state.viewState.st;
    if ([...family.options].some((o) => o.value === state.viewState.fam)) family.value = state.viewState.fam;
    if (cols.some((c) => c.key === state.viewState.by)) { by = state.viewState.by; up = state.viewState.iup === '1'; }
    function filter() {
      const needle = text.value.trim().toLowerCase();
      const want = status.value, fam = family.value === '' ? -1 : Number(family.value);
      list = matchInstances(lowerNames, needle, want, fam);
      const what = filterWords(fam, want, want ? status.selectedOptions[0].textContent : '', needle);
      keep({q: text.value.trim(), st: want, fam: family.value});
      summary.show(what !== '' ? list : null, what);
      order();
    }
    function order() {
      sortInstances(list, cols, by, up);
      page = 0;
      keep({by: by === null ? '' : by, iup: up ? '1' : '0'});
      render();
    }
    function render() {
      const per = Number(size.value);
      const pages = Math.max(1, Math.ceil(list.length / per));
      page = Math.min(page, pages - 1);
      const rows = [];
      for (let r = page * per; r < Math.min(list.length, (page + 1) * per); ++r) rows.push(instanceRow(list[r], bestTime, compact));
      body.innerHTML = rows.join('');
      info.textContent = list.length === 0 ? 'no instance matches'
        : 'instances ' + (page * per + 1) + '\u2013' + Math.min(list.length, (page + 1) * per) + ' of ' + list.length +
          (list.length < n ? ' (' + n + ' in all)' : '') + ', page ' + (page + 1) + ' of ' + pages;
      prev.disabled = page === 0;
      next.disabled = page + 1 >= pages;
      state.view = list;
      for (const th of head.cells) th.removeAttribute('aria-sort');
      if (by !== null) head.querySelector('[data-col="' + by + '"]').setAttribute('aria-sort', up ? 'ascending' : 'descending');
    }
    head.addEventListener('click', (event) => {
      const th = event.target.closest('th');
      if (!th) return;
      const col = th.dataset.col;
      up = by === col ? !up : true;
      by = col;
      order();
    });
    let typing = 0;
    text.addEventListener('input', () => { clearTimeout(typing); typing = setTimeout(filter, 120); });
    status.addEventListener('change', filter);
    family.addEventListener('change', filter);
    size.addEventListener('change', render);
    prev.addEventListener('click', () => { --page; render(); });
    next.addEventListener('click', () => { ++page; render(); });
    state.filterNow = filter;
    filter();
  }

  // How long each part took to draw, for the benchmark.
  state.timings = {start: performance.now()};
  for (const part of [cactus, scatter, pairs, instances]) {
    const began = performance.now();
    try { part(); state.timings[part.name] = performance.now() - began; } catch (error) {
      console.error('quorvex-report page: ' + (error && error.stack || error));
    }
  }
  document.documentElement.classList.add('drawn');
  state.rendered = performance.now();
})();
