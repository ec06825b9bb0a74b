#!/usr/bin/env node
// Plays one SWF movie in Ruffle inside headless Chromium and prints a JSON
// report of what it did: traces, fscommands, player errors and warnings,
// screenshots and pixel probes at given movie times, after given key presses
// and clicks. Usage: node harness.mjs --help.
//
// Time is Playwright's fake clock by default: the page's timers and animation
// frames only move when the harness advances them, in small steps, so traces
// and mid-animation screenshots repeat from run to run. A wall-clock watchdog
// ends runs whose movie never gives control back.

import { createServer } from 'node:http';
import { readFileSync, writeFileSync, mkdtempSync, rmSync, existsSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve, extname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync, constants as zconst } from 'node:zlib';

const here = dirname(fileURLToPath(import.meta.url));
const ruffleDir = join(here, 'node_modules', '@ruffle-rs', 'ruffle');
const chromiumPath = process.env.SW_PLAYER_CHROMIUM || '/usr/bin/chromium';

const usage = `usage: node harness.mjs MOVIE.swf [options]
       node harness.mjs --page http://127.0.0.1:PORT/PATH [options]

  --time MS            play at least MS milliseconds of movie time (default
                       1000, or 30000 with --until-trace)
  --shot MS:OUT.png    write a screenshot of the stage at movie time MS
  --probe MS:X,Y       report the RGBA colour of stage pixel X,Y at time MS
  --click MS:X,Y       move the pointer to X,Y at time MS, press the left
                       button one clock step later, release it one movie
                       frame after that
  --press MS:X,Y       move the pointer to X,Y and press the left button
  --move MS:X,Y        move the pointer to X,Y (the button stays as it is)
  --release MS:X,Y     move the pointer to X,Y and release the left button
  --key MS:KEY[:HOLD]  press KEY (a Playwright key name such as ArrowRight,
                       Space, Enter, a) at time MS and hold it HOLD ms
                       (default: two movie frames)
  --until-trace TEXT   stop as soon as the movie traces TEXT
  --timeout MS         wall-clock limit of the whole run (default 60000)
  --stall MS           wall-clock limit of one step into the loaded movie (a
                       clock step, a screenshot): a script that never gives
                       control back is cut off after MS (default 10000),
                       however long loading took
  --renderer NAME      wgpu-webgl, webgl or canvas (default: Ruffle's choice)
  --real-time          let time flow in real time instead of the fake clock
  --size WxH           stage size when the header cannot be read
  --box WxH            show the player in a box of this size instead of at
                       the stage size (the movie scales as its scale mode
                       says); coordinates are then box pixels
  --serve FILE         serve FILE beside the movie, under its own name, for
                       a movie that loads it (loadMovie "FILE's name")
  --page URL           open this page (served on 127.0.0.1 by someone else)
                       instead of a movie, and play the Ruffle player it
                       shows; requests to other addresses are blocked
  --audio OUT.wav      record what the player plays (with --real-time): every
                       audio node connected to the page's output is also
                       recorded, and the recording is written as a 16-bit
                       stereo WAV file; the report gives its start in movie
                       time
  --default-autoplay-policy
                       launch Chromium without
                       --autoplay-policy=no-user-gesture-required, and keep
                       the page's WebAudio: what a user's browser does

       node harness.mjs --pool-start SOCKET | --pool-stop SOCKET | --pool SOCKET

  --pool-start SOCKET  start a pool in the background: one Chromium that
                       plays the runs its clients send to the Unix socket
                       SOCKET, each in a fresh browser context; it ends
                       after 15 minutes without a run
  --pool-stop SOCKET   end that pool
  --pool SOCKET        be that pool (in the foreground)

Coordinates are stage pixels (the movie is shown at scale 1, at its own
stage size). Times are milliseconds after the movie has loaded. The JSON
report goes to stdout; the exit status is 0 when a report was made (even for
a movie that failed to load), 1 when the harness could not run, 2 for a
usage error.`;

export class UsageError extends Error {}

function parseTime(text, what) {
  if (!/^\d+$/.test(text)) throw new UsageError(`${what}: bad time "${text}"`);
  return Number(text);
}

function parsePoint(text, what) {
  const m = /^(-?\d+(?:\.\d+)?),(-?\d+(?:\.\d+)?)$/.exec(text);
  if (!m) throw new UsageError(`${what}: bad point "${text}"`);
  return { x: Number(m[1]), y: Number(m[2]) };
}

// Splits "MS:REST" at the first colon.
function splitTimed(value, what) {
  const at = value.indexOf(':');
  if (at < 0) throw new UsageError(`${what}: expected MS:..., got "${value}"`);
  return [parseTime(value.slice(0, at), what), value.slice(at + 1)];
}

