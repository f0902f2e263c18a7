#!/usr/bin/env bash
# Installs the Debian packages of tools/deb-packages.txt that are missing (through sudo when not root).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
missing=()
while read -r pkg; do
  pkg=${pkg%%#*}
  pkg=$(echo "$pkg" | xargs)
  [ -z "$pkg" ] && continue
  # A node from elsewhere brings its own npm, which Debian's npm package would conflict with.
  [ "$pkg" = npm ] && command -v npm >/dev/null && continue
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  case "$status" in *"install ok installed"*) ;; *) missing+=("$pkg") ;; esac
done < "$here/deb-packages.txt"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing Debian packages: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  # Other installs (a second checkout, a package manager) may hold the lock for a while: wait.
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser tests' node packages, exactly as tests/web/package-lock.json pins them. No install
# scripts run, so nothing downloads a browser: the tests drive the Debian chromium.
web="$here/../tests/web"
if [ ! -f "$web/node_modules/.package-lock.json" ] ||
   ! cmp -s "$web/package-lock.json" "$web/node_modules/.tidelark-lock"; then
  (cd "$web" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  cp "$web/package-lock.json" "$web/node_modules/.tidelark-lock"
fi
