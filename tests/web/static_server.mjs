// A plain static server on 127.0.0.1 for the browser suite: the page's files
// with their types, nothing else (any static host serves build/web/ alike).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.data': 'application/octet-stream',
};

// Serves root at /, and each folder of mounts ({ '/replays/': dir }) at its prefix.
export function serve(root, mounts = {}) {
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    let base = path.resolve(root);
    for (const [prefix, dir] of Object.entries(mounts)) {
      if (name.startsWith(prefix)) {
        base = path.resolve(dir);
        name = `/${name.slice(prefix.length)}`;
      }
    }
    const file = path.join(base, name.endsWith('/') ? `${name}index.html` : name);
    if (!file.startsWith(base + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}
