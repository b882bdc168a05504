#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the application need, when missing.
set -euo pipefail

packages=(
    build-essential cmake ccache pkg-config
    clang libclang-rt-14-dev llvm
    qtbase5-dev qtdeclarative5-dev libqt5xmlpatterns5-dev qtquickcontrols2-5-dev qttools5-dev-tools
    qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-controls2
    qml-module-qtquick-layouts qml-module-qtquick-shapes qml-module-qtquick-dialogs
    qml-module-qtqml-models2 qml-module-qttest
    libqt5svg5 libxml2-dev libxml2-utils fonts-dejavu-core python3-jsonschema
    libqt5sql5-sqlite libqt5sql5-psql postgresql
    libqt5websockets5-dev libqt5serialbus5-dev libqt5serialport5-dev python3-pymodbus python3-serial-asyncio mbpoll socat
    libmosquitto-dev mosquitto mosquitto-clients
    dpkg-dev file systemd bash-completion
    time
    debootstrap
    xvfb imagemagick xdotool
    libvncserver-dev websockify novnc chromium python3-websocket
    systemd-container
)

missing=()
for p in "${packages[@]}"; do
    case "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" in
        *"install ok installed"*) ;;
        *) missing+=("$p") ;;
    esac
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
