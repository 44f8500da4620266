#!/usr/bin/env bash
# Every binary we build must run with nothing beside it but our own DLLs and
# Windows system DLLs: no libstdc++, libgcc or winpthread DLL may be imported.
set -euo pipefail
bin=$1
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
status=0
shopt -s nullglob nocaseglob
ours=$(cd "$bin" && ls *.dll | tr 'A-Z' 'a-z')
for f in "$bin"/*.exe "$bin"/*.dll; do
  file "$f" | grep -q 'PE32+ executable.*x86-64' || { echo "not PE32+ x86-64: $f"; status=1; }
  while read -r dll; do
    lower=$(echo "$dll" | tr 'A-Z' 'a-z')
    case "$lower" in
      libstdc++*|libgcc*|libwinpthread*|libjsoncpp*|libopencv*|libpng*|zlib*|libz*)
        echo "$(basename "$f") imports $dll"; status=1 ;;
    esac
    if [[ "$lower" == lib*.dll ]] && ! grep -qx "$lower" <<<"$ours"; then
      echo "$(basename "$f") imports $dll, which is neither ours nor a system DLL"; status=1
    fi
  done < <("$objdump" -p "$f" | awk '/DLL Name:/{print $3}')
done
[ "$status" = 0 ] && echo "all binaries in $bin are PE32+ x86-64 and import only system DLLs and our own"
exit "$status"
