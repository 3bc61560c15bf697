// SPDX-License-Identifier: Apache-2.0
// PresagePredictor: Presage (libpresage) as a KeystrokePredictor, over an
// n-gram database that text2ngram built and, optionally, its recency
// predictor. Presage's tokenizer splits words at the bytes 0xA0, 0xAB and
// 0xBB, which cuts the UTF-8 of ث (D8 AB), so that letter is handed to it
// as ژ (U+0698, which the Arabic texts here never hold) and mapped back in
// its predictions; the training text for text2ngram is written the same
// way (presageForm).
#ifndef KESTARIN_BENCH_KSR_PRESAGEPREDICTOR_H
#define KESTARIN_BENCH_KSR_PRESAGEPREDICTOR_H

#include <string>

#include "KeystrokeSimulation.h"

namespace kestarinconime {

// The UTF-8 of letters as Presage is given them (ث as ژ).
std::string presageForm(const Letters& letters);

// A Presage predictor, or null (with a message on stderr) when Presage
// cannot start. configPath is written.
KeystrokePredictor* newPresagePredictor(const std::string& database, bool recency,
                                        const std::string& configPath);

}  // namespace kestarinconime

#endif  // KESTARIN_BENCH_KSR_PRESAGEPREDICTOR_H
