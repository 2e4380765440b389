// SPDX-License-Identifier: GPL-3.0-or-later

// Save of the largest batch (32 000 passwords of 99 characters) to a real
// file, through the same atomic write as the window's Save.
#include "export/password_file.h"
#include "generator/batch.h"
#include "random/draw_source.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace keswold;

namespace {

void SaveLargestBatch(benchmark::State& state) {
    DrawSource source(DrawSource::systemKey());
    const auto passwords =
        makeBatch(32000, 99, allowedCodes({.upper = true, .lower = true, .numeric = true}), source);
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("passwords.csv");
    for (auto _ : state) {
        const SaveResult result = SaveListToFile(path, passwords);
        if (!result.saved)
            state.SkipWithError(qPrintable(result.reason));
    }
    state.SetBytesProcessed(state.iterations() * 32000 * 101);
}
BENCHMARK(SaveLargestBatch)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