// Paths are taken relative to cwd (a pooled run passes its client's).
export function parseArgs(argv, cwd = process.cwd()) {
  const opts = {
    movie: null, time: null, shots: [], probes: [], clicks: [], keys: [], pointer: [], serve: [], box: null,
    untilTrace: null, timeout: 60000, stall: 10000, renderer: null, realTime: false, size: null,
    page: null, defaultAutoplayPolicy: false, audio: null,
  };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new UsageError(`${a} needs a value`);
      return argv[++i];
    };
    switch (a) {
      case '--help': case '-h': opts.help = true; break;
      case '--time': opts.time = parseTime(value(), a); break;
      case '--timeout': opts.timeout = parseTime(value(), a); break;
      case '--stall': opts.stall = parseTime(value(), a); break;
      case '--until-trace': opts.untilTrace = value(); break;
      case '--real-time': opts.realTime = true; break;
      case '--audio': opts.audio = resolve(cwd, value()); break;
      case '--default-autoplay-policy': opts.defaultAutoplayPolicy = true; break;
      case '--page': {
        const url = value();
        let parsed;
        try { parsed = new URL(url); } catch { throw new UsageError(`--page: bad URL "${url}"`); }
        if (parsed.protocol !== 'http:' || !['127.0.0.1', 'localhost'].includes(parsed.hostname)) {
          throw new UsageError(`--page: only http://127.0.0.1 pages, not "${url}"`);
        }
        opts.page = parsed.href;
        break;
      }
      case '--renderer': {
        const r = value();
        if (!['wgpu-webgl', 'webgl', 'canvas', 'webgpu'].includes(r)) throw new UsageError(`--renderer: unknown "${r}"`);
        opts.renderer = r;
        break;
      }
      case '--size': case '--box': {
        const m = /^(\d+)x(\d+)$/.exec(value());
        if (!m || +m[1] < 1 || +m[2] < 1) throw new UsageError(`${a}: expected WxH`);
        opts[a.slice(2)] = { width: +m[1], height: +m[2] };
        break;
      }
      case '--serve': {
        const path = resolve(cwd, value());
        const name = basename(path);
        if (!/^[A-Za-z0-9._-]+$/.test(name) || name.startsWith('.') || name === 'movie.swf') {
          throw new UsageError(`--serve: "${name}" cannot be served (letters, digits, . _ - only; not movie.swf)`);
        }
        if (opts.serve.some((f) => basename(f) === name)) throw new UsageError(`--serve: "${name}" twice`);
        opts.serve.push(path);
        break;
      }
      case '--press': case '--move': case '--release': {
        const [t, p] = splitTimed(value(), a);
        opts.pointer.push({ time: t, step: a.slice(2), ...parsePoint(p, a) });
        break;
      }
      case '--shot': {
        const [t, path] = splitTimed(value(), a);
        if (!path) throw new UsageError('--shot: missing file name');
        opts.shots.push({ time: t, path: resolve(cwd, path) });
        break;
      }
      case '--probe': {
        const [t, p] = splitTimed(value(), a);
        opts.probes.push({ time: t, ...parsePoint(p, a) });
        break;
      }
      case '--click': {
        const [t, p] = splitTimed(value(), a);
        opts.clicks.push({ time: t, ...parsePoint(p, a) });
        break;
      }
      case '--key': {
        const [t, rest] = splitTimed(value(), a);
        const m = /^(.+?)(?::(\d+))?$/.exec(rest);
        if (!m) throw new UsageError(`--key: bad key "${rest}"`);
        opts.keys.push({ time: t, key: m[1], hold: m[2] === undefined ? null : Number(m[2]) });
        break;
      }
      default:
        if (a.startsWith('-')) throw new UsageError(`unknown option ${a}`);
        if (opts.movie) throw new UsageError('only one movie per run');
        opts.movie = resolve(cwd, a);
    }
  }
  if (opts.page && opts.movie) throw new UsageError('a movie or --page, not both');
  // Under the fake clock the page has no audio context to record.
  if (opts.audio && !opts.realTime) throw new UsageError('--audio needs --real-time');
  if (!opts.help && !opts.movie && !opts.page) throw new UsageError('no movie given');
  return opts;
}

// ---------------------------------------------------------------------------
// SWF header: signature, version, length, stage RECT, frame rate and count.

class BitReader {
  constructor(bytes) { this.bytes = bytes; this.bit = 0; }
  ubits(n) {
    let v = 0;
    for (let i = 0; i < n; i++) {
      const byte = this.bit >> 3;
      if (byte >= this.bytes.length) throw new Error('header is truncated');
      v = v * 2 + ((this.bytes[byte] >> (7 - (this.bit & 7))) & 1);
      this.bit++;
    }
    return v;
  }
  sbits(n) {
    if (n === 0) return 0;
    const v = this.ubits(n);
    return v >= 2 ** (n - 1) ? v - 2 ** n : v;
  }
  byteOffset() { return (this.bit + 7) >> 3; }
}

