// Times JSON.parse and JSON.stringify of one file, best of several runs, in milliseconds.
import { readFileSync } from 'node:fs';

const text = readFileSync(process.argv[2], 'utf8');
const runs = Number(process.argv[3] || 5);
let parseBest = Infinity;
let stringifyBest = Infinity;
let value;
for (let i = 0; i < runs; i++) {
  let t = process.hrtime.bigint();
  value = JSON.parse(text);
  parseBest = Math.min(parseBest, Number(process.hrtime.bigint() - t) / 1e6);
  t = process.hrtime.bigint();
  JSON.stringify(value);
  stringifyBest = Math.min(stringifyBest, Number(process.hrtime.bigint() - t) / 1e6);
}
console.log(JSON.stringify({ parseMs: parseBest, stringifyMs: stringifyBest }));
