// Shortens the local names of a page script, in place, for a smaller page:
// what the script does is unchanged (names seen from outside its functions,
// properties and strings stay as they are; a function that calls eval keeps
// its names). Runs at build time under Node, with the parser and the name
// shortener that come with the compiler's toolchain.
// Usage: node shrink_script.cjs NAME_SHORTENER SCRIPT...
'use strict';
const fs = require('fs');
const acorn = require('acorn');

const [shortener, ...scripts] = process.argv.slice(2);
if (!shortener || scripts.length === 0) {
  console.error('usage: node shrink_script.cjs NAME_SHORTENER SCRIPT...');
  process.exit(2);
}
const names = require(shortener);
for (const script of scripts) {
  const code = fs.readFileSync(script, 'utf8');
  const tree = names.AST_Node.from_mozilla_ast(acorn.parse(code, { ecmaVersion: 2021 }));
  tree.figure_out_scope({});
  tree.compute_char_frequency({}); // the shortest names go to the commonest
  tree.mangle_names({});
  const shorter = tree.print_to_string({ beautify: false, comments: false });
  fs.writeFileSync(`${script}.shrinking`, shorter);
  fs.renameSync(`${script}.shrinking`, script);
}