export function readSwfHeader(file) {
  if (file.length < 8) throw new Error('file is shorter than a SWF header');
  const signature = file.toString('latin1', 0, 3);
  const version = file[3];
  const fileLength = file.readUInt32LE(4);
  let body;
  if (signature === 'FWS') {
    body = file.subarray(8);
  } else if (signature === 'CWS') {
    // Only the first bytes are needed; a partial flush accepts a stream that
    // is cut short or damaged further on.
    try {
      body = inflateSync(file.subarray(8), { finishFlush: zconst.Z_SYNC_FLUSH });
    } catch (e) {
      throw new Error(`compressed body does not inflate: ${e.message}`);
    }
  } else if (signature === 'ZWS') {
    throw new Error('LZMA-compressed header is not read here');
  } else {
    throw new Error(`not a SWF file (signature ${JSON.stringify(signature)})`);
  }
  const bits = new BitReader(body);
  const nbits = bits.ubits(5);
  const xmin = bits.sbits(nbits), xmax = bits.sbits(nbits);
  const ymin = bits.sbits(nbits), ymax = bits.sbits(nbits);
  const at = bits.byteOffset();
  if (at + 4 > body.length) throw new Error('header is truncated');
  const frameRate = body.readUInt16LE(at) / 256;
  const frameCount = body.readUInt16LE(at + 2);
  const width = Math.round((xmax - xmin) / 20);
  const height = Math.round((ymax - ymin) / 20);
  if (width < 1 || height < 1) throw new Error(`stage is empty (${width}x${height})`);
  return { signature, version, fileLength, width, height, frameRate, frameCount };
}

// ---------------------------------------------------------------------------
// PNG decoding of Chromium's screenshots (8-bit RGB or RGBA, not interlaced).

export function decodePng(png) {
  const sig = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (png.length < 8 || !png.subarray(0, 8).equals(sig)) throw new Error('not a PNG');
  let pos = 8, width = 0, height = 0, depth = 0, colour = 0, interlace = 0;
  const idat = [];
  while (pos + 8 <= png.length) {
    const len = png.readUInt32BE(pos);
    const type = png.toString('latin1', pos + 4, pos + 8);
    if (pos + 12 + len > png.length) throw new Error('PNG chunk overruns the file');
    const data = png.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4);
      depth = data[8]; colour = data[9]; interlace = data[12];
    } else if (type === 'IDAT') {
      idat.push(data);
    } else if (type === 'IEND') {
      break;
    }
    pos += 12 + len;
  }
  const channels = { 2: 3, 6: 4 }[colour];
  if (depth !== 8 || !channels || interlace !== 0) {
    throw new Error(`unsupported PNG (depth ${depth}, colour type ${colour}, interlace ${interlace})`);
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  if (raw.length < height * (stride + 1)) throw new Error('PNG data is short');
  const rgba = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      let add;
      switch (filter) {
        case 0: add = 0; break;
        case 1: add = a; break;
        case 2: add = b; break;
        case 3: add = (a + b) >> 1; break;
        case 4: {
          const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
          add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: throw new Error(`bad PNG filter ${filter}`);
      }
      line[i] = (line[i] + add) & 0xff;
    }
    for (let x = 0; x < width; x++) {
      const s = x * channels, d = (y * width + x) * 4;
      rgba[d] = line[s]; rgba[d + 1] = line[s + 1]; rgba[d + 2] = line[s + 2];
      rgba[d + 3] = channels === 4 ? line[s + 3] : 255;
    }
    prev = line;
  }
  return { width, height, rgba };
}

// ---------------------------------------------------------------------------
// The page: Ruffle's self-hosted build, the movie at scale 1 in the top-left
// corner, and a small API on window.__sw for the harness.

function pageHtml(stage, renderer, realTime) {
  // stage: the size of the player's box on the page.
  const config = {
    autoplay: 'on', splashScreen: false, unmuteOverlay: 'hidden', letterbox: 'off',
    allowScriptAccess: true, logLevel: 'warn', publicPath: '/ruffle/',
    contextMenu: 'off', showSwfDownload: false, polyfills: false,
    ...(renderer ? { preferredRenderer: renderer } : {}),
  };
  return `<!doctype html>
<html><head><meta charset="utf-8"><title>player</title>
<style>html,body{margin:0;padding:0;overflow:hidden;background:#000}
#stage{position:absolute;left:0;top:0;width:${stage.width}px;height:${stage.height}px}</style>
<script>
${realTime ? '' : `// Without an audio context Ruffle's clock is the page's (fake) clock alone.
delete window.AudioContext; delete window.webkitAudioContext;`}
window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = ${JSON.stringify(config)};
window.__sw = { traces: [], fscommands: [], state: 'loading', failure: null, t0: 0,
  player: () => document.getElementById('player') };
</script>
<script src="/ruffle/ruffle.js"></script>
</head><body><div id="stage"></div>
<script>
(async () => {
  const sw = window.__sw;
  try {
    const player = window.RufflePlayer.newest().createPlayer();
    player.id = 'player';
    player.style.width = '${stage.width}px';
    player.style.height = '${stage.height}px';
    player.style.display = 'block';
    document.getElementById('stage').appendChild(player);
    const api = player.ruffle();
    api.addFSCommandHandler((command, args) => {
      const at = performance.now();
      sw.fscommands.push({ at, command: String(command), args: String(args) });
      window.__swReport('fscommand', at, String(command), String(args));
    });
    await api.load({ url: '/movie.swf' });
    // Set after load(): the observer belongs to the player instance load() makes.
    api.traceObserver = (text) => {
      const at = performance.now();
      sw.traces.push({ at, text: String(text) });
      window.__swReport('trace', at, String(text));
    };
    sw.state = 'started';
  } catch (e) {
    sw.state = 'failed';
    sw.failure = String(e && e.message || e);
  }
})();
// Ruffle shows a panic screen for a movie it cannot play; report its text.
window.__sw.check = () => {
  const sw = window.__sw;
  const player = sw.player();
  const panic = player && player.shadowRoot && player.shadowRoot.querySelector('#panic');
  if (panic && sw.state !== 'failed') {
    sw.state = 'failed';
    sw.failure = panic.innerText.trim().replace(/\\s+/g, ' ');
  }
  const api = player && player.ruffle && player.ruffle();
  const loaded = !!(api && api.readyState === 2 && api.metadata);
  if (loaded && sw.state === 'started') {
    sw.state = 'loaded';
    sw.t0 = performance.now();  // movie time 0
  }
  return { state: sw.state, failure: sw.failure, t0: sw.t0 };
};
</script>
</body></html>`;
}

