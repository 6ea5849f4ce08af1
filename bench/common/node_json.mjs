// Times JSON.parse and JSON.stringify of one file. Each line read from standard input asks for one
// more round, answered by a line with that round's times in milliseconds, so that the caller can
// take its own runs in turns with these.
import { readFileSync } from 'node:fs';
import { createInterface } from 'node:readline';

const text = readFileSync(process.argv[2], 'utf8');
for await (const _ of createInterface({ input: process.stdin })) {
  let t = process.hrtime.bigint();
  const value = JSON.parse(text);
  const parseMs = Number(process.hrtime.bigint() - t) / 1e6;
  t = process.hrtime.bigint();
  JSON.stringify(value);
  const stringifyMs = Number(process.hrtime.bigint() - t) / 1e6;
  console.log(JSON.stringify({ parseMs, stringifyMs }));
}
