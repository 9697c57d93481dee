#!/bin/sh
# Installs the Debian packages the build and the tests need; does nothing for those already present.
set -eu
PKGS="cmake g++ make pkg-config juce-modules-source libboost-dev libgtest-dev libbenchmark-dev \
libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev \
libxext-dev libxcomposite-dev libasound2-dev libcurl4-openssl-dev xvfb xauth fonts-liberation2"
missing=""
for p in $PKGS; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends $missing
