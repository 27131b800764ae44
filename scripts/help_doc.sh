#!/usr/bin/env bash
# Writes the help texts of a built symdyn command in the form of docs/symdyn-help.md on
# standard output; with --check FILE it compares them with FILE instead (the test help_doc).
#
#   scripts/help_doc.sh <symdyn binary> > docs/symdyn-help.md
#   scripts/help_doc.sh <symdyn binary> --check docs/symdyn-help.md
set -euo pipefail
bin=$1
if [ "${2:-}" = --check ]; then
  if ! diff -u "$3" <("$0" "$bin"); then
    echo "help_doc: $3 is stale; rewrite it with: scripts/help_doc.sh $bin > $3" >&2
    exit 1
  fi
  exit 0
fi
indent() { sed 's/^/    /; s/^    $//'; }
echo "# symdyn command: help texts"
echo
echo "The output of \`symdyn --help\` and of each \`symdyn COMMAND --help\`, as built:"
echo
echo '    $ symdyn --help'
"$bin" --help | indent
for c in $("$bin" --help | sed -n '/^commands:/,/^$/s/^  \([a-z]*\) .*/\1/p'); do
  echo
  echo "    \$ symdyn $c --help"
  "$bin" "$c" --help | indent
done