// The harness's part in a page someone else serves (--page): the same
// WebAudio removal as its own page, and the same window.__sw API, on the
// Ruffle player the page shows (an <object> or <embed> Ruffle replaced, or
// one the page made), whose traces and fscommands are taken once it has
// loaded its movie.
function pageModeScript(removeAudio, renderer) {
  return `(() => {
${removeAudio ? 'delete window.AudioContext; delete window.webkitAudioContext;' : ''}
${renderer ? `window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = { ...(window.RufflePlayer.config || {}), preferredRenderer: ${JSON.stringify(renderer)} };` : ''}
const sw = window.__sw = { traces: [], fscommands: [], state: 'loading', failure: null, t0: 0 };
sw.player = () => document.querySelector('ruffle-object, ruffle-embed, ruffle-player');
sw.check = () => {
  const player = sw.player();
  const panic = player && player.shadowRoot && player.shadowRoot.querySelector('#panic');
  if (panic && sw.state !== 'failed') {
    sw.state = 'failed';
    sw.failure = panic.innerText.trim().replace(/\\s+/g, ' ');
  }
  const api = player && player.ruffle && player.ruffle();
  if (sw.state === 'loading' && api && api.readyState === 2 && api.metadata) {
    api.traceObserver = (text) => {
      const at = performance.now();
      sw.traces.push({ at, text: String(text) });
      window.__swReport('trace', at, String(text));
    };
    api.addFSCommandHandler((command, args) => {
      const at = performance.now();
      sw.fscommands.push({ at, command: String(command), args: String(args) });
      window.__swReport('fscommand', at, String(command), String(args));
    });
    sw.state = 'loaded';
    sw.t0 = performance.now();
  }
  return { state: sw.state, failure: sw.failure, t0: sw.t0 };
};
})();`;
}

// Audio capture: every connection of an audio node to a context's output is
// doubled by a connection to a recorder of that context (a script processor
// whose own output stays silent), which keeps what reaches it, sample by
// sample, from the moment the page first plays a sound.
const audioCaptureScript = `(() => {
const Context = window.AudioContext;
if (!Context) return;
const rec = window.__swAudio = { rate: 0, left: [], right: [], frames: 0, startedAt: null };
const taps = new WeakMap();
const connect = AudioNode.prototype.connect;
const tap = (ctx) => {
  let t = taps.get(ctx);
  if (t) return t;
  t = ctx.createScriptProcessor(4096, 2, 2);
  t.onaudioprocess = (e) => {
    if (rec.startedAt === null) rec.startedAt = performance.now() - 1000 * e.inputBuffer.duration;
    rec.left.push(new Float32Array(e.inputBuffer.getChannelData(0)));
    rec.right.push(new Float32Array(e.inputBuffer.getChannelData(1)));
    rec.frames += e.inputBuffer.length;
  };
  rec.rate = ctx.sampleRate;
  connect.call(t, ctx.destination);
  taps.set(ctx, t);
  return t;
};
AudioNode.prototype.connect = function (dest, ...rest) {
  const result = connect.call(this, dest, ...rest);
  if (dest instanceof AudioDestinationNode && this !== taps.get(dest.context)) connect.call(this, tap(dest.context), rest[0] || 0);
  return result;
};
// The recording as 16-bit little-endian interleaved stereo, base64.
rec.take = () => {
  const pcm = new Int16Array(rec.frames * 2);
  let at = 0;
  for (let i = 0; i < rec.left.length; i++) {
    const l = rec.left[i], r = rec.right[i];
    for (let k = 0; k < l.length; k++) {
      pcm[at++] = Math.max(-32768, Math.min(32767, Math.round(l[k] * 32767)));
      pcm[at++] = Math.max(-32768, Math.min(32767, Math.round(r[k] * 32767)));
    }
  }
  const bytes = new Uint8Array(pcm.buffer);
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return { rate: rec.rate, frames: rec.frames, startedAt: rec.startedAt, data: btoa(text) };
};
})();`;

