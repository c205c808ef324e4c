#!/usr/bin/env bash
# Installs what the arm64 cross build and its emulated tests need: Debian's
# cross compilers, the :arm64 libraries beside the native ones (multiarch) and
# user-mode emulation, registered with the kernel so that an arm64 program a
# test starts runs as any other. Idempotent. Works as root or through sudo.
set -euo pipefail

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
apt=("${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)

# The INDI client library's development package cannot sit beside the native
# one; its shared library can, and the headers are the same for both.
packages=(
  crossbuild-essential-arm64
  qt6-base-dev:arm64 libgl-dev:arm64
  libavformat-dev:arm64 libavcodec-dev:arm64 libavutil-dev:arm64
  libgtest-dev:arm64 libgmock-dev:arm64 libbenchmark-dev:arm64
  libindiclient1:arm64 libcfitsio-dev:arm64 zlib1g-dev:arm64
)

updated=false
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${sudo_cmd[@]}" dpkg --add-architecture arm64
  updated=true
fi
# Debian 12's emulator (7.2) refuses the clone flag with which Qt starts a
# program, so no arm64 test could start the recorder; the backport (10.0)
# takes it.
backports=/etc/apt/sources.list.d/orbicap-backports.sources
if ! grep -rqs 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  printf '%s\n' 'Types: deb' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm-backports' \
    'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
    "${sudo_cmd[@]}" tee "$backports" >/dev/null
  updated=true
fi
if $updated; then
  "${apt[@]}" update -qq
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
qemu_installed=false
qemu_version=$(dpkg-query -W -f='${Version}' qemu-user-static 2>/dev/null || true)
if [ -z "$qemu_version" ] || dpkg --compare-versions "$qemu_version" lt 1:8; then
  missing+=(qemu-user-static/bookworm-backports)
  qemu_installed=true
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $updated || "${apt[@]}" update -qq
  "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

# Without systemd nothing registers the emulator with the kernel at install.
binfmt=/proc/sys/fs/binfmt_misc
# A registration holds the emulator it was made with: one installed just now
# replaces it.
if $qemu_installed && [ -e "$binfmt/qemu-aarch64" ]; then
  echo -1 | "${sudo_cmd[@]}" tee "$binfmt/qemu-aarch64" >/dev/null
fi
if [ ! -e "$binfmt/qemu-aarch64" ]; then
  if [ ! -e "$binfmt/register" ]; then
    "${sudo_cmd[@]}" mount -t binfmt_misc binfmt_misc "$binfmt"
  fi
  "${sudo_cmd[@]}" tee "$binfmt/register" </usr/lib/binfmt.d/qemu-aarch64.conf >/dev/null
fi
if [ "$(head -n 1 "$binfmt/qemu-aarch64")" != enabled ]; then
  echo "arm64 programs cannot run here: $binfmt/qemu-aarch64 is not enabled" >&2
  exit 1
fi
