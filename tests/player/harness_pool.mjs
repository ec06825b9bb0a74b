// The harness's pool: one headless Chromium that plays the runs its clients
// send over a Unix socket, each in a fresh browser context. A run through
// the pool skips starting Node, Playwright and Chromium, which is most of
// the time a short run takes.
//
// Protocol, one request per connection: the client writes one line of JSON,
// {"cwd": DIR, "args": [harness arguments]}, and reads one line back,
// {"status": 0|1, "report": {...}} (the report and exit status a run of
// `node harness.mjs ARGS` in DIR would give) or {"status": 2, "usage": TEXT}
// for arguments the harness refuses. {"quit": true} ends the pool.
//
//   node harness.mjs --pool-start SOCKET   starts a pool in the background
//   node harness.mjs --pool-stop SOCKET    ends it
//   node harness.mjs --pool SOCKET         is the pool

import { spawn } from 'node:child_process';
import { openSync, rmSync } from 'node:fs';
import { createConnection, createServer } from 'node:net';

const IDLE_MS = 15 * 60 * 1000;  // a pool nobody stopped ends by itself
const START_MS = 60000;          // the background pool must answer within this

function sleep(ms) { return new Promise((ok) => setTimeout(ok, ms)); }

// Sends one request and resolves with the parsed answer, or null when
// nobody listens on the socket.
export function ask(socket, request, limitMs = 10000) {
  return new Promise((ok) => {
    const conn = createConnection(socket);
    let text = '';
    const timer = setTimeout(() => { conn.destroy(); ok(null); }, limitMs);
    conn.on('connect', () => conn.write(JSON.stringify(request) + '\n'));
    conn.on('data', (d) => { text += d; });
    conn.on('error', () => { clearTimeout(timer); ok(null); });
    conn.on('close', () => {
      clearTimeout(timer);
      try { ok(JSON.parse(text)); } catch { ok(null); }
    });
  });
}

async function serve(socket, h) {
  const playwright = await import('playwright-core');
  let launching = null;
  let active = 0;
  let idle = null;
  const pool = {
    // The shared browser, launched on first use and again after a crash.
    browser() {
      if (!launching) {
        launching = playwright.chromium.launch({ executablePath: h.chromiumPath, headless: true, args: h.chromiumArgs(false) });
        launching.then((b) => b.on('disconnected', () => { launching = null; }), () => { launching = null; });
      }
      return launching;
    },
  };
  let server;
  const quit = async () => {
    clearTimeout(idle);
    server.close();
    rmSync(socket, { force: true });
    if (launching) await Promise.race([launching.then((b) => b.close()).catch(() => {}), sleep(5000)]);
    process.exit(0);
  };
  const armIdle = () => {
    clearTimeout(idle);
    idle = setTimeout(() => { if (active === 0) quit(); else armIdle(); }, IDLE_MS);
  };

  const handle = async (line, conn) => {
    let request;
    try { request = JSON.parse(line); } catch { request = null; }
    if (request && request.quit) {
      conn.end(JSON.stringify({ status: 0 }) + '\n', quit);
      return;
    }
    if (!request || !Array.isArray(request.args) || typeof request.cwd !== 'string') {
      conn.end(JSON.stringify({ status: 2, usage: 'bad request' }) + '\n');
      return;
    }
    let opts;
    try {
      opts = h.parseArgs(request.args.map(String), request.cwd);
    } catch (e) {
      if (!(e instanceof h.UsageError)) throw e;
      conn.end(JSON.stringify({ status: 2, usage: e.message }) + '\n');
      return;
    }
    active++;
    try {
      const { report, status } = await h.play(opts, pool);
      conn.end(JSON.stringify({ status, report }) + '\n');
    } finally {
      active--;
      armIdle();
    }
  };

  // A failure of one run's leftovers (a context closed under a frozen page)
  // must not end the pool.
  process.on('unhandledRejection', (e) => process.stderr.write(`pool: ${e && e.message}\n`));
  rmSync(socket, { force: true });
  server = createServer((conn) => {
    let text = '';
    const onData = (d) => {
      text += d;
      const nl = text.indexOf('\n');
      if (nl < 0) return;
      conn.off('data', onData);
      handle(text.slice(0, nl), conn).catch((e) => conn.end(JSON.stringify({ status: 1, report: { harnessError: e.message } }) + '\n'));
    };
    conn.on('data', onData);
    conn.on('error', () => {});
  });
  await new Promise((ok, fail) => { server.once('error', fail); server.listen(socket, ok); });
  for (const signal of ['SIGTERM', 'SIGINT']) process.once(signal, quit);
  armIdle();
  await pool.browser();  // ready to play once it answers
  await new Promise(() => {});
}

export async function poolMain(argv, h) {
  const [mode, socket] = argv;
  if (!socket || argv.length > 2) {
    process.stderr.write(`harness: ${mode} needs one Unix socket path\n`);
    return 2;
  }
  if (mode === '--pool') {
    await serve(socket, h);
    return 0;
  }
  if (mode === '--pool-stop') {
    await ask(socket, { quit: true });
    for (let i = 0; i < 100 && await ask(socket, { ping: true }, 1000); i++) await sleep(100);
    rmSync(socket, { force: true });
    return 0;
  }
  // --pool-start: a pool left from an earlier run ends first, so the pool
  // always plays with the harness as it is now.
  if (await ask(socket, { quit: true }, 5000)) await sleep(500);
  const log = openSync(`${socket}.log`, 'w');
  const child = spawn(process.execPath, [`${h.here}/harness.mjs`, '--pool', socket], {
    detached: true, stdio: ['ignore', log, log],
  });
  child.unref();
  const deadline = Date.now() + START_MS;
  while (Date.now() < deadline) {
    const answer = await ask(socket, { ping: true }, 2000);
    if (answer) return 0;
    if (child.exitCode !== null) break;
    await sleep(200);
  }
  process.stderr.write(`harness: the pool did not start on ${socket} (see ${socket}.log)\n`);
  return 1;
}