// A 16-bit PCM WAV file of interleaved samples.
function wavFile(pcm, rate, channels) {
  const header = Buffer.alloc(44);
  header.write('RIFF', 0, 'ascii');
  header.writeUInt32LE(36 + pcm.length, 4);
  header.write('WAVEfmt ', 8, 'ascii');
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(channels, 22);
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * channels * 2, 28);
  header.writeUInt16LE(channels * 2, 32);
  header.writeUInt16LE(16, 34);
  header.write('data', 36, 'ascii');
  header.writeUInt32LE(pcm.length, 40);
  return Buffer.concat([header, pcm]);
}

function startServer(html, movie, companions) {
  const types = { '.js': 'text/javascript', '.wasm': 'application/wasm', '.map': 'application/json',
    '.swf': 'application/x-shockwave-flash', '.jpg': 'image/jpeg', '.png': 'image/png', '.mp3': 'audio/mpeg' };
  const served = new Map(companions.map((f) => ['/' + basename(f), f]));
  const server = createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const send = (status, type, body) => {
      res.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-store' });
      res.end(body);
    };
    if (url.pathname === '/') return send(200, 'text/html; charset=utf-8', html);
    if (url.pathname === '/movie.swf') return send(200, 'application/x-shockwave-flash', movie);
    if (url.pathname === '/favicon.ico') return send(204, 'image/x-icon', '');
    const companion = served.get(url.pathname);
    if (companion) {
      if (!existsSync(companion)) return send(404, 'text/plain', 'not found');
      return send(200, types[extname(companion).toLowerCase()] || 'application/octet-stream', readFileSync(companion));
    }
    const m = /^\/ruffle\/([A-Za-z0-9._-]+)$/.exec(url.pathname);
    if (m && !m[1].startsWith('.')) {
      const file = join(ruffleDir, m[1]);
      if (existsSync(file)) return send(200, types[extname(file)] || 'application/octet-stream', readFileSync(file));
    }
    send(404, 'text/plain', 'not found');
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => ok(server));
  });
}

// ---------------------------------------------------------------------------

const STEP_MS = 16;            // one animation frame of the fake clock
const CLICK_GAP_MS = STEP_MS;  // pointer over the point before the press

function sleep(ms) { return new Promise((ok) => setTimeout(ok, ms)); }

// Waits for one step into the loaded movie. A step that does not come back
// within the stall limit means a script holds the page: the run is cut off
// (res.cutOff ends the race in main) and this step never settles.
async function guarded(promise, opts, res) {
  let timer;
  const stalled = new Promise((ok) => { timer = setTimeout(ok, opts.stall); });
  const outcome = await Promise.race([promise.then((v) => ({ v })), stalled.then(() => null)]);
  clearTimeout(timer);
  if (outcome) return outcome.v;
  res.cutOff('stall');
  return new Promise(() => {});
}

// Advances the fake clock. An exception thrown by one of the page's timer
// callbacks comes back from runFor; it is the page's error, not ours.
async function tick(page, ms, report) {
  try {
    await page.clock.runFor(ms);
  } catch (e) {
    if (page.isClosed()) throw e;
    report.errors.push(`script error: ${String(e.message).replace(/^clock\.runFor: /, '').split('\n')[0]}`);
  }
}

function chromiumArgs(defaultAutoplayPolicy) {
  return ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
    ...(defaultAutoplayPolicy ? [] : ['--autoplay-policy=no-user-gesture-required'])];
}

// A fresh browser context for one run: a new context of the pool's browser
// (its own cookies, storage and cache, as a new profile has), or a Chromium
// of its own with a new profile folder. The browser's own autoplay policy is
// a launch flag, so such runs always launch their own.
async function openContext(playwright, opts, viewport, res, pool) {
  if (pool && !opts.defaultAutoplayPolicy) {
    const browser = await pool.browser();
    return browser.newContext({ viewport, deviceScaleFactor: 1 });
  }
  res.profile = mkdtempSync(join(tmpdir(), 'sw-player-'));
  return playwright.chromium.launchPersistentContext(res.profile, {
    executablePath: chromiumPath,
    headless: true,
    viewport,
    deviceScaleFactor: 1,
    args: chromiumArgs(opts.defaultAutoplayPolicy),
  });
}

