// The harness's own readers, without a browser: the SWF header, the PNG
// decoder behind the probes, and the command line.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deflateSync, crc32 } from 'node:zlib';
import { resolve } from 'node:path';
import { readSwfHeader, decodePng, parseArgs } from './harness.mjs';

// RECT with 13-bit fields 0, 4000, 0, 2000 (200 x 100 pixels), 8 fps, 3 frames.
const body = Buffer.from([0x68, 0x00, 0x1f, 0x40, 0x00, 0x03, 0xe8, 0x00, 0x00, 0x08, 0x03, 0x00,
  0x40, 0x00, 0x00, 0x00]);
const swf = (sig, version, payload) => {
  const head = Buffer.alloc(8);
  head.write(sig, 0, 'latin1');
  head[3] = version;
  head.writeUInt32LE(8 + body.length, 4);
  return Buffer.concat([head, payload]);
};

test('reads the stage, rate and frame count of FWS and CWS headers', () => {
  for (const file of [swf('FWS', 8, body), swf('CWS', 8, deflateSync(body))]) {
    const h = readSwfHeader(file);
    assert.deepEqual(h, { signature: file.toString('latin1', 0, 3), version: 8, fileLength: 24,
      width: 200, height: 100, frameRate: 8, frameCount: 3 });
  }
});

test('reads the header of a compressed file that is cut short', () => {
  // Noise does not compress, so 40 bytes hold the header and little more.
  let seed = 1;
  const noise = Buffer.alloc(4000).map(() => (seed = (seed * 1103515245 + 12345) % 2 ** 31) >> 23);
  const packed = deflateSync(Buffer.concat([body, noise]));
  assert.ok(packed.length > 1000);
  const h = readSwfHeader(swf('CWS', 10, packed.subarray(0, 40)));
  assert.equal(h.width, 200);
  assert.equal(h.frameCount, 3);
});

test('stage size comes from the RECT extent, origin and odd twips included', () => {
  // 14-bit fields -20, 6010, 40, 4050 twips: 301.5 x 200.5 pixels, rounded.
  const bits = [14, -20, 6010, 40, 4050];
  let s = bits[0].toString(2).padStart(5, '0');
  for (const v of bits.slice(1)) s += (v & 0x3fff).toString(2).padStart(14, '0');
  s = s.padEnd(Math.ceil(s.length / 8) * 8, '0');
  const rect = Buffer.from(s.match(/.{8}/g).map((b) => parseInt(b, 2)));
  const h = readSwfHeader(Buffer.concat([Buffer.from('FWS\x06\x00\x00\x00\x00', 'latin1'), rect,
    Buffer.from([0x80, 0x0c, 0x01, 0x00])]));
  assert.equal(h.width, 302);
  assert.equal(h.height, 201);
  assert.equal(h.frameRate, 12.5);
});

test('refuses what is not a readable header', () => {
  const cases = [
    [Buffer.alloc(0), /shorter than a SWF header/],
    [Buffer.from('<html>xx', 'latin1'), /not a SWF file/],
    [Buffer.from('ZWS\x0d\x00\x00\x00\x00', 'latin1'), /LZMA/],
    [Buffer.from('FWS\x08\x10\x00\x00\x00\x68\x00', 'latin1'), /truncated/],
    [Buffer.from('CWS\x08\x10\x00\x00\x00junkjunk', 'latin1'), /does not inflate/],
    [swf('FWS', 8, Buffer.from([0x00, 0x00, 0x08, 0x01, 0x00])), /stage is empty/],
  ];
  for (const [file, message] of cases) assert.throws(() => readSwfHeader(file), message);
});

// A PNG of the given rows (RGB or RGBA), each row filtered with its own type.
function png(width, rows, channels, filters) {
  const chunk = (type, data) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, 'latin1');
    data.copy(out, 8);
    out.writeUInt32BE(crc32(Buffer.concat([Buffer.from(type, 'latin1'), data])), 8 + data.length);
    return out;
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(rows.length, 4);
  ihdr[8] = 8;
  ihdr[9] = channels === 4 ? 6 : 2;
  const stride = width * channels;
  let prev = Buffer.alloc(stride);
  const raw = [];
  rows.forEach((row, y) => {
    const line = Buffer.from(row);
    const out = Buffer.alloc(stride + 1);
    out[0] = filters[y];
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predict = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filters[y]];
      out[i + 1] = (line[i] - predict) & 0xff;
    }
    raw.push(out);
    prev = line;
  });
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(Buffer.concat(raw))), chunk('IEND', Buffer.alloc(0))]);
}

test('decodes every PNG row filter, RGB and RGBA', () => {
  const rows = [
    [10, 200, 30, 250, 5, 128, 0, 0, 0],
    [12, 190, 40, 240, 15, 120, 255, 255, 255],
    [200, 10, 90, 1, 2, 3, 100, 150, 200],
    [0, 0, 0, 255, 255, 255, 7, 77, 177],
    [33, 66, 99, 33, 66, 99, 33, 66, 99],
  ];
  const img = decodePng(png(3, rows, 3, [0, 1, 2, 3, 4]));
  assert.equal(img.width, 3);
  assert.equal(img.height, 5);
  rows.forEach((row, y) => {
    for (let x = 0; x < 3; x++) {
      assert.deepEqual([...img.rgba.subarray((y * 3 + x) * 4, (y * 3 + x) * 4 + 4)],
        [row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 255], `pixel ${x},${y}`);
    }
  });
  const rgba = decodePng(png(2, [[1, 2, 3, 4, 250, 251, 252, 253], [9, 8, 7, 6, 5, 4, 3, 2]], 4, [4, 3]));
  assert.deepEqual([...rgba.rgba], [1, 2, 3, 4, 250, 251, 252, 253, 9, 8, 7, 6, 5, 4, 3, 2]);
});

