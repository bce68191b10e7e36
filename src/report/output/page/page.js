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
  // An answer a model or the metadata disproves: shown as answered, marked, and scored as unsolved.
  const wrong = (k, i) => data.check.length > 0 && data.check[k][i] === 2;
  const UNSOLVED = STATUS.length;  // statusText's 'unsolved'

  // Okabe-Ito first (colour-blind safe), then hues spread evenly.
  const PALETTE = ['#0072B2', '#D55E00', '#009E73', '#CC79A7', '#E69F00', '#56B4E9', '#F0E442', '#999999'];
  const colour = (i) => i < PALETTE.length ? PALETTE[i] : 'hsl(' + Math.round((i * 137.508) % 360) + ',62%,42%)';

  const fmt = (t) => t === null || t === undefined ? '\u2014' : t >= 1000 ? t.toFixed(1) : t.toFixed(2);
  const esc = (s) => String(s).replace(/[&<>"']/g, (c) => ({'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;'}[c]));

  // A side's run of instance i: time (solved or not), status code, log link.
  const side = {
    time: (k, i) => k === VBS ? (data.best[i] >= 0 ? data.time[data.best[i]][i] : null) : data.time[k][i],
    status: (k, i) => k === VBS ? data.vbsStatus[i] : wrong(k, i) ? UNSOLVED : data.status[k][i],
    label: (k) => k === VBS ? 'VBS' : campaigns[k].label,
  };
  // A run's log: its link (null where the campaign could not be found) and
  // its name. An archive's member is named with its archive, which the link
  // opens, as a browser cannot open a member; a log whose name is not UTF-8
  // is linked by its bytes, which the data gives.
  function logOf(k, i) {
    if (k === VBS) k = data.best[i];
    if (k < 0 || data.status[k][i] < 0) return null;
    const c = campaigns[k], name = data.log[k][i];
    if (c.archive !== undefined) {
      const member = name.startsWith(c.archive + ':') ? name.slice(c.archive.length + 1) : name;
      return {href: c.base, name: member + ' in ' + c.archive};
    }
    const bytes = c.hrefs !== undefined ? c.hrefs[i] : undefined;
    const path = bytes !== undefined ? bytes : name.split('/').map(encodeURIComponent).join('/');
    return {href: c.base === null ? null : c.base + path, name};
  }
  const solvedTime = (k, i) => solvedCode(side.status(k, i)) ? side.time(k, i) : null;

  const state = window.quorvex = {rendered: null, charts: {}, view: null};

  // ---- sortable static tables (summary, families): click a heading ----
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

  function cactus() {
    const canvas = document.getElementById('cactus-chart');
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
      datasets.push({
        label: side.label(k), data: points, borderColor: k === VBS ? '#111' : colour(k),
        backgroundColor: k === VBS ? '#111' : colour(k), borderWidth: k === VBS ? 2.5 : 1.6,
        borderDash: k === VBS ? [6, 4] : [], pointRadius: 0, pointHitRadius: 4, stepped: false,
      });
    }
    const log = document.getElementById('cactus-log');
    const chart = new Chart(canvas, {
      type: 'line',
      data: {datasets},
      options: Object.assign({}, common, {
        interaction: {mode: 'nearest', intersect: false, axis: 'xy'},
        scales: {
          x: {type: 'linear', min: 0, title: {display: true, text: 'instances solved'}},
          y: {type: log.checked ? 'logarithmic' : 'linear', min: log.checked ? low : 0,
              ticks: log.checked ? logTicks : {},
              max: data.limit || undefined, title: {display: true, text: 'CPU time (s)'}},
        },
        plugins: {
          decimation: {enabled: true, algorithm: 'lttb', samples: 600},
          legend: {position: 'bottom', labels: {boxWidth: 14, boxHeight: 2}},
          tooltip: {callbacks: {label: (c) => c.dataset.label + ': ' + c.parsed.x + ' solved within ' + fmt(c.parsed.y) + ' s'}},
        },
      }),
    });
    log.addEventListener('change', () => {
      chart.options.scales.y.type = log.checked ? 'logarithmic' : 'linear';
      chart.options.scales.y.min = log.checked ? low : 0;
      chart.options.scales.y.ticks = log.checked ? logTicks : {};
      chart.update('none');
    });
    state.charts.cactus = chart;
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
    // The two campaigns that solve most, the better one across.
    const order = campaigns.map((c, k) => k).sort((a, b) => data.solved[b] - data.solved[a] || a - b);
    selX.value = String(order[0] !== undefined ? order[0] : VBS);
    selY.value = String(order[1] !== undefined ? order[1] : VBS);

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
      chart.options.scales.x.title.text = side.label(a) + ': CPU time (s)';
      chart.options.scales.y.title.text = side.label(b) + ': CPU time (s)';
      chart.update('none');
      const shown = sets.reduce((s, p) => s + p.length, 0);
      state.scatterPoints = shown;
      let text = shown + ' instances; unsolved runs sit at the border, ' + fmt(border) + ' s';
      if (noLog) text += '; ' + noLog + ' without a log on one side left out';
      if (untimed) text += '; ' + untimed + ' solved without a time left out';
      note.textContent = text + '.';
      detail.textContent = 'Click a point to open both logs.';
    }
    selX.addEventListener('change', draw);
    selY.addEventListener('change', draw);
    draw();
    state.charts.scatter = chart;
  }

  const statusText = (s) => s < 0 ? 'no log' : s >= STATUS.length ? 'unsolved' : STATUS[s];

  // ---- the instances table: filtered, sorted and paged over indices, so only
  // one page of rows is ever in the document ----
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
    const families = data.families.length > 0;
    const lowerNames = data.instances.map((s) => s.toLowerCase());

    const cols = [{key: 'instance', label: 'Instance', text: true}];
    if (families) cols.push({key: 'family', label: 'Family', text: true});
    for (let k = 0; k < C; ++k) cols.push({key: 'c' + k, label: campaigns[k].label, run: k});
    cols.push({key: 'fastest', label: 'Fastest', run: VBS});
    head.innerHTML = cols.map((c) => '<th data-col="' + c.key + '" class="sortable' + (c.run !== undefined ? ' run' : ' text') +
                                     '" title="sort by ' + esc(c.label) + '">' + esc(c.label) + '</th>').join('');
    // Fixed column widths: the browser lays out a page of rows without
    // measuring every cell, which is most of a redraw's cost on wide tables.
    const longest = (values, from, to) => Math.min(to, Math.max(from, ...values.map((v) => 7.5 * String(v).length + 24)));
    let sample = data.instances.length > 2000 ? data.instances.filter((x, j) => j % Math.ceil(n / 2000) === 0) : data.instances;
    const widths = cols.map((c) => c.key === 'instance' ? longest(sample, 120, 360)
                                 : c.key === 'family' ? longest(data.families.concat(['(top level)']), 90, 240)
                                 : c.key === 'fastest' ? 220 : Math.max(130, Math.min(240, 7.5 * c.label.length + 30)));
    const group = document.createElement('colgroup');
    group.innerHTML = widths.map((w) => '<col style="width:' + Math.round(w) + 'px">').join('');
    table.insertBefore(group, table.tHead);
    table.style.width = Math.round(widths.reduce((a, b) => a + b, 0)) + 'px';
    table.classList.add('fixed');

    status.add(new Option('any status', ''));
    for (const [value, label] of [['all', 'solved by all'], ['none', 'solved by none'], ['some', 'solved by some, not all'],
                                  ['disagree', 'SAT/UNSAT disagreement'], ['missing', 'no log in some campaign'],
                                  ['wrong', 'wrong answer']])
      status.add(new Option(label, value));
    STATUS.forEach((s, j) => status.add(new Option(s + ' in some campaign', 's' + j)));
    family.add(new Option('every family', ''));
    data.families.forEach((f, j) => family.add(new Option(f === '' ? '(top level)' : f, String(j))));
    family.parentElement.hidden = !families;

    // A fastest run per instance; ties with it are as fast.
    const bestTime = new Float64Array(n);
    for (let i = 0; i < n; ++i) { const t = side.time(VBS, i); bestTime[i] = data.best[i] >= 0 && t !== null ? t : NaN; }

    function sortKey(col) {
      // Solved by time, then unsolved, then without a log.
      const c = cols.find((x) => x.key === col);
      const key = new Float64Array(n);
      for (let i = 0; i < n; ++i) {
        const s = side.status(c.run, i), t = side.time(c.run, i);
        key[i] = c.run === VBS && data.best[i] < 0 ? 3e300
               : s < 0 ? 4e300 : solvedCode(s) ? (t === null ? 1e300 : t) : 2e300 + (t === null ? 0 : 0);
      }
      return key;
    }
    let view = [], by = null, up = true, page = 0;
    function filter() {
      const needle = text.value.trim().toLowerCase();
      const want = status.value, fam = family.value === '' ? -1 : Number(family.value);
      const out = [];
      for (let i = 0; i < n; ++i) {
        if (fam >= 0 && data.family[i] !== fam) continue;
        if (needle && !lowerNames[i].includes(needle)) continue;
        if (want) {
          let solvedBy = 0, logs = 0, sat = false, unsat = false, has = false, wrongs = 0;
          for (let k = 0; k < C; ++k) {
            const s = data.status[k][i];
            if (s >= 0) ++logs;
            if (solvedCode(side.status(k, i))) ++solvedBy;
            if (wrong(k, i)) ++wrongs;
            if (want[0] === 's' && s === Number(want.slice(1))) has = true;
          }
          const cl = data.claims[i];
          sat = (cl & 1) !== 0; unsat = (cl & 2) !== 0;
          const keep = want === 'all' ? solvedBy === C : want === 'none' ? solvedBy === 0
                     : want === 'some' ? solvedBy > 0 && solvedBy < C : want === 'disagree' ? sat && unsat
                     : want === 'missing' ? logs < C : want === 'wrong' ? wrongs > 0 : has;
          if (!keep) continue;
        }
        out.push(i);
      }
      view = out;
      order();
    }
    function order() {
      if (by !== null) {
        if (by === 'instance') view.sort((a, b) => a - b);  // names come sorted
        else if (by === 'family') view.sort((a, b) => data.families[data.family[a]].localeCompare(data.families[data.family[b]]) || a - b);
        else { const key = sortKey(by); view.sort((a, b) => key[a] - key[b] || a - b); }
        if (!up) view.reverse();
      }
      page = 0;
      render();
    }
    function cell(k, i) {
      const s = data.status[k][i];
      if (s < 0) return '<td class="run none" title="no log">\u2014</td>';
      const t = data.time[k][i];
      const bad = wrong(k, i);
      const best = data.best[i] >= 0 && solvedCode(s) && !bad && (data.best[i] === k || (t !== null && t === bestTime[i]));
      const checked = data.check.length > 0 && data.check[k][i] > 0 ? (bad ? 'check: wrong answer' : 'check: ok') : '';
      const log = logOf(k, i);
      const tip = [data.solvers[data.solver[k][i]] || 'solver not recognised', log.name, data.reasons[data.reason[k][i]],
                   checked].filter((x) => x).join(' \u00b7 ');
      const shown = log.href !== null ? '<a href="' + esc(log.href) + '" title="' + esc(log.name) + '">' + fmt(t) + '</a>' : fmt(t);
      return '<td class="run st-' + STATUS[s].toLowerCase() + (best ? ' best' : '') + (bad ? ' wrong' : '') + '" title="' + esc(tip) + '">' + shown +
             '<span class="st">' + STATUS[s] + '</span></td>';
    }
    function render() {
      const per = Number(size.value);
      const pages = Math.max(1, Math.ceil(view.length / per));
      page = Math.min(page, pages - 1);
      const rows = [];
      for (let r = page * per; r < Math.min(view.length, (page + 1) * per); ++r) {
        const i = view[r];
        // The formula's hash, short, the whole of it in the tooltip.
        const hash = data.hash.length > 0 ? data.hash[i] : '';
        let row = '<tr><td class="text">' + esc(data.instances[i]) +
                  (hash ? ' <span class="hash" title="' + esc(hash) + '">' + esc(hash.slice(0, 8)) + '</span>' : '') + '</td>';
        if (families) row += '<td class="text">' + esc(data.families[data.family[i]] || '(top level)') + '</td>';
        const fastest = [];
        for (let k = 0; k < C; ++k) {
          row += cell(k, i);
          const s = data.status[k][i], t = data.time[k][i];
          if (data.best[i] >= 0 && solvedCode(s) && !wrong(k, i) && (data.best[i] === k || (t !== null && t === bestTime[i])))
            fastest.push(esc(campaigns[k].label));
        }
        row += '<td class="text">' + (fastest.length ? fastest.join(', ') : '\u2014') + '</td></tr>';
        rows.push(row);
      }
      body.innerHTML = rows.join('');
      info.textContent = view.length === 0 ? 'no instance matches'
        : 'instances ' + (page * per + 1) + '\u2013' + Math.min(view.length, (page + 1) * per) + ' of ' + view.length +
          (view.length < n ? ' (' + n + ' in all)' : '') + ', page ' + (page + 1) + ' of ' + pages;
      prev.disabled = page === 0;
      next.disabled = page + 1 >= pages;
      state.view = view;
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

  for (const part of [cactus, scatter, instances]) {
    try { part(); } catch (error) {
      console.error('quorvex-report page: ' + (error && error.stack || error));
    }
  }
  document.documentElement.classList.add('drawn');
  state.rendered = performance.now();
})();
