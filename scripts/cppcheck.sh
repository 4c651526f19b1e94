#!/usr/bin/env bash
# Static analysis of the programs' own code (app/, platform/, modules/, updater/) with
# cppcheck: warnings, performance and portability findings fail the run.
# Findings that are not faults are listed, with the reason, in tests/cppcheck.supp.
set -euo pipefail
cd "$(dirname "$0")/.."

cppcheck --quiet --error-exitcode=1 --enable=warning,performance,portability \
         --std=c++20 --language=c++ --library=qt --inline-suppr \
         --suppressions-list=tests/cppcheck.supp -I . -j "$(nproc)" \
         app platform modules updater
