// Helpers for start.sh: write the seed file, then (once the server answers) publish the client
// identifier document as a public resource and write the file tests read.
//   node fixture.mjs seed SEED_FILE
//   node fixture.mjs publish BASE_URL INFO_FILE [LAYOUT]
// Each layout's logins come back to a loopback port of its own, so tests on different layouts
// never wait for each other's login.
import { readFileSync, writeFileSync, renameSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const accounts = JSON.parse(readFileSync(join(here, 'accounts.json'), 'utf8'));
const clientAccount = accounts.find((a) => a.name === 'clientapp');
const redirectPorts = { file: 4400, 'file-root-pod': 4401, 'file-acp': 4402 };
// The one account file-root-pod.json makes, owner of the pod at the server's root.
const rootAccount = { name: 'root', email: 'test@example.com', password: 'secret!' };

async function call(url, init = {}) {
  const res = await fetch(url, init);
  const text = await res.text();
  if (!res.ok) throw new Error(`${init.method ?? 'GET'} ${url}: HTTP ${res.status} ${text}`);
  return text ? JSON.parse(text) : {};
}

function json(method, body, headers = {}) {
  return { method, headers: { 'content-type': 'application/json', ...headers }, body: JSON.stringify(body) };
}

async function seed(seedFile) {
  const seedList = accounts.map((a) => ({ email: a.email, password: a.password, pods: [{ name: a.name }] }));
  writeFileSync(seedFile, JSON.stringify(seedList, null, 2));
}

// Client credentials of the owner of the client document's pod, then a plain token for two PUTs.
async function ownerToken(base, webId, owner) {
  const login = await call(`${base}.account/login/password/`, json('POST', { email: owner.email, password: owner.password }));
  const auth = { authorization: `CSS-Account-Token ${login.authorization}` };
  const index = await call(`${base}.account/`, { headers: { accept: 'application/json', ...auth } });
  const cred = await call(index.controls.account.clientCredentials, json('POST', { name: 'fixture', webId }, auth));
  const basic = Buffer.from(`${encodeURIComponent(cred.id)}:${encodeURIComponent(cred.secret)}`).toString('base64');
  const token = await call(`${base}.oidc/token`, {
    method: 'POST',
    headers: { authorization: `Basic ${basic}`, 'content-type': 'application/x-www-form-urlencoded' },
    body: 'grant_type=client_credentials&scope=webid',
  });
  return token.access_token;
}

async function put(url, token, contentType, body) {
  const res = await fetch(url, { method: 'PUT', headers: { authorization: `Bearer ${token}`, 'content-type': contentType }, body });
  if (res.status !== 201 && res.status !== 205) throw new Error(`PUT ${url}: HTTP ${res.status} ${await res.text()}`);
}

// Public Read on a folder and everything in it, owner keeping full access, in the layout's rules.
function publicFolderRules(layout, ownerWebId) {
  if (layout === 'file-acp') {
    return ['.acr', `@prefix acl: <http://www.w3.org/ns/auth/acl#>.
@prefix acp: <http://www.w3.org/ns/solid/acp#>.
<#public> a acp:AccessControlResource; acp:resource <./>;
  acp:accessControl <#owner>, <#read>; acp:memberAccessControl <#owner>, <#read>.
<#owner> a acp:AccessControl; acp:apply [ a acp:Policy; acp:allow acl:Read, acl:Write, acl:Control;
  acp:anyOf [ a acp:Matcher; acp:agent <${ownerWebId}> ] ].
<#read> a acp:AccessControl; acp:apply [ a acp:Policy; acp:allow acl:Read;
  acp:anyOf [ a acp:Matcher; acp:agent acp:PublicAgent ] ].
`];
  }
  return ['.acl', `@prefix acl: <http://www.w3.org/ns/auth/acl#>.
@prefix foaf: <http://xmlns.com/foaf/0.1/>.
<#owner> a acl:Authorization; acl:agent <${ownerWebId}>; acl:accessTo <./>; acl:default <./>;
  acl:mode acl:Read, acl:Write, acl:Control.
<#public> a acl:Authorization; acl:agentClass foaf:Agent; acl:accessTo <./>; acl:default <./>; acl:mode acl:Read.
`];
}

async function publish(base, infoFile, layout = 'file') {
  const rootPod = layout === 'file-root-pod';
  const podOf = (name) => (rootPod ? base : `${base}${name}/`);
  const webIdOf = (name) => `${podOf(name)}profile/card#me`;
  const owner = rootPod ? rootAccount : clientAccount;
  const clientWebId = webIdOf(owner.name);
  const publicFolder = rootPod ? `${base}clientapp/public/` : `${podOf(clientAccount.name)}public/`;
  const clientId = `${publicFolder}client-id.jsonld`;
  const token = await ownerToken(base, clientWebId, owner);
  const redirectUri = `http://127.0.0.1:${redirectPorts[layout]}/redirect.html`;
  const doc = readFileSync(join(here, 'client-id.jsonld'), 'utf8')
    .replace('@CLIENT_ID@', clientId)
    .replaceAll('http://127.0.0.1:4400/redirect.html', redirectUri);
  // The folder first, so that its rules can be written before the document inherits them.
  await put(`${publicFolder}.keep`, token, 'text/plain', '');
  const [rulesName, rules] = publicFolderRules(layout, clientWebId);
  await put(`${publicFolder}${rulesName}`, token, 'text/turtle', rules);
  await put(clientId, token, 'application/ld+json', doc);
  const anonymous = await fetch(clientId);
  if (anonymous.status !== 200) throw new Error(`client identifier document not public: HTTP ${anonymous.status}`);

  const info = {
    baseUrl: base,
    clientId,
    redirectUri,
    accounts: (rootPod ? [rootAccount] : accounts.filter((a) => a !== clientAccount)).map((a) => ({
      name: a.name, email: a.email, password: a.password, webId: webIdOf(a.name), podUrl: podOf(a.name),
    })),
  };
  writeFileSync(`${infoFile}.tmp`, JSON.stringify(info, null, 2));
  renameSync(`${infoFile}.tmp`, infoFile);
}

const [command, ...args] = process.argv.slice(2);
try {
  if (command === 'seed') await seed(args[0]);
  else if (command === 'publish') await publish(args[0], args[1], args[2]);
  else throw new Error(`unknown command ${command}`);
} catch (e) {
  console.error(`pod-server fixture: ${e.message}`);
  process.exit(1);
}
