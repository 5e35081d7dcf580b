#!/usr/bin/env bash
# Builds and starts QuillPane. Extra arguments go to the application.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
exec "$root/build/quillpane" "$@"
