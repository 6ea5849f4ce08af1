// Plays the user in a real browser (Debian's chromium, headless) on the pod server's own login
// pages, for the authorization address the app opened:
//   node login.mjs URL EMAIL PASSWORD authorize|cancel [STRAY_URL]
// STRAY_URL is requested first, as another web page or program could. Prints one JSON line: what
// the browser showed for each address on the app's loopback port.
import puppeteer from 'puppeteer-core';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [url, email, password, choice, stray] = process.argv.slice(2);
const profile = mkdtempSync(join(tmpdir(), 'tessary-chromium-'));
const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
if (process.getuid && process.getuid() === 0)
  args.push('--no-sandbox');

const result = { pages: [] };
let browser;
try {
  browser = await puppeteer.launch({
    executablePath: process.env.TESSARY_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
  });
  const page = await browser.newPage();
  const pageOnLoopback = async (response) => ({
    url: page.url(),
    status: response ? response.status() : 0,
    heading: await page.$eval('h1', (h) => h.textContent).catch(() => ''),
    text: await page.$eval('p', (p) => p.textContent).catch(() => ''),
    dark: await page.evaluate(() => document.querySelector('style').textContent.includes('prefers-color-scheme: dark')),
  });

  if (stray) {
    const response = await page.goto(stray, { waitUntil: 'load' });
    const shown = await pageOnLoopback(response);
    shown.favicon = await page.evaluate(async () => (await fetch('/favicon.ico')).status);
    result.pages.push(shown);
  }

  // The redirect's page arrives only after the app has exchanged the code.
  const redirected = new Promise((resolve) => {
    page.on('response', (response) => {
      const address = new URL(response.url());
      if (address.port === new URL(process.env.TESSARY_REDIRECT || 'http://127.0.0.1:4400/').port
          && address.pathname.endsWith('/redirect.html') && response.request().isNavigationRequest())
        resolve(response);
    });
  });

  await page.goto(url, { waitUntil: 'networkidle0' });
  await page.waitForSelector('#email');
  await page.type('#email', email);
  await page.type('#password', password);
  await page.waitForSelector('button[name="submit"]:not([disabled])');
  await page.click('button[name="submit"]');
  await page.waitForSelector('#authorize:not([disabled])', { visible: true, timeout: 30000 });
  await page.waitForFunction(() => document.querySelectorAll('input[name="webId"]:checked').length === 1);
  await page.click(choice === 'cancel' ? '#cancel' : '#authorize');
  const response = await redirected;
  await page.waitForFunction(() => document.readyState === 'complete' && document.querySelector('h1'));
  result.pages.push(await pageOnLoopback(response));
} catch (error) {
  result.error = String(error && error.stack || error);
} finally {
  if (browser)
    await browser.close().catch(() => {});
  rmSync(profile, { recursive: true, force: true });
}
process.stdout.write(JSON.stringify(result) + '\n');
