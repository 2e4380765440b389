// SPDX-License-Identifier: GPL-3.0-or-later

#include "generator/generate.h"

#include "generator/batch.h"
#include "generator/password_space.h"
#include "generator/policy_batch.h"
#include "random/draw_source.h"
#include "text/numeric_text.h"

namespace keswold {

AllowedCodes codesToDraw(const ClassChoice& classes, bool useAll) {
    return useAll ? everyCode() : allowedCodes(classes);
}

bool canGenerate(const ClassChoice& classes, bool useAll) {
    return canDrawFrom(codesToDraw(classes, useAll));
}

std::optional<GeneratedBatch>
generatePasswords(const GenerateOptions& options,
                  const std::function<void(const std::string& seedText)>& beforeBatch) {
    const AllowedCodes allowed = codesToDraw(options.classes, options.useAll);
    // Under a policy the space says what is left to draw from: a minimum
    // chooses its class, and the restrictions take codes away.
    if (options.policy.isNone() && !canDrawFrom(allowed))
        return std::nullopt;
    // Negative and fractional values pass; only zero is refused.
    const double length = readNumber(options.lengthText);
    const double count = readNumber(options.countText);
    if (length == 0 || count == 0)
        return std::nullopt;
    std::optional<PasswordSpace> space;
    if (!options.policy.isNone()) {
        space.emplace(options.classes, options.useAll, options.policy, roundToInt16(length));
        if (space->fault(roundToInt16(length)) != PolicyFault::None)
            return std::nullopt;
    }

    GeneratedBatch batch;
    batch.seedText = textForm(readNumber(options.seedText));
    if (beforeBatch)
        beforeBatch(batch.seedText);

    // Timer mode takes a fresh key every time: the time of day alone would
    // leave too few possible batches to keep them secret.
    DrawSource source(options.seeding == Seeding::Seed ? DrawSource::seedKey(batch.seedText)
                                                       : DrawSource::systemKey());
    batch.passwords =
        space ? makePolicyBatch(roundToInt16(count), roundToInt16(length), *space, source)
              : makeBatch(roundToInt16(count), roundToInt16(length), allowed, source);
    return batch;
}

} // namespace keswold