async function run(opts, report, res, pool) {
  let stage = opts.size;
  let movie = null;
  if (opts.page) {
    // The page's own layout decides where the player goes: the viewport is
    // a common window size (or --size), the stage is found once loaded.
    stage = stage || { width: 1280, height: 800 };
  } else {
    movie = readFileSync(opts.movie);
    try {
      report.header = readSwfHeader(movie);
      stage = stage || { width: report.header.width, height: report.header.height };
    } catch (e) {
      report.headerError = e.message;
      stage = stage || { width: 550, height: 400 };
    }
    if (opts.box) stage = opts.box;
  }
  report.stage = stage;

  for (const s of opts.shots) mkdirSync(dirname(s.path), { recursive: true });
  if (!existsSync(join(ruffleDir, 'ruffle.js'))) {
    throw new Error(`Ruffle is not installed in ${ruffleDir}: run "npm ci" in ${here} (scripts/setup does)`);
  }
  if (!existsSync(chromiumPath)) throw new Error(`no Chromium at ${chromiumPath}: install Debian's "chromium" (scripts/setup does)`);
  let playwright;
  try {
    playwright = await import('playwright-core');
  } catch (e) {
    throw new Error(`playwright-core is not installed: run "npm ci" in ${here} (${e.message})`);
  }

  const streamed = res.streamed;
  let origin;
  if (opts.page) {
    origin = new URL(opts.page).origin;
  } else {
    res.server = await startServer(pageHtml(stage, opts.renderer, opts.realTime), movie, opts.serve);
    origin = `http://127.0.0.1:${res.server.address().port}`;
  }
  const viewport = { width: Math.max(stage.width, 16), height: Math.max(stage.height, 16) };
  const context = res.context = await openContext(playwright, opts, viewport, res, pool);
  report.pooled = Boolean(pool && !opts.defaultAutoplayPolicy);
  if (opts.page) {
    await context.addInitScript(pageModeScript(!opts.realTime && !opts.defaultAutoplayPolicy, opts.renderer));
  }
  if (opts.audio) await context.addInitScript(audioCaptureScript);
  // Only our own server is reachable. A page the movie opens (getURL) is
  // answered with 204 No Content, which leaves the player's page where it
  // is, and noted; any other request is aborted.
  await context.route('**/*', (route) => {
    const request = route.request();
    if (request.url().startsWith(origin + '/')) return route.continue();
    if (request.isNavigationRequest()) {
      report.navigations.push({ time: report.time, url: request.url() });
      return route.fulfill({ status: 204 });
    }
    report.warnings.push(`blocked request: ${request.url()}`);
    return route.abort('blockedbyclient');
  });
  const page = context.pages()[0] || await context.newPage();
  page.on('console', (msg) => {
    const type = msg.type(), text = msg.text();
    const used = /Used renderer: ([\w-]+)/.exec(text);
    if (used) report.renderer = used[1];
    // Chromium's own notes about its software GL are not the player's.
    if (/GL Driver Message|GPU stall/.test(text)) return;
    // The recorder's own node (--audio).
    if (opts.audio && /ScriptProcessorNode is deprecated/.test(text)) return;
    if (type === 'error') report.errors.push(text);
    else if (type === 'warning') report.warnings.push(text);
  });
  page.on('pageerror', (err) => report.errors.push(`page error: ${err.message}`));
  // Traces and fscommands also stream out as they happen, so a movie that
  // later freezes the page still reports what it did before.
  await page.exposeFunction('__swReport', (kind, at, a, b) => {
    if (kind === 'trace') streamed.traces.push({ at, text: a });
    else streamed.fscommands.push({ at, command: a, args: b });
  });

  const fake = !opts.realTime;
  if (fake) {
    // pauseAt installs the fake clock and pauses it in one step, so no
    // time passes while Ruffle loads and movie time 0 is the same moment
    // in every run (install() followed by pauseAt() lets a few real
    // milliseconds slip in between).
    await page.clock.pauseAt(5000);
  }
  await page.goto(opts.page || origin + '/', { waitUntil: 'load' });

  // Loading: Ruffle fetches and compiles its WebAssembly and the movie in
  // real time and needs no timer for it, so the paused clock stays at 0
  // until the movie is there. A movie that never loads meets the watchdog.
  // Under the browser's own autoplay policy the audio context starts
  // suspended, and Ruffle then waits 200 ms of page time before it plays:
  // the clock moves on in frame steps until the movie is there.
  const nudge = fake && opts.defaultAutoplayPolicy;
  let state;
  for (;;) {
    state = await page.evaluate(() => window.__sw.check());
    if (state.state === 'loaded' || state.state === 'failed') break;
    if (nudge) await tick(page, STEP_MS, report);
    await sleep(10);
  }
  if (state.state === 'failed') {
    report.loadFailed = true;
    report.failure = state.failure;
    report.stoppedBy = 'load-failure';
    return;
  }
  report.loaded = true;
  streamed.t0 = state.t0;
  // A page's player: where it is, its size, the movie's properties and the
  // page's title.
  let clip = { x: 0, y: 0, width: stage.width, height: stage.height };
  if (opts.page) {
    const found = await page.evaluate(() => {
      const player = window.__sw.player();
      const r = player.getBoundingClientRect();
      const m = player.ruffle().metadata;
      return {
        title: document.title,
        rect: { x: r.left + window.scrollX, y: r.top + window.scrollY, width: r.width, height: r.height },
        header: { signature: null, version: m.swfVersion, fileLength: m.uncompressedLength, width: m.width,
          height: m.height, frameRate: m.frameRate, frameCount: m.numFrames },
      };
    });
    report.title = found.title;
    report.header = found.header;
    report.stage = stage = { width: found.rect.width, height: found.rect.height };
    report.stageOrigin = { x: found.rect.x, y: found.rect.y };
    clip = found.rect;
  }
  const frameMs = report.header && report.header.frameRate > 0 ? 1000 / report.header.frameRate : 1000 / 12;
  await guarded(page.evaluate(() => window.__sw.player().focus()), opts, res);

  // The timeline of requested actions, in movie milliseconds after load.
  const events = [];
  for (const s of opts.shots) events.push({ time: s.time, order: 3, kind: 'shot', ...s });
  for (const p of opts.probes) events.push({ time: p.time, order: 3, kind: 'probe', ...p });
  // A click: the pointer moves onto the point, and the button goes down a
  // moment later (a button reacts to a press only once it knows the pointer
  // is over it) and comes up one frame after that.
  for (const c of opts.clicks) {
    events.push({ time: c.time, order: 1, kind: 'pointermove', x: c.x, y: c.y });
    events.push({ time: c.time + CLICK_GAP_MS, order: 2, kind: 'pointerdown', x: c.x, y: c.y });
    events.push({ time: c.time + CLICK_GAP_MS + Math.max(STEP_MS, Math.round(frameMs)), order: 0, kind: 'pointerup', x: c.x, y: c.y });
  }
  // Separate pointer steps (a drag): the button stays down from a press to
  // the next release.
  const stepKind = { press: 'pointerdown', move: 'pointermove', release: 'pointerup' };
  const stepOrder = { press: 2, move: 1, release: 0 };
  for (const p of opts.pointer) {
    events.push({ time: p.time, order: stepOrder[p.step], kind: stepKind[p.step], x: p.x, y: p.y, step: true });
  }
  for (const k of opts.keys) {
    const hold = k.hold ?? Math.round(2 * frameMs);
    events.push({ time: k.time, order: 1, kind: 'keydown', key: k.key });
    events.push({ time: k.time + hold, order: 0, kind: 'keyup', key: k.key });
  }
  events.sort((a, b) => a.time - b.time || a.order - b.order);
  const lastEvent = events.length ? events[events.length - 1].time : 0;
  const end = Math.max(opts.time ?? (opts.untilTrace !== null ? 30000 : 1000), lastEvent);

  // Screenshots shared by the shots and probes of one moment.
  const shotsAt = new Map();
  const screenshot = async (time) => {
    if (!shotsAt.has(time)) {
      shotsAt.set(time, await guarded(page.screenshot({ clip }), opts, res));
    }
    return shotsAt.get(time);
  };

  let now = 0;
  let traced = false;
  let buttonDown = false;
  const traceSeen = () => opts.untilTrace !== null && streamed.traces.some((t) => t.text === opts.untilTrace);
  const advance = async (target) => {
    while (now < target && !traced) {
      const step = Math.min(STEP_MS, target - now);
      if (fake) await guarded(tick(page, step, report), opts, res);
      else await sleep(step);
      now += step;
      report.time = now;
      traced = traceSeen();
    }
  };

  traced = traceSeen();
  for (const ev of events) {
    await advance(ev.time);
    if (traced) break;
    if (ev.kind === 'shot') {
      writeFileSync(ev.path, await screenshot(ev.time));
      report.screenshots.push({ time: ev.time, path: ev.path });
    } else if (ev.kind === 'probe') {
      const img = decodePng(await screenshot(ev.time));
      const x = Math.floor(ev.x), y = Math.floor(ev.y);
      let rgba = null;
      if (x >= 0 && y >= 0 && x < img.width && y < img.height) {
        const i = (y * img.width + x) * 4;
        rgba = [img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]];
      } else {
        report.warnings.push(`probe ${ev.x},${ev.y} lies outside the stage`);
      }
      report.probes.push({ time: ev.time, x: ev.x, y: ev.y, rgba });
    } else if (ev.kind === 'keydown') {
      await guarded(page.keyboard.down(ev.key), opts, res);
    } else if (ev.kind === 'keyup') {
      await guarded(page.keyboard.up(ev.key), opts, res);
    } else {
      // Ruffle's WebGL canvas stops seeing Playwright's mouse after the
      // first move, so pointer events go to the canvas directly. A press
      // step moves the pointer onto its point first.
      if (ev.kind === 'pointerdown') buttonDown = true;
      else if (ev.kind === 'pointerup') buttonDown = false;
      const moves = ev.step && ev.kind !== 'pointermove'
        ? [{ ...ev, kind: 'pointermove', held: ev.kind === 'pointerup' }, { ...ev, held: buttonDown }]
        : [{ ...ev, held: buttonDown }];
      for (const one of moves) await guarded(page.evaluate(({ kind, x, y, held }) => {
        const canvas = window.__sw.player().shadowRoot.querySelector('canvas');
        const r = canvas.getBoundingClientRect();
        const init = {
          bubbles: true, cancelable: true, composed: true, pointerId: 1, pointerType: 'mouse',
          isPrimary: true, clientX: r.left + x, clientY: r.top + y,
          button: kind === 'pointermove' ? -1 : 0,  // -1: no button changed
          buttons: held ? 1 : 0,
        };
        canvas.dispatchEvent(new PointerEvent(kind, init));
      }, one), opts, res);
      if (ev.kind === 'pointermove') report.clicks.push({ time: ev.time, x: ev.x, y: ev.y });
    }
  }
  if (!traced) await advance(end);
  report.time = now;
  report.stoppedBy = traced ? 'trace' : 'time';
  // The page's own lists are complete; the streamed ones may still miss
  // the last message in flight.
  const final = await guarded(page.evaluate(() => {
    const sw = window.__sw;
    return { ...sw.check(), fscommands: sw.fscommands, traces: sw.traces };
  }), opts, res);
  if (final.state === 'failed') {
    report.loadFailed = true;
    report.failure = final.failure;
  }
  streamed.traces = final.traces;
  streamed.fscommands = final.fscommands;
  if (opts.audio) {
    const taken = await guarded(page.evaluate(() => (window.__swAudio ? window.__swAudio.take() : null)), opts, res);
    mkdirSync(dirname(opts.audio), { recursive: true });
    const pcm = taken ? Buffer.from(taken.data, 'base64') : Buffer.alloc(0);
    writeFileSync(opts.audio, wavFile(pcm, taken && taken.rate ? taken.rate : 44100, 2));
    report.audio = {
      path: opts.audio, sampleRate: taken && taken.rate ? taken.rate : 44100, frames: taken ? taken.frames : 0,
      // Movie time of the first recorded sample; null when nothing played.
      start: taken && taken.startedAt !== null ? Math.round(taken.startedAt - streamed.t0) : null,
    };
    if (!taken) report.warnings.push('no audio context: nothing was recorded');
  }
}

