// SPDX-License-Identifier: Apache-2.0
// Prints the strings of web-application locale files, one a line, for
// `build-wordlists extract` to read as plain text (tools/make-wordlists.sh).
//
// Usage: node tools/wordlists/locale-strings.js FILE...
//
// A .json file gives every string value at any depth (keys are names, not
// text); a .properties file the values of its KEY=VALUE lines (comments,
// "#" or "!", left out); any other file (.js, .multids, .tid) its lines.
// The \uXXXX escapes of Java properties and JavaScript are decoded, and a
// line break inside a string ("\n" or a real one) starts a new line. A file
// that cannot be read or parsed stops the run with its name and the reason.
'use strict';
const fs = require('fs');

// Appends the strings of a parsed JSON value to out.
function collect(value, out) {
  if (typeof value === 'string') out.push(value);
  else if (Array.isArray(value)) value.forEach((v) => collect(v, out));
  else if (value !== null && typeof value === 'object') Object.values(value).forEach((v) => collect(v, out));
}

const unescape = (line) => line.replace(/\\u([0-9a-fA-F]{4})/g, (m, hex) => String.fromCharCode(parseInt(hex, 16)));

for (const path of process.argv.slice(2)) {
  let strings = [];
  try {
    const text = fs.readFileSync(path, 'utf8');
    if (path.endsWith('.json')) {
      collect(JSON.parse(text), strings);
    } else if (path.endsWith('.properties')) {
      for (const line of text.split('\n')) {
        const eq = line.indexOf('=');
        if (!/^\s*[#!]/.test(line) && eq >= 0) strings.push(unescape(line.slice(eq + 1)));
      }
    } else {
      strings = text.split('\n').map(unescape);
    }
  } catch (e) {
    process.stderr.write(`locale-strings: ${path}: ${e.message}\n`);
    process.exit(1);
  }
  for (const s of strings) {
    for (const line of s.split(/\r?\n|\\n/)) {
      if (line.trim() !== '') process.stdout.write(line + '\n');
    }
  }
}