test('refuses PNG files it cannot read', () => {
  assert.throws(() => decodePng(Buffer.from('not a png')), /not a PNG/);
  const grey = png(1, [[0]], 1, [0]);
  grey[8 + 8 + 9] = 0;  // IHDR colour type: greyscale
  assert.throws(() => decodePng(grey), /unsupported PNG/);
  const cut = png(2, [[1, 2, 3, 4, 5, 6]], 3, [0]);
  assert.throws(() => decodePng(cut.subarray(0, 30)), /overruns/);
});

test('command line: values and mistakes', () => {
  const o = parseArgs(['m.swf', '--shot', '100:/tmp/a.png', '--probe', '5:1.5,2', '--click', '7:3,4',
    '--key', '9:ArrowRight', '--key', '20:a:300', '--until-trace', 'x:y', '--time', '50']);
  assert.equal(o.shots[0].time, 100);
  assert.equal(o.shots[0].path, '/tmp/a.png');
  assert.deepEqual(o.probes[0], { time: 5, x: 1.5, y: 2 });
  assert.deepEqual(o.clicks[0], { time: 7, x: 3, y: 4 });
  assert.deepEqual(o.keys, [{ time: 9, key: 'ArrowRight', hold: null }, { time: 20, key: 'a', hold: 300 }]);
  assert.equal(o.untilTrace, 'x:y');
  assert.equal(o.time, 50);
  for (const bad of [[], ['a.swf', 'b.swf'], ['m.swf', '--probe', '5:1'], ['m.swf', '--probe', 'x:1,2'],
    ['m.swf', '--time'], ['m.swf', '--renderer', 'opengl'], ['m.swf', '--key', '5:'], ['m.swf', '--size', '0x5'],
    ['m.swf', '--bogus']]) {
    assert.throws(() => parseArgs(bad), (e) => e.constructor.name === 'UsageError', JSON.stringify(bad));
  }
});

test('command line: companion files, a player box and pointer steps', () => {
  const o = parseArgs(['m.swf', '--serve', '/tmp/x/show.swf', '--serve', 'b-1.jpg', '--box', '1280x960',
    '--press', '10:5,6', '--move', '20:45,36', '--release', '30:45,36']);
  assert.deepEqual(o.serve, ['/tmp/x/show.swf', resolve('b-1.jpg')]);
  assert.deepEqual(o.box, { width: 1280, height: 960 });
  assert.deepEqual(o.pointer, [{ time: 10, step: 'press', x: 5, y: 6 }, { time: 20, step: 'move', x: 45, y: 36 },
    { time: 30, step: 'release', x: 45, y: 36 }]);
  assert.equal(parseArgs(['m.swf']).box, null);
  assert.equal(parseArgs(['m.swf', '--real-time', '--audio', '/tmp/a.wav']).audio, '/tmp/a.wav');
  assert.throws(() => parseArgs(['m.swf', '--audio', '/tmp/a.wav']), /--audio needs --real-time/);
  for (const bad of [['m.swf', '--serve', '/tmp/movie.swf'], ['m.swf', '--serve', '/tmp/a b.swf'],
    ['m.swf', '--serve', '/tmp/.hidden'], ['m.swf', '--serve', '/a/s.swf', '--serve', '/b/s.swf'],
    ['m.swf', '--box', '10'], ['m.swf', '--press', '5:1'], ['m.swf', '--move', 'x:1,2']]) {
    assert.throws(() => parseArgs(bad), (e) => e.constructor.name === 'UsageError', JSON.stringify(bad));
  }
});

test('command line: a page on 127.0.0.1 instead of a movie', () => {
  const o = parseArgs(['--page', 'http://127.0.0.1:8080/k/Q%26A%20%232.html', '--default-autoplay-policy',
    '--shot', '500:/tmp/a.png']);
  assert.equal(o.movie, null);
  assert.equal(o.page, 'http://127.0.0.1:8080/k/Q%26A%20%232.html');
  assert.equal(o.defaultAutoplayPolicy, true);
  assert.equal(parseArgs(['m.swf']).defaultAutoplayPolicy, false);
  for (const bad of [['--page', 'https://127.0.0.1/x.html'], ['--page', 'http://example.com/x.html'],
    ['--page', 'http://10.0.0.1/x.html'], ['--page', 'file:///tmp/x.html'], ['--page', 'not a url'],
    ['m.swf', '--page', 'http://127.0.0.1/x.html'], ['--page']]) {
    assert.throws(() => parseArgs(bad), (e) => e.constructor.name === 'UsageError', JSON.stringify(bad));
  }
});

test('command line: relative paths are taken from the given folder', () => {
  const o = parseArgs(['m.swf', '--shot', '1:out/a.png', '--serve', 'show.swf'], '/work/x');
  assert.equal(o.movie, '/work/x/m.swf');
  assert.equal(o.shots[0].path, '/work/x/out/a.png');
  assert.deepEqual(o.serve, ['/work/x/show.swf']);
  assert.equal(parseArgs(['/abs/m.swf'], '/work/x').movie, '/abs/m.swf');
});
