// A stand-in for the maker's update and changelog service on this machine,
// with a signing key pair made for the run: the application is pointed at it
// through QUILLPANE_SERVICE_URL and QUILLPANE_UPDATER_PUBKEY.
import crypto from 'node:crypto';
import http from 'node:http';

export const SERVICE_PORT = 4321;
export const SERVICE_URL = `http://localhost:${SERVICE_PORT}`;

/** A minisign key pair; `pubkey` is the configuration's form (Base64 of the two-line key text). */
export function makeSigningKey() {
  const { publicKey, privateKey } = crypto.generateKeyPairSync('ed25519');
  const raw = Buffer.from(publicKey.export({ format: 'jwk' }).x, 'base64url');
  const id = crypto.randomBytes(8);
  const text = `untrusted comment: minisign public key\n${Buffer.concat([Buffer.from('Ed'), id, raw]).toString('base64')}\n`;
  return { id, privateKey, pubkey: Buffer.from(text).toString('base64') };
}

/** The release description's form of a prehashed minisign signature of `data`. */
export function sign(key, data) {
  const digest = crypto.createHash('blake2b512').update(data).digest();
  const signature = crypto.sign(null, digest, key.privateKey);
  const trusted = 'timestamp:1765000000\tfile:quillpane.tar.gz';
  const global = crypto.sign(null, Buffer.concat([signature, Buffer.from(trusted)]), key.privateKey);
  const text =
    'untrusted comment: signature from the test key\n' +
    `${Buffer.concat([Buffer.from('ED'), key.id, signature]).toString('base64')}\n` +
    `trusted comment: ${trusted}\n${global.toString('base64')}\n`;
  return Buffer.from(text).toString('base64');
}

/**
 * Starts the service. Set its answers on the returned object: `check` (a
 * release description, or null for 204), `down` (every connection is
 * dropped), `changelog` (status and body), `archive` (bytes, sent in chunks of
 * `chunk` bytes every `pace` ms), `image` (PNG bytes). `requests` lists the
 * paths asked for.
 */
export async function startUpdateService() {
  const service = {
    check: null,
    down: false,
    changelog: { status: 200, body: { releases: [] } },
    archive: Buffer.alloc(0),
    chunk: 256 * 1024,
    pace: 150,
    image: Buffer.alloc(0),
    requests: [],
  };
  const server = http.createServer(async (req, res) => {
    service.requests.push(req.url);
    if (service.down) return req.socket.destroy();
    const url = new URL(req.url, SERVICE_URL);
    if (url.pathname === '/api/update-check') {
      if (!service.check) return res.writeHead(204).end();
      return res.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify(service.check));
    }
    if (url.pathname === '/api/changelog') {
      // The pages fetch from their own origin: the answer must allow it.
      return res
        .writeHead(service.changelog.status, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' })
        .end(JSON.stringify(service.changelog.body));
    }
    if (url.pathname === '/download/quillpane.tar.gz') {
      res.writeHead(200, { 'Content-Type': 'application/gzip', 'Content-Length': service.archive.length });
      for (let at = 0; at < service.archive.length; at += service.chunk) {
        res.write(service.archive.subarray(at, at + service.chunk));
        await new Promise((r) => setTimeout(r, service.pace));
      }
      return res.end();
    }
    if (url.pathname.startsWith('/images/')) return res.writeHead(200, { 'Content-Type': 'image/png' }).end(service.image);
    res.writeHead(404).end();
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(SERVICE_PORT, resolve);
  });
  service.close = () =>
    new Promise((resolve) => {
      server.closeAllConnections();
      server.close(resolve);
    });
  return service;
}
