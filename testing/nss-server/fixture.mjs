// Helpers for start.sh.
//   node fixture.mjs templates TEMPLATES_DIR    writes the access rules the npm package lacks
//   node fixture.mjs publish BASE_URL CA_FILE INFO_FILE   seeds the accounts, writes the info file
import { readFileSync, writeFileSync, renameSync, mkdirSync, existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const accounts = JSON.parse(readFileSync(join(here, 'accounts.json'), 'utf8'));

const prefixes = '@prefix acl: <http://www.w3.org/ns/auth/acl#>.\n@prefix foaf: <http://xmlns.com/foaf/0.1/>.\n';

// One rule document: the owner (when named) holds everything below; `everyone` lists public modes.
function rules(target, { owner = true, everyone = [] } = {}) {
  let text = prefixes;
  if (owner)
    text += `<#owner> a acl:Authorization; acl:agent <{{webId}}>; acl:accessTo <${target}>; acl:default <${target}>;\n`
      + '  acl:mode acl:Read, acl:Write, acl:Control.\n';
  if (everyone.length)
    text += `<#public> a acl:Authorization; acl:agentClass foaf:Agent; acl:accessTo <${target}>; acl:default <${target}>;\n`
      + `  acl:mode ${everyone.map((m) => `acl:${m}`).join(', ')}.\n`;
  return text;
}

function writeTemplates(dir) {
  const files = {
    // The server's own root: readable, with discovery documents public.
    'server/.acl': rules('./', { owner: false, everyone: ['Read'] }),
    'server/.well-known/.acl': rules('./', { owner: false, everyone: ['Read'] }),
    'new-account/.acl': rules('./'),
    'new-account/.meta': '',
    'new-account/.meta.acl': rules('./.meta', { everyone: ['Read'] }),
    'new-account/.well-known/.acl': rules('./', { everyone: ['Read'] }),
    'new-account/inbox/.acl': rules('./', { everyone: ['Append'] }),
    'new-account/private/.acl': rules('./'),
    'new-account/profile/.acl': rules('./', { everyone: ['Read'] }),
    'new-account/public/.acl': rules('./', { everyone: ['Read'] }),
    'new-account/settings/.acl': rules('./'),
  };
  for (const [name, text] of Object.entries(files)) {
    const path = join(dir, name);
    mkdirSync(dirname(path), { recursive: true });
    if (!existsSync(path)) writeFileSync(path, text);
  }
}

async function createAccount(base, a) {
  const form = new URLSearchParams({
    username: a.name, password: a.password, repeat_password: a.password, name: a.name, email: a.email, acceptToc: 'true',
  });
  const res = await fetch(`${base}api/accounts/new`, { method: 'POST', body: form, redirect: 'manual' });
  if (res.status >= 400) throw new Error(`account ${a.name}: HTTP ${res.status} ${await res.text()}`);
}

async function publish(base, caFile, infoFile) {
  const seeded = [];
  for (const a of accounts) {
    await createAccount(base, a);
    seeded.push({ name: a.name, email: a.email, username: a.name, password: a.password,
      securityKey: a.securityKey, webId: `${base}profile/card#me`, podUrl: base });
  }
  const info = { baseUrl: base, caFile, redirectUri: 'http://127.0.0.1:4400/redirect.html', accounts: seeded };
  writeFileSync(`${infoFile}.tmp`, JSON.stringify(info, null, 2));
  renameSync(`${infoFile}.tmp`, infoFile);
}

const [command, ...args] = process.argv.slice(2);
try {
  if (command === 'templates') writeTemplates(args[0]);
  else if (command === 'publish') await publish(args[0], args[1], args[2]);
  else throw new Error(`unknown command ${command}`);
} catch (e) {
  console.error(`fixture.mjs ${command}: ${e.message}`);
  process.exit(1);
}
