#!/bin/sh
# Every header of the core's include folder is named after the source that
# defines what it declares: fails, naming them, on headers that have no source
# of the same stem anywhere under the source folder.
# Usage: header_sources.sh INCLUDE-DIR SOURCE-DIR
set -eu

include_dir=$1
source_dir=$2

# Headers that have no source of their own, each with why. Only declarations
# of constants or inline code belong here.
no_source=""

if [ ! -d "$include_dir" ] || [ ! -d "$source_dir" ]; then
  echo "header_sources: no folder $include_dir or $source_dir" >&2
  exit 2
fi

headers=$(find "$include_dir" -type f \( -name '*.hpp' -o -name '*.h' \) | sort)
if [ -z "$headers" ]; then
  echo "header_sources: no headers in $include_dir" >&2
  exit 2
fi

status=0
count=0
for header in $headers; do
  count=$((count + 1))
  name=$(basename "$header")
  stem=${name%.*}
  case " $no_source " in
  *" $name "*) continue ;;
  esac
  if [ -z "$(find "$source_dir" -type f -name "$stem.cpp" | head -n 1)" ]; then
    echo "header_sources: $name has no source $stem.cpp under $source_dir" >&2
    status=1
  fi
done

echo "header_sources: $count headers checked"
exit $status
