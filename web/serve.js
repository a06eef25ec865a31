// Serves a folder on 127.0.0.1 only (the browser build's page: `make web-serve`), with the types
// browsers insist on for WebAssembly, and the page's code and data gzipped for browsers that take
// it, as a host should serve them (see `make web-zip`).
//   node web/serve.js [FOLDER] [PORT]    (PORT 0 or left out: any free port)
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

// What a host should compress: the code, the data and the page. The pictures and sounds inside
// the data are compressed already, the rest of it is not; the MP3 files gain nothing.
const COMPRESSED = new Set(['.html', '.js', '.wasm', '.data', '.json']);
const gzipped = new Map();  // file -> { mtimeMs, size, body }

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.json': 'application/json',
  '.zip': 'application/zip',
};

// Starts serving `folder`; resolves to the server once it listens (its address() has the port).
// options.gzip: false serves every file as it is.
function serve(folder, port = 0, options = {}) {
  const gzip = options.gzip !== false;
  const root = fs.realpathSync(folder);
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400).end('bad address');
      return;
    }
    if (name.endsWith('/')) {
      name += 'korvessa.html';
    }
    const file = path.resolve(root, '.' + name);
    // Nothing outside the folder, whatever the address says.
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end('forbidden');
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      const headers = {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Content-Length': st.size,
        'Cache-Control': 'no-cache',
      };
      if (gzip && COMPRESSED.has(path.extname(file)) &&
          /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        let packed = gzipped.get(file);
        if (!packed || packed.mtimeMs !== st.mtimeMs || packed.size !== st.size) {
          packed = { mtimeMs: st.mtimeMs, size: st.size,
                     body: zlib.gzipSync(fs.readFileSync(file), { level: 9 }) };
          gzipped.set(file, packed);
        }
        headers['Content-Encoding'] = 'gzip';
        headers['Content-Length'] = packed.body.length;
        headers['Vary'] = 'Accept-Encoding';
        res.writeHead(200, headers);
        res.end(req.method === 'HEAD' ? undefined : packed.body);
        return;
      }
      res.writeHead(200, headers);
      if (req.method === 'HEAD') {
        res.end();
        return;
      }
      fs.createReadStream(file).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = { serve, COMPRESSED };

if (require.main === module) {
  const folder = process.argv[2] || 'build-web';
  const port = Number(process.argv[3] || 0);
  serve(folder, port).then((server) => {
    console.log(`Korvessa: http://127.0.0.1:${server.address().port}/korvessa.html` +
                ' (Ctrl+C stops)');
  }, (err) => {
    console.error(`korvessa: error: cannot serve ${folder}: ${err.message}`);
    process.exit(1);
  });
}
