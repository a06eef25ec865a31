// Serves a folder on 127.0.0.1 only (the browser build's page: `make web-serve`), with the types
// browsers insist on for WebAssembly.
//   node web/serve.js [FOLDER] [PORT]    (PORT 0 or left out: any free port)
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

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
function serve(folder, port = 0) {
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
      res.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Content-Length': st.size,
        'Cache-Control': 'no-cache',
      });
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

module.exports = { serve };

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