// Copies what the movie said into the report, in movie time.
function collect(streamed, report) {
  const t0 = streamed.t0 ?? 0;
  report.traceLog = streamed.traces.map((t) => ({ time: Math.round(t.at - t0), text: t.text }));
  report.traces = report.traceLog.map((t) => t.text);
  report.fscommands = streamed.fscommands.map((f) => ({ time: Math.round(f.at - t0), command: f.command, args: f.args }));
}

// Closes the browser, the server and the profile folder, whatever state the
// run ended in; a frozen page must not keep the close waiting.
async function release(res) {
  if (res.context) await Promise.race([res.context.close().catch(() => {}), sleep(5000)]);
  if (res.server) res.server.close();
  if (res.profile) rmSync(res.profile, { recursive: true, force: true });
}

// Plays one run and returns its report and exit status; never throws.
// onStart receives the run's resources as soon as they exist.
export async function play(opts, pool = null, onStart = () => {}) {
  const report = {
    movie: opts.movie, page: opts.page, title: null, header: null, headerError: null, stage: null, clock: opts.realTime ? 'real' : 'fake',
    renderer: null, loaded: false, loadFailed: false, failure: null, stoppedBy: null,
    timedOut: false, pooled: false, time: 0, traces: [], traceLog: [], navigations: [], fscommands: [], errors: [], warnings: [],
    probes: [], screenshots: [], clicks: [], audio: null, harnessError: null,
  };
  let status = 0;
  const res = { context: null, server: null, profile: null, cutOff: null, streamed: { t0: null, traces: [], fscommands: [] } };
  onStart(res);
  // The watchdog: a movie script that never returns freezes the page and
  // every call into it, so the run is cut off from outside.
  const timedOut = new Promise((ok) => { res.cutOff = ok; });
  const watchdog = setTimeout(() => res.cutOff('timeout'), opts.timeout);
  // A run cut off by the watchdog may still fail later in the background
  // (its browser context closes under it); that is no longer its outcome.
  const running = run(opts, report, res, pool).then(() => 'done');
  running.catch(() => {});
  try {
    const outcome = await Promise.race([running, timedOut]);
    if (outcome !== 'done') {
      report.timedOut = true;
      report.stoppedBy = 'timeout';
      report.errors.push(outcome === 'stall'
        ? `the movie held the page for more than ${opts.stall} ms`
        : `the run did not finish within ${opts.timeout} ms`);
    }
  } catch (e) {
    report.harnessError = e.message;
    status = 1;
  }
  clearTimeout(watchdog);
  collect(res.streamed, report);
  await release(res);
  // A run cut off by the watchdog may still be finishing in the background
  // (the frozen call returns while the browser closes); its outcome stands.
  if (report.timedOut) report.stoppedBy = 'timeout';
  return { report, status };
}

async function main() {
  const argv = process.argv.slice(2);
  if (argv[0] === '--pool' || argv[0] === '--pool-start' || argv[0] === '--pool-stop') {
    const { poolMain } = await import('./harness_pool.mjs');
    process.exit(await poolMain(argv, { play, parseArgs, UsageError, chromiumArgs, chromiumPath, here }));
  }
  let opts;
  try {
    opts = parseArgs(argv);
  } catch (e) {
    if (!(e instanceof UsageError)) throw e;
    process.stderr.write(`harness: ${e.message}\n${usage}\n`);
    process.exit(2);
  }
  if (opts.help) { process.stdout.write(usage + '\n'); return; }

  // Ended from outside: close the browser and remove the profile first.
  let current = null;
  for (const signal of ['SIGTERM', 'SIGINT']) {
    process.once(signal, () => { (current ? release(current) : Promise.resolve()).finally(() => process.exit(1)); });
  }
  const { report, status } = await play(opts, null, (res) => { current = res; });
  process.stdout.write(JSON.stringify(report, null, 1) + '\n', () => process.exit(status));
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) await main();
