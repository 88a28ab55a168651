#!/usr/bin/env bash
# scripts/check-layers over small planted trees: a clean one passes; each upward include fails
# it with the file and the include named.
set -uo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
plant() { mkdir -p "$tree/$(dirname "$1")"; printf '%s\n' "$2" > "$tree/$1"; }
fail=0
expect() {  # expect STATUS "LINE" ...
  local status=$1; shift
  out=$(bash "$check" "$tree"); got=$?
  if [ "$got" != "$status" ]; then echo "exit $got, expected $status:"; echo "$out"; fail=1; fi
  for line in "$@"; do
    grep -qxF "$line" <<<"$out" || { echo "missing: $line"; echo "$out"; fail=1; }
  done
}

plant platform/core/Types.h '#pragma once'
plant market/Instrument.h '#include "platform/core/Types.h"'
plant pages/Page.cpp '#include "market/Instrument.h"'
plant shell/MainFrame.h '#include "pages/Page.h"'
plant trading/book/Order.h '#include "market/Instrument.h"'
plant trading/bar/TradeBar.cpp '#include "trading/book/Order.h"'
expect 0

plant market/QuotePush.cpp '#include "shell/MainFrame.h"'
expect 1 'market/QuotePush.cpp: includes "shell/MainFrame.h" (shell/ is not below market/)'
rm "$tree/market/QuotePush.cpp"

plant analysis/Chart.cpp '#include "trading/bar/TradeBar.h"'
plant link/Link.cpp '#include "ctp/ThostFtdcTraderApi.h"'
plant trading/book/Ring.cpp '#include "trading/bar/TradeBar.h"'
plant trading/panels/Panel.cpp '#include "trading/list/ListPage.h"'
plant trading/Loose.cpp '#include "trading/book/Order.h"'
plant platform/gdi/DC.cpp '#include "platform/afx/App.h"'
expect 1 \
  'analysis/Chart.cpp: includes "trading/bar/TradeBar.h" (trading/ is not below analysis/)' \
  'trading/book/Ring.cpp: includes "trading/bar/TradeBar.h" (trading/bar/ is not below trading/book/)' \
  'trading/panels/Panel.cpp: includes "trading/list/ListPage.h" (trading/list/ is not below trading/panels/)' \
  'trading/Loose.cpp: not in a layer folder of trading/' \
  'platform/gdi/DC.cpp: includes "platform/afx/App.h" (platform/afx/ is not below platform/gdi/)'
# link/ sits above ctp/: that include is allowed.
if bash "$check" "$tree" | grep -q '^link/'; then echo "link/ may use ctp/"; fail=1; fi
exit $fail
