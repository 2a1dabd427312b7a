#!/usr/bin/env bash
# Plants one include in a small tree of the real module folders and expects the check to pass or fail on it.
set -uo pipefail
python=$1
check=$2
shift 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# module | include line | expected (pass/fail)
cases=(
    'stegano|#include "imaging/picture.h"|pass'
    'password|#include "crypto/VCsha512.h"|pass'
    'imageio|#include <QImage>|pass'
    'app|#include <QWidget>|pass'
    'app|#include <QtWidgets/QLabel>|pass'
    'cli|#include "imageio/imageio.h"|pass'
    'imaging|#include <immintrin.h>|pass'
    'imageio|#include <libdeflate.h>|pass'
    'imageio|#include "imageio/imageio_internal.h"|pass'
    'analysis|#include "imaging/picture.h"|pass'
    'password|#include "files/openread.h"|pass'
    'imageio|#include "files/openread.h"|pass'
    'cli|#include "files/utf8.h"|pass'
    'imaging|#include "stegano/stegano.h"|fail'
    'crypto|#include "password/diary.h"|fail'
    'stegano|#include "crypto/VCsha512.h"|pass'
    'stegano|#include "password/diary.h"|fail'
    'imageio|#include "stegano/stegano.h"|fail'
    'cli|#include "app/dialogs.h"|fail'
    'crypto|#include <QString>|fail'
    'stegano|#include <QtCore/QString>|fail'
    'imageio|#include <QWidget>|fail'
    'cli|#include <QApplication>|fail'
    'analysis|#include <libdeflate.h>|fail'
    'analysis|#include "stegano/stegano.h"|fail'
    'imaging|#include "picture.h"|fail'
    'password|#include "crypto/nosuchfile.h"|fail'
    'newmodule|#include <vector>|fail'
    'cli|#include "imageio/imageio_internal.h"|fail'
    'app|#include "imageio/imageio_internal.h"|fail'
    'stegano|#include "files/utf8.h"|fail'
    'files|#include "crypto/VCsha512.h"|fail'
    'files|#include <QString>|fail'
    'workflow|#include "stegano/stegano.h"|pass'
    'workflow|#include "imageio/imageio.h"|pass'
    'workflow|#include <QString>|pass'
    'workflow|#include <QImage>|fail'
    'workflow|#include "app/dialogs.h"|fail'
    'workflow|#include "cli/options.h"|fail'
    'cli|#include "workflow/hide.h"|pass'
    'app|#include "workflow/hide.h"|pass'
    'stegano|#include "workflow/hide.h"|fail'
    'imageio|#include "workflow/hide.h"|fail'
)

failures=0
for row in "${cases[@]}"; do
    IFS='|' read -r module line expected <<<"$row"
    rm -rf "$work/src"
    for m in files crypto password imaging analysis stegano imageio workflow cli app; do
        mkdir -p "$work/src/$m"
    done
    touch "$work/src/imaging/picture.h" "$work/src/crypto/VCsha512.h" "$work/src/stegano/stegano.h" \
        "$work/src/password/diary.h" "$work/src/app/dialogs.h" "$work/src/imageio/imageio.h" \
        "$work/src/imageio/imageio_internal.h" "$work/src/files/openread.h" "$work/src/files/utf8.h" \
        "$work/src/workflow/hide.h" "$work/src/cli/options.h"
    mkdir -p "$work/src/$module"
    printf '%s\n' "$line" >"$work/src/$module/probe.cpp"
    if "$python" "$check" "$@" "$work" >"$work/out" 2>&1; then got=pass; else got=fail; fi
    if [ "$got" != "$expected" ]; then
        echo "FAIL: $module: $line: expected $expected, got $got"
        cat "$work/out"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo "every planted include judged as expected"
exit $((failures > 0))
