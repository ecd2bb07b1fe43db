#!/usr/bin/env bash
# Remakes the content fuzzers' dictionary (tests/fuzz/content.dict): every
# key and type name the content files use, every field and method name the
# game registers, and the JSON tokens and numbers that stress the readers.
set -euo pipefail
cd "$(dirname "$0")/.."
{
  echo '# Made by scripts/make-fuzz-dict.sh; do not edit.'
  for t in '{' '}' '[' ']' ':' ',' '"' 'null' 'true' 'false' '-0' '1e309' '1e39' '-2147483648' \
           '4294967296' '18446744073709551616' '0.5' '1e-45' '\u0000' '[[[[[[[[' '{"a":{"a":{"a":'; do
    printf '"%s"\n' "$(printf '%s' "$t" | sed 's/\\/\\\\/g; s/"/\\"/g')"
  done
  {
    grep -rhoE '"[A-Za-z_][A-Za-z0-9_/ .-]{0,40}"' content --include=*.json
    grep -rhoE '\.(field|method)\("[A-Za-z_][A-Za-z0-9_]*"' src | sed -E 's/.*\("/"/'
    grep -rhoE 'SORTIE_TYPE(_AS)?\([A-Za-z_][A-Za-z0-9_]*' src | sed -E 's/.*\(/"/; s/$/"/'
  } | sort -u | sed -E 's/^"(.*)"$/"\\"\1\\""/'
} > tests/fuzz/content.dict
echo "wrote tests/fuzz/content.dict ($(grep -c . tests/fuzz/content.dict) entries)"
